#include "core/backup/ParentResolver.h"

#include <filesystem>
#include <system_error>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/crypto/StoredBackupCrypt.h"
#include "core/jobs/Job.h"

namespace {

bool IsFile(const wxString& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(ToFsPath(path), error);
}

wxString OtherName(const wxString& name)
{
    return StoredBackupCrypt::IsEncryptedBackup(name) ? name.Left(name.length() - 4) : name + ".aes";
}

}  // namespace

wxString ResolveParentBackup(const Job* job, const wxString& recordedPath)
{
    if (recordedPath.empty() || IsFile(recordedPath))
        return recordedPath;
    const wxString beside = OtherName(recordedPath);
    if (IsFile(beside))
        return beside;
    if (!job)
        return recordedPath;

    const wxString name = GetLastPathComponent(recordedPath);
    if (name.empty())
        return recordedPath;
    const wxString otherName = OtherName(name);
    wxString found;
    for (const auto& [created, entry] : job->Backups) {
        if (entry.Type == "Mirror")
            continue;
        const wxString entryName = GetLastPathComponent(entry.Path);
        if ((entryName != name && entryName != otherName) || !IsFile(entry.Path))
            continue;
        if (!found.empty() && found != entry.Path)
            return recordedPath;
        found = entry.Path;
    }
    return found.empty() ? recordedPath : found;
}
