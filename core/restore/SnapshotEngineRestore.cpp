// The worker side of a snapshot: the chosen version of one file rebuilt and saved.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/ChainRebuilder.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/Checksums.h"
#include "core/common/ChooserDefaults.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/Utf8.h"
#include "core/restore/BackupArchive.h"
#include "core/restore/RestoreSteps.h"
#include "core/restore/SnapshotEngine.h"
#include "core/restore/SnapshotObserver.h"
#include "core/settings/ConfigManager.h"

namespace fs = std::filesystem;

namespace {

bool IsFile(const wxString& path)
{
    std::error_code error;
    return fs::is_regular_file(ToFsPath(path), error);
}

// The file `stored` names in a rebuilt tree: a file or a link itself, reached through no
// link (a link in the tree may lead out of it, to a file of today).
std::optional<wxString> RebuiltFile(const wxString& folder, const wxString& stored)
{
    fs::path path;
    if (!ResolveUnderRoot(ToFsPath(restore_steps::WithoutTrailingSeparator(folder)), stored, path).Ok())
        return std::nullopt;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::is_regular_file(status) && !fs::is_symlink(status))
        return std::nullopt;
    return FromFsPath(path);
}

// Saves a file as `target`, replacing what has that name; a link is saved as a link to
// the same target, never followed.
bool SaveRebuilt(const wxString& source, const wxString& target)
{
    std::error_code error;
    const fs::path from = ToFsPath(source);
    if (!fs::is_symlink(fs::symlink_status(from, error)))
        return CopySingleFile(source, target);
    const fs::path link = fs::read_symlink(from, error);
    if (error || !CreateParentFolder(target))
        return false;
    const fs::path to = ToFsPath(target);
    const fs::path partial = to.parent_path() / (".hb-" + ToFsBytes(RandomLetters(12)) + ".part");
    fs::create_symlink(link, partial, error);
    if (error)
        return false;
    // The link keeps its own time, not that of its making.
    struct stat facts {};
    bool timed = ::lstat(from.c_str(), &facts) == 0;
    if (timed) {
        const struct timespec times[2] = {facts.st_atim, facts.st_mtim};
        timed = ::utimensat(AT_FDCWD, partial.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }
    if (timed)
        fs::rename(partial, to, error);
    if (!timed || error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

}  // namespace

void SnapshotEngine::RestoreSnapshotThread(wxString filePath, wxString archivePath, wxString type, Job job)
{
    wxLogNull noToolkitMessages;
    // Read once: a password changed while the snapshot runs does not reach it half way.
    SnapshotRequest request{type, filePath, archivePath, job, SavedBackupPassword::Read()};

    OperationStatus status = OperationStatus::Failed;
    wxString problem;
    if (type == "Full" || type == "Differential" || type == "Incremental") {
        try {
            if (RestoreSnapshot(request, problem))
                status = OperationStatus::Successful;
        } catch (const std::exception& error) {
            problem = wxGetTranslation("The snapshot stopped on an internal error.");
            HB_LOG_DEBUG(wxString::FromUTF8(error.what()));
        }
    } else {
        problem = wxString::Format(wxGetTranslation("The backup type \"%s\" cannot be restored."), type);
    }
    request.Password.Wipe();
    if (!problem.empty())
        SnapshotObserver::Get().OnNotice(
            job, NotificationType::Error,
            wxString::Format(wxGetTranslation("Snapshot restore of \"%s\" failed: %s"), filePath, problem));
    FinishOperation(job, status);
    SnapshotObserver::Get().OnFinished(job, {status, filePath, archivePath, problem});
}

bool SnapshotEngine::RestoreSnapshot(const SnapshotRequest& request, wxString& problem)
{
    const auto missing = [&]() {
        SnapshotPrompts::Get().ShowSnapshotMissing();
        SnapshotObserver::Get().OnMissing(request.Job);
        return false;
    };
    const std::optional<wxString> storedName = StoredNameOf(request.Job, request.FilePath);
    if (!storedName)
        return missing();

    WorkFolder work;
    bool absent = false;
    if (!RebuildFile(request, *storedName, work.Path(), absent, problem))
        return absent ? missing() : false;
    const std::optional<wxString> source = RebuiltFile(work.Path(), ToStoredPath(*storedName));
    if (!source)
        return missing();

    WaitForUser(request.Job, true);
    const wxString destination = AskSaveLocation(request.FilePath);
    WaitForUser(request.Job, false);
    if (destination.empty())
        return false;
    if (!SaveRebuilt(*source, destination)) {
        problem = wxString::Format(wxGetTranslation("The file could not be saved as \"%s\"."), destination);
        return false;
    }
    SnapshotPrompts::Get().ShowSnapshotRestored(destination);
    return true;
}

bool SnapshotEngine::RebuildFile(const SnapshotRequest& request, const wxString& storedName, const wxString& folder,
                                 bool& missing, wxString& problem)
{
    if (request.Type == "Full")
        return ReadFullBackup(request, storedName, folder, missing, problem);

    // Every link of the chain, through the same replay as a restore; the chosen backup's
    // tree holds the version of the file, or not.
    ChainRebuildOptions options;
    options.job = &request.Job;
    options.password = SavedBackupPassword(request.Password.Text());
    options.verify = false;  // each patched file is checked against its record as it is replayed
    // Damage elsewhere in the chain does not cost this file; a file that damage touched
    // is left out of the tree, never given back in another version.
    options.keepGoing = true;
    ChainRebuilder rebuilder(std::move(options));
    const ChainRebuildResult result = rebuilder.Rebuild(request.ArchivePath, folder);
    if (!result.ok || (!result.damaged && !result.skipped.empty())) {
        HB_LOG_DEBUG(result.detail);
        problem = result.ok ? result.skipped.front() : result.message;
        return false;
    }
    for (const wxString& skipped : result.skipped)
        HB_LOG_DEBUG(skipped);
    if (RebuiltFile(folder, ToStoredPath(storedName)))
        return true;
    if (result.damaged) {
        problem = wxString::Format(wxGetTranslation("This version of \"%s\" could not be rebuilt: the backup is "
                                                    "damaged. %s"),
                                   storedName, result.skipped.front());
        return false;
    }
    missing = true;
    return false;
}

bool SnapshotEngine::ReadFullBackup(const SnapshotRequest& request, const wxString& storedName, const wxString& folder,
                                    bool& missing, wxString& problem)
{
    BackupArchive archive(request.ArchivePath);
    if (archive.IsEncrypted()) {
        const AesCryptStatus decrypted = archive.Decrypt(request.Password.Text());
        if (!decrypted.Ok()) {
            HB_LOG_DEBUG(decrypted.detail);
            problem = decrypted.code == AesCryptError::EmptyPassword
                          ? wxGetTranslation("Error: No password set for encrypted backups.")
                          : decrypted.message;
            return false;
        }
    }
    if (const ZipStatus opened = archive.Open(); !opened) {
        HB_LOG_DEBUG(opened.detail);
        problem = IsFile(request.ArchivePath)
                      ? opened.message
                      : wxString::Format(wxGetTranslation("Backup: \"%s\" missing."), request.ArchivePath);
        return false;
    }
    const ZipReader& reader = archive.GetReader();
    const std::optional<std::size_t> index = reader.Find(storedName);
    if (!index || reader.Entries()[*index].isFolder) {
        missing = true;
        return false;
    }
    // The entry's data is checked against its CRC-32 as it is written.
    if (const ZipStatus extracted = reader.ExtractEntryToFolder(*index, folder); !extracted) {
        HB_LOG_DEBUG(extracted.detail);
        problem = extracted.message;
        return false;
    }
    // ... and against the checksum the backup recorded for the file.
    if (archive.ReadInfo()) {
        if (const std::optional<RecordedFile> record = archive.GetInfo().FindFile(ToStoredPath(storedName))) {
            const std::optional<wxString> path = JoinStoredPath(folder, ToStoredPath(storedName));
            if (!path || GetFileChecksum(*path) != record->Checksum) {
                problem = wxString::Format(wxGetTranslation("File: \"%s\" differs from its recorded checksum."),
                                           storedName);
                return false;
            }
        }
    }
    return true;
}

wxString SnapshotEngine::AskSaveLocation(const wxString& filePath)
{
    const wxString name = GetLastPathComponent(filePath);
    const wxString message = wxString::Format(wxGetTranslation("Select a location to save \"%s\" to: "), name);
    const std::optional<wxString> chosen =
        SnapshotPrompts::Get().AskSaveLocation(message, name, SaveDialogWildcard(filePath), ChooserFolder(filePath));
    return chosen ? *chosen : wxString();
}

wxString SnapshotEngine::SaveDialogWildcard(const wxString& filePath)
{
    const wxString extension = wxFileName(GetLastPathComponent(filePath)).GetExt();
    if (extension.empty())
        return AllFilesWildcard();  // "*." would hide every file, and name no type
    return wxString::Format("%s files (*%s)|*%s", extension.Upper(), "." + extension, "." + extension);
}
