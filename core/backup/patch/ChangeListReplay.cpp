#include "core/backup/patch/ChangeListReplay.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/backup/patch/PatchApplier.h"
#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/Utf8.h"

namespace fs = std::filesystem;

namespace {

PatchStatus IoFailure(const wxString& what, const fs::path& path, const std::error_code& error = {})
{
    wxString detail = what + " \"" + FromFsPath(path) + "\"";
    if (error)
        detail += ": " + wxString::FromUTF8(error.message());
    return PatchStatus::Failure(PatchError::IoError, detail);
}

// lstat: 0 missing, else the st_mode of the entry itself (a link is not followed).
mode_t EntryMode(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

}  // namespace

ChangeListReplay::ChangeListReplay(const wxString& workFolder, const wxString& restoreRoot, ReplayOptions options)
    : m_WorkFolder(workFolder), m_RestoreRoot(restoreRoot), m_Options(std::move(options))
{
}

std::vector<ReplayIssue> ChangeListReplay::Apply(const ChangeList& changes)
{
    std::vector<ReplayIssue> issues;
    const auto note = [&](ReplayStep step, const wxString& path, PatchStatus status) {
        if (!status.Ok())
            issues.push_back({step, path, std::move(status)});
        return !(m_Options.stopAtFirstIssue && !issues.empty());
    };

    for (const auto& folder : changes.AddedFolders())
        if (!note(ReplayStep::AddFolder, folder, AddFolder(folder)))
            return issues;
    for (const auto& entry : changes.AddedFiles())
        if (!note(ReplayStep::AddFile, entry.destination, AddFile(entry)))
            return issues;
    for (const auto& file : changes.DeletedFiles())
        if (!note(ReplayStep::DeleteFile, file, DeleteFile(file)))
            return issues;
    for (const auto& folder : changes.DeletedFolders())
        if (!note(ReplayStep::DeleteFolder, folder, DeleteFolder(folder)))
            return issues;
    for (const auto& entry : changes.PatchedFiles())
        if (!note(ReplayStep::ApplyPatch, entry.destination, Patch(entry)))
            return issues;
    return issues;
}

PatchStatus ChangeListReplay::AddFolder(const wxString& folder)
{
    fs::path path;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), folder, path); !status.Ok())
        return status;
    std::error_code error;
    fs::create_directories(path, error);
    if (error || !S_ISDIR(EntryMode(path)))
        return IoFailure("cannot create the folder", path, error);
    return {};
}

PatchStatus ChangeListReplay::AddFile(const AddedFileEntry& entry)
{
    fs::path source;
    fs::path target;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_WorkFolder), entry.source, source); !status.Ok())
        return status;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), entry.destination, target); !status.Ok())
        return status;
    if (!S_ISREG(EntryMode(source)))
        return PatchStatus::Failure(PatchError::SourceMissing,
                                    "the backup holds no file \"" + entry.source + "\"");
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error)
        return IoFailure("cannot create the folder", target.parent_path(), error);
    // The added file replaces whatever has its name; a link is replaced, not followed.
    if (S_ISLNK(EntryMode(target)) && !fs::remove(target, error))
        return IoFailure("cannot replace", target, error);
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, error) || error)
        return IoFailure("cannot copy to", target, error);
    return {};
}

PatchStatus ChangeListReplay::DeleteFile(const wxString& file)
{
    fs::path path;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), file, path); !status.Ok())
        return status;
    const mode_t mode = EntryMode(path);
    if (mode == 0)
        return {};
    if (S_ISDIR(mode))
        return IoFailure("a folder stands where a file is to be deleted:", path);
    std::error_code error;
    if (!fs::remove(path, error) || error)
        return IoFailure("cannot delete", path, error);
    return {};
}

PatchStatus ChangeListReplay::DeleteFolder(const wxString& folder)
{
    fs::path path;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), folder, path); !status.Ok())
        return status;
    const mode_t mode = EntryMode(path);
    if (mode == 0)
        return {};
    if (S_ISREG(mode))
        return IoFailure("a file stands where a folder is to be removed:", path);
    // remove_all does not follow links: a link is removed, not what it points to.
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        return IoFailure("cannot remove", path, error);
    return {};
}

PatchStatus ChangeListReplay::Patch(const PatchedFileEntry& entry)
{
    fs::path target;
    fs::path info;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_RestoreRoot), entry.destination, target); !status.Ok())
        return status;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_WorkFolder), entry.patchData, info); !status.Ok())
        return status;
    PatchApplier applier(FromFsPath(target), FromFsPath(info), m_WorkFolder);
    if (const auto found = m_Options.resultChecksums.find(entry.destination);
        found != m_Options.resultChecksums.end())
        applier.ExpectResultChecksum(found->second);
    return applier.ApplyPatch();
}
