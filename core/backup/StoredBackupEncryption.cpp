#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/StoredBackupCrypt.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "core/settings/SavedBackupPassword.h"

namespace fs = std::filesystem;

namespace {

enum class Direction { Encrypt, Decrypt };

bool IsFile(const wxString& path)
{
    std::error_code error;
    return fs::is_regular_file(ToFsPath(path), error);
}

bool Occupied(const wxString& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(ToFsPath(path), error));
}

AesCryptStatus Refuse(AesCryptError code, const wxString& detail, const wxString& message = {})
{
    HB_LOG_DEBUG(detail);
    return AesCryptStatus::Failure(code, detail, message);
}

bool Recorded(const Job& job, const wxString& path)
{
    for (const auto& [created, entry] : job.Backups)
        if (entry.Path == path)
            return true;
    return false;
}

// A hidden name in `folder` for `name` on its way in or out; the letters keep two runs apart.
wxString SideName(const wxString& folder, const wxString& name, const char* role)
{
    return folder + "." + name + "." + RandomLetters(12) + role;
}

bool Rename(const wxString& from, const wxString& to)
{
    std::error_code error;
    fs::rename(ToFsPath(from), ToFsPath(to), error);
    if (error)
        HB_LOG_DEBUG(wxString::Format("Can't rename \"%s\" to \"%s\": %s", from, to, wxString::FromUTF8(error.message())));
    return !error;
}

void Remove(const wxString& path)
{
    std::error_code error;
    fs::remove(ToFsPath(path), error);
}

AesCryptStatus ConvertStoredBackup(BackupEngine& engine, Direction direction, const wxString& backupPath, Job& job,
                                   const wxString& password)
{
    wxLogNull noToolkitMessages;
    const bool encrypt = direction == Direction::Encrypt;
    if (!IsFile(backupPath))
        return Refuse(AesCryptError::InputError, wxString::Format("Backup file not found: %s", backupPath),
                      wxString::Format(_("The backup file %s does not exist."), backupPath));
    const wxString name = GetLastPathComponent(backupPath);
    if (!encrypt && (!StoredBackupCrypt::IsEncryptedBackup(name) || name.length() <= 4))
        return Refuse(AesCryptError::NotEncrypted, wxString::Format("Not an encrypted backup: %s", backupPath));
    if (password.empty())
        return Refuse(AesCryptError::EmptyPassword, "No encryption password is set");
    // Beside the backup, wherever it is stored: a backup made to another destination is
    // not moved to the job's backup folder (which may not even be set).
    const wxString folder = GetFolderOfFile(backupPath);
    const wxString targetName = encrypt ? name + ".aes" : name.Left(name.length() - 4);
    const wxString target = folder + targetName;

    // Taking over the name of another recorded backup would leave two records for one
    // file and the other backup's contents lost.
    const Job* listed = nullptr;
    Job stored;
    if (JobManager::Get().HasJob(job.Title)) {
        stored = JobManager::Get().GetJob(job.Title);
        listed = &stored;
    }
    if (Recorded(job, target) || (listed && Recorded(*listed, target)))
        return Refuse(AesCryptError::OutputError,
                      wxString::Format("\"%s\" is already recorded as another backup of \"%s\"", target, job.Title),
                      wxString::Format(_("The backup %s already exists."), target));

    const wxString staged = SideName(folder, targetName, ".part");
    const AesCryptStatus done = encrypt ? AESCryptWorkerThreads::EncryptFile(backupPath, staged, password)
                                        : AESCryptWorkerThreads::DecryptFile(backupPath, staged, password);
    if (!done.Ok()) {
        HB_LOG_DEBUG(done.detail);
        if (done.code == AesCryptError::WrongPassword)
            Logger::Get().AddNotification(NotificationType::Error, _("Error: Your encryption password is incorrect."));
        return done;
    }

    // A file already at the target is kept aside until the records have followed, so a
    // failure can put it back.
    wxString aside;
    if (Occupied(target)) {
        aside = SideName(folder, targetName, ".old");
        if (!Rename(target, aside)) {
            Remove(staged);
            return Refuse(AesCryptError::OutputError, wxString::Format("Can't replace \"%s\"", target),
                          wxString::Format(_("Cannot write %s."), target));
        }
    }
    const auto putBack = [&] {
        if (!aside.empty())
            Rename(aside, target);
    };
    if (!Rename(staged, target)) {
        Remove(staged);
        putBack();
        return Refuse(AesCryptError::OutputError, wxString::Format("Can't move the new backup to \"%s\"", target),
                      wxString::Format(_("Cannot write %s."), target));
    }
    if (!engine.MoveBackupRecords(job, backupPath, target)) {
        Remove(target);
        putBack();
        return Refuse(AesCryptError::OutputError,
                      wxString::Format("The catalogue of \"%s\" could not be updated for \"%s\"", job.Title, target),
                      wxString::Format(_("The backup catalogue of %s could not be updated."), job.Title));
    }
    if (!aside.empty())
        Remove(aside);
    return AesCryptStatus::Success();
}

AesCryptStatus Convert(BackupEngine& engine, Direction direction, const wxString& backupPath, Job& job,
                       const wxString& password)
{
    try {
        return ConvertStoredBackup(engine, direction, backupPath, job, password);
    } catch (const std::exception& error) {
        // Only the random letters of the hidden names can throw.
        return Refuse(AesCryptError::RandomFailed, wxString::FromUTF8(error.what()));
    }
}

}  // namespace

bool BackupEngine::IsEncryptedBackup(const wxString& path)
{
    return StoredBackupCrypt::IsEncryptedBackup(path);
}

bool BackupEngine::EncryptBackup(const wxString& backupPath, Job& job)
{
    const SavedBackupPassword password = SavedBackupPassword::Read();
    return Convert(*this, Direction::Encrypt, backupPath, job, password.Text()).Ok();
}

bool BackupEngine::DecryptBackup(const wxString& backupPath, Job& job)
{
    const SavedBackupPassword password = SavedBackupPassword::Read();
    return Convert(*this, Direction::Decrypt, backupPath, job, password.Text()).Ok();
}

AesCryptStatus BackupEngine::EncryptBackup(const wxString& backupPath, Job& job, const wxString& password)
{
    return Convert(*this, Direction::Encrypt, backupPath, job, password);
}

AesCryptStatus BackupEngine::DecryptBackup(const wxString& backupPath, Job& job, const wxString& password)
{
    return Convert(*this, Direction::Decrypt, backupPath, job, password);
}

bool BackupEngine::MoveBackupRecords(Job& job, const wxString& oldPath, const wxString& newPath)
{
    const int64_t measured = GetFileSize(newPath);
    // All bits set is the catalogue's "size unknown": the next load measures it.
    const std::uint64_t size = measured < 0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(measured);
    if (!RenameBackupInCatalogue(job, oldPath, newPath, size))
        return false;

    JobManager& jobs = JobManager::Get();
    if (!jobs.HasJob(job.Title))
        return true;
    const Job stored = jobs.GetJob(job.Title);
    for (const auto& [created, entry] : stored.Backups) {
        if (entry.Path != oldPath)
            continue;
        jobs.SetBackupEntry(job, created, newPath, entry.Type, size, entry.SyncStatus,
                            {entry.UploadedToDropbox, entry.UploadedToPCloud, entry.UploadedToGoogleDrive,
                             entry.UploadedToOneDrive, entry.UploadedToFTP});
        return true;
    }
    job.RenameBackup(oldPath, newPath, size);
    return true;
}
