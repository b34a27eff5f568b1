#include "core/common/zip/ZipEntryFacts.h"

#include <sys/stat.h>

bool ZipEntryFacts::IsLink() const
{
    return S_ISLNK(mode);
}

std::optional<ZipEntryFacts> ReadEntryFacts(const std::string& fsPath)
{
    struct stat info {};
    if (::lstat(fsPath.c_str(), &info) != 0)
        return std::nullopt;
    ZipEntryFacts facts;
    facts.mode = static_cast<uint32_t>(info.st_mode);
    facts.mtime = static_cast<int64_t>(info.st_mtime);
    return facts;
}
