#include "core/backup/ChangeBackupSteps.h"

#include <exception>
#include <filesystem>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/BackupRun.h"
#include "core/backup/ComparisonEngine.h"
#include "core/backup/WorkFolder.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/StoredBackupCrypt.h"
#include "core/foundation/Logger.h"
#include "core/jobs/DestinationAccess.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobListView.h"
#include "core/settings/ConfigManager.h"

namespace fs = std::filesystem;

ChangeBackupSteps::ChangeBackupSteps(BackupEngine& engine, Job& job, Run& run)
    : m_Engine(engine), m_Job(job), m_Run(run)
{
}

ChangeBackupSteps::~ChangeBackupSteps() = default;

void ChangeBackupSteps::RunWorker(BackupEngine& engine, Job& job, Run& served, const wxString& kind, Body body)
{
    wxLogNull noToolkitMessages;
    ChangeBackupSteps run(engine, job, served);
    try {
        BackupRun backupRun(job, served);
        body(engine, run, job);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("%s backup of \"%s\" stopped: %s", kind, job.Title, error.what()));
        if (!run.Finished()) {
            run.Headline(_("Error: The backup stopped unexpectedly."));
            run.Finish(OperationStatus::Failed);
        }
    }
}

void ChangeBackupSteps::Finish(OperationStatus status, int warnings)
{
    if (m_Finished)
        return;
    m_Finished = true;
    m_Engine.FinishBackup(m_Job, status, warnings);
}

void ChangeBackupSteps::Headline(const wxString& text) const
{
    BackupLine(m_Run, text, true);
}

void ChangeBackupSteps::Detail(const wxString& text) const
{
    BackupLine(m_Run, text, false);
}

void ChangeBackupSteps::ErrorNotice(const wxString& text) const
{
    Logger::Get().AddNotification(NotificationType::Error, text);
    Headline(text);
}

void ChangeBackupSteps::MarkFailed() const
{
    JobListView::Get().ShowJobStatus(m_Job, JobStatus::Failed);
}

bool ChangeBackupSteps::CheckPassword()
{
    // Read once, so that the run encrypts with the password it started with (or fails).
    m_SavedPassword = SavedBackupPassword::Read();
    if (!m_Job.EncryptBackups)
        return true;
    if (m_SavedPassword.empty()) {
        ErrorNotice(_("Error: No password set for encrypted backups."));
        Finish(OperationStatus::Failed);
        return false;
    }
    return true;
}

bool ChangeBackupSteps::ContinueUnlessCanceled()
{
    if (m_Engine.IsOperationRunning(m_Job))
        return true;
    Finish(OperationStatus::Canceled);
    return false;
}

bool ChangeBackupSteps::GetRoots(std::vector<ScanRoot>& roots)
{
    const std::optional<std::vector<ScanRoot>> found = GetScanRoots(m_Job);
    if (!found) {
        Headline(_("Error: No files to backup."));
        Finish(OperationStatus::Failed);
        return false;
    }
    roots = *found;
    return true;
}

bool ChangeBackupSteps::CheckDestination()
{
    if (const std::optional<wxString> problem = DestinationFailureText(m_Job)) {
        ErrorNotice(*problem);
        Finish(OperationStatus::Failed);
        return false;
    }
    const wxString destination = m_Job.GetBackupFolder();
    std::error_code error;
    if (!destination.empty() && fs::is_directory(ToFsPath(destination), error))
        return true;
    ErrorNotice(wxString::Format(_("Error: The backup destination \"%s\" is not available."),
                                 m_Job.GetBackupLocation()));
    Finish(OperationStatus::Failed);
    return false;
}

bool ChangeBackupSteps::DecryptParent(const wxString& parent, const wxString& headline, wxString& working)
{
    working = parent;
    if (!StoredBackupCrypt::IsEncryptedBackup(parent))
        return true;
    Headline(headline);
    if (m_SavedPassword.empty()) {
        // The parent's tree cannot be read without it.
        ErrorNotice(_("Error: No password set for encrypted backups."));
        Finish(OperationStatus::Failed);
        return false;
    }
    auto folder = std::make_unique<WorkFolder>();
    const wxString name = GetLastPathComponent(parent);
    const wxString plain = folder->Path() + name.Left(name.length() - 4);
    m_Folders.push_back(std::move(folder));
    const AesCryptStatus decrypted = AESCryptWorkerThreads::DecryptFile(parent, plain, m_SavedPassword.Text());
    if (!decrypted.Ok()) {
        HB_LOG_DEBUG(decrypted.detail);
        if (decrypted.code == AesCryptError::WrongPassword)
            Logger::Get().AddNotification(NotificationType::Error, _("Error: Your encryption password is incorrect."));
        Headline(_("Decryption failed."));
        Headline(decrypted.message);
        Finish(OperationStatus::Failed);
        return false;
    }
    Headline(_("Decryption successful."));
    working = plain;
    return true;
}

bool ChangeBackupSteps::DetectChanges(const wxString& previousFolder, const wxString& previousArchive,
                                      const std::vector<ScanRoot>& roots, ActivityType activity,
                                      const wxDateTime& start, const wxString& parent, int& warnings)
{
    WorkFolder staging;
    ComparisonEngine engine(previousFolder, roots, activity, m_Job, m_Run, start);
    if (previousFolder.empty())
        engine.SetPreviousArchive(previousArchive, parent);
    engine.SetStagingFolder(staging.Path());
    engine.SetParentBackup(parent);
    // An encrypting job got this far only with a saved password (CheckPassword).
    std::optional<wxString> jobPassword;
    if (m_Job.EncryptBackups)
        jobPassword = m_SavedPassword.Text();
    engine.SetPassword(jobPassword);
    if (jobPassword)
        WipeString(*jobPassword);
    switch (engine.Run()) {
    case ComparisonOutcome::Completed:
        warnings = engine.GetWarnings();
        {
            const ComparisonEngine::Counts& counts = engine.GetCounts();
            // Added files and modified ones (whole or as a patch) are what the archive holds.
            m_Engine.CountFiles(static_cast<std::uint64_t>(counts.addedFiles + counts.modifiedFiles),
                                static_cast<std::uint64_t>(warnings));
        }
        return true;
    case ComparisonOutcome::Canceled:
        Finish(OperationStatus::Canceled);
        return false;
    case ComparisonOutcome::Failed:
        break;
    }
    Finish(OperationStatus::Failed);
    return false;
}
