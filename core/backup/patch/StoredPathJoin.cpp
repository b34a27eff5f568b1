#include "core/backup/patch/StoredPathJoin.h"

#include <sys/stat.h>

#include "core/backup/patch/PatchFormat.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/Utf8.h"

namespace fs = std::filesystem;

std::optional<wxString> JoinStoredPath(const wxString& base, const wxString& stored)
{
    const std::optional<wxString> joined = SafeJoin(base, stored);
    if (!joined)
        return std::nullopt;
    // SafeJoin has left '/' between the parts; an escaped '\\' comes back only now,
    // inside its part.
    const std::size_t prefix = WithTrailingSeparator(base).length();
    return joined->Left(prefix) + FromStoredPath(joined->Mid(prefix));
}

PatchStatus ResolveUnderRoot(const fs::path& root, const wxString& stored, fs::path& out)
{
    const wxString base = WithTrailingSeparator(FromFsPath(root));
    const auto joined = JoinStoredPath(base, stored);
    if (!joined)
        return PatchStatus::Failure(PatchError::UnsafePath, "unsafe relative path \"" + stored + "\"");

    // Every part but the last.
    wxString walked = base;
    const wxString below = joined->Mid(base.length());
    for (size_t at = below.find('/'); at != wxString::npos && at + 1 < below.length(); at = below.find('/', at + 1)) {
        walked = base + below.Left(at);
        struct stat info {};
        if (lstat(ToFsPath(walked).c_str(), &info) != 0)
            break;  // missing: nothing below it exists yet either
        if (!S_ISDIR(info.st_mode))
            return PatchStatus::Failure(PatchError::UnsafePath,
                                        "\"" + stored + "\" passes through a link or a file");
    }
    out = ToFsPath(*joined);
    return {};
}
