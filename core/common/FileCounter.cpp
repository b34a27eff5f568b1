#include "core/common/FileCounter.h"

#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"

void FileCounter::CountFolder(const wxString& folder)
{
    WalkFiles(ToFsBytes(folder), false, [this](const std::string&, int64_t) { ++m_count; });
}
