// The full backup worker (BackupEngine::CreateFullBackupImpl).

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <optional>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/ArchiveBuilder.h"
#include "core/backup/ArchiveNames.h"
#include "core/backup/BackupEngine.h"
#include "core/backup/BackupFailureTexts.h"
#include "core/backup/BackupInfoFile.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/BackupRun.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/WorkerRunEnd.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/foundation/Logger.h"
#include "core/jobs/DestinationAccess.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedBackupPassword.h"
#include "platform/Clock.h"

namespace {

constexpr int kArchiveLetters = 20;

void Headline(Run& run, const wxString& text)
{
    BackupLine(run, text, true);
}

void ErrorNotice(Run& run, const wxString& text)
{
    Logger::Get().AddNotification(NotificationType::Error, text);
    Headline(run, text);
}

void RunFullBackup(WorkerRunEnd& engine, Job& job)
{
    // Read once, so that the run encrypts with the password it started with (or fails).
    std::optional<SavedBackupPassword> password;
    if (job.EncryptBackups) {
        password = SavedBackupPassword::Read();
        if (password->empty()) {
            ErrorNotice(engine.run, _("Error: No password set for encrypted backups."));
            engine.FinishBackup(job, OperationStatus::Failed);
            return;
        }
    }

    const wxDateTime start = Clock::Get().Now();
    if (!engine.IsOperationRunning(job)) {
        engine.FinishBackup(job, OperationStatus::Canceled);
        return;
    }
    Headline(engine.run, _("Full backup starting."));
    Headline(engine.run, _("Performing backup source analysis."));
    Headline(engine.run, _("Adding files to backup."));

    WorkFolder work;  // the information file, and the plain archive of an encrypted job

    const std::optional<std::vector<ScanRoot>> roots = GetScanRoots(job);
    if (!roots) {
        Headline(engine.run, _("Error: No files to backup."));
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }
    if (const std::optional<wxString> problem = DestinationFailureText(job)) {
        ErrorNotice(engine.run, *problem);
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }
    const wxString destination = job.GetBackupFolder();
    if (destination.empty() || !std::filesystem::is_directory(ToFsPath(destination))) {
        ErrorNotice(engine.run, wxString::Format(_("Error: The backup destination \"%s\" is not available."),
                                          job.GetBackupLocation()));
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }

    // Written under a hidden name of its own and named when complete (PublishArchive), so
    // no other run, in this process or another, can write to the same file.
    const wxString archivePath = (password ? work.Path() + RandomLetters(kArchiveLetters) + ".zip"
                                           : destination + NewPartialArchiveName());
    ZipWriterOptions zipOptions;
    zipOptions.exclusive = true;
    auto builder =
        std::make_unique<ArchiveBuilder>(job, engine.run, *roots, job.UseVss, archivePath, work.Path(), zipOptions);
    builder->Scan();
    const wxDateTime created = NextCatalogueTime(job, Clock::Get().Now());

    if (!engine.IsOperationRunning(job)) {
        builder->Abort();
        engine.FinishBackup(job, OperationStatus::Canceled);
        return;
    }

    const ArchiveBuildStatus built = builder->Finish();
    if (!built.Ok()) {
        HB_LOG_DEBUG(built.detail);
        builder->Abort();
        if (built.code == ArchiveBuildError::InfoFileNotSaved) {
            ErrorNotice(engine.run, built.message);
            if (!built.reason.empty())
                Headline(engine.run, wxString::Format(_("The backup's information file could not be written: %s."),
                                               built.reason));
        } else
            ErrorNotice(engine.run,
                        wxString::Format(_("Error: The backup archive could not be written. %s"), built.message));
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }

    const int problems = static_cast<int>(builder->GetProblems().size());
    if (problems > 0 && builder->GetStoredFileCount() == 0) {
        ::unlink(ToFsBytes(archivePath).c_str());
        engine.CountFiles(0, static_cast<std::uint64_t>(problems));
        ErrorNotice(engine.run, _("Error: No file could be read. Nothing was backed up."));
        BackupSummaryText(engine.run, wxString::Format(_("Files that could not be backed up: %d."), problems),
                          SummaryKind::Count);
        engine.FinishBackup(job, OperationStatus::Failed, problems);
        return;
    }

    wxString partial = archivePath;
    if (password) {
        partial = destination + NewPartialArchiveName();
        Headline(engine.run, _("Encrypting backup."));
        const AesCryptStatus encrypted = AESCryptWorkerThreads::EncryptToNewFile(archivePath, partial, password->Text());
        ::unlink(ToFsBytes(archivePath).c_str());
        if (!encrypted.Ok()) {
            HB_LOG_DEBUG(encrypted.detail);
            Headline(engine.run, _("Encryption failed."));
            ErrorNotice(engine.run, EncryptionFailureText(encrypted, destination));
            engine.FinishBackup(job, OperationStatus::Failed);
            return;
        }
        Headline(engine.run, _("Encryption successful."));
    }

    // Named after the job's title now: a job renamed while it ran gets its backup under the new one.
    const wxString title = engine.CurrentTitle(job);
    const PublishedArchive published =
        password ? PublishArchive(partial, destination,
                                  [](int) { return RandomLetters(kArchiveLetters) + ".zip.aes"; })
                 : PublishArchive(partial, destination,
                                  [&](int step) { return PlainArchiveName("_f", title, start, step); });
    if (!published.ok) {
        ::unlink(ToFsBytes(partial).c_str());
        ErrorNotice(engine.run, wxString::Format(_("Error: The backup could not be named in \"%s\": %s."), destination,
                                          published.reason));
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }
    const wxString path = published.path;

    // Recorded first: a backup the catalogue does not list would be invisible to every
    // later run, so one that cannot be recorded is removed and the run fails.
    const int64_t size = GetFileSize(path);
    const uint64_t recordedSize = size < 0 ? UINT64_MAX : static_cast<uint64_t>(size);
    const CatalogueResult recorded = engine.RecordBackup(job, created, path, "Full", recordedSize);
    if (!recorded.ok) {
        ::unlink(ToFsBytes(path).c_str());
        ErrorNotice(engine.run, CatalogueFailureText(job, recorded, path));
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }
    job.LastBackupFile = path;

    Headline(engine.run, _("Full backup completed successfully."));
    // The user's files only: the archive's information file is not one of them.
    const int found = static_cast<int>(builder->GetStoredFileCount());
    Headline(engine.run, wxString::Format(_("Backup complete. Found %d files."), found));
    BackupSummaryText(engine.run, wxString::Format(_("Number of files backed up: %d."), found), SummaryKind::Count);
    if (problems > 0)
        BackupSummaryText(engine.run, wxString::Format(_("Files that could not be backed up: %d."), problems),
                          SummaryKind::Count);
    if (!password)
        Logger::Get().AddNotification(NotificationType::Success,
                                      wxString::Format(_("Full backup created: \"%s\"."), path));
    BackupSummaryText(engine.run, wxString::Format(_("Backup size: %s."), ShownSize(size < 0 ? 0 : size)),
                      SummaryKind::Count);

    engine.CountFiles(builder->GetStoredFileCount(), static_cast<std::uint64_t>(problems));
    builder.reset();
    engine.FinishBackup(job, OperationStatus::Successful, problems);
}

}  // namespace

void BackupEngine::CreateFullBackupImpl(Job job, Run& run)
{
    wxLogNull noToolkitMessages;
    WorkerRunEnd end{*this, run};
    try {
        BackupRun held(job, run);
        RunFullBackup(end, job);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Full backup of \"%s\" stopped: %s", job.Title, error.what()));
        if (!end.done) {
            Headline(run, _("Error: The backup stopped unexpectedly."));
            end.FinishBackup(job, OperationStatus::Failed);
        }
    }
}
