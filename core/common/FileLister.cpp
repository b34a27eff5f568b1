#include "core/common/FileLister.h"

#include "core/common/Paths.h"
#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"

void FileLister::Run()
{
    if (m_root.empty())
        return;
    wxString folder = m_root;
    if (folder.Last() == kPathSeparator)
        folder.RemoveLast();
    ListFolder(folder);
}

void FileLister::ListFolder(const wxString& folder)
{
    WalkFiles(ToFsBytes(folder), false,
              [this](const std::string& path, int64_t) { m_pFiles->Add(FromFsBytes(path)); });
}
