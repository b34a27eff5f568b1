// The mirror backup worker (BackupEngine::CreateMirrorBackupImpl).

#include <exception>
#include <filesystem>
#include <optional>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupFailureTexts.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/BackupRun.h"
#include "core/backup/MirrorCopier.h"
#include "core/backup/MirrorFileCollector.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/WorkerRunEnd.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/jobs/DestinationAccess.h"
#include "core/jobs/JobManager.h"
#include "platform/Clock.h"

namespace {

void Headline(Run& run, const wxString& text)
{
    BackupLine(run, text, true);
}

void RunMirrorBackup(WorkerRunEnd& engine, Job& job)
{
    if (!engine.IsOperationRunning(job)) {
        engine.FinishBackup(job, OperationStatus::Canceled);
        return;
    }
    Headline(engine.run, _("Mirror backup starting."));
    Headline(engine.run, _("Performing backup source analysis."));

    WorkFolder work;  // the information file

    const std::optional<std::vector<ScanRoot>> roots = GetScanRoots(job);
    if (!roots) {
        Headline(engine.run, _("Error: No files to backup."));
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }
    const std::optional<wxString> problem = DestinationFailureText(job);
    const wxString backupFolder = problem ? wxString() : job.GetBackupFolder();
    if (backupFolder.empty() || !std::filesystem::is_directory(ToFsPath(backupFolder))) {
        const wxString text =
            problem ? *problem
                    : wxString::Format(_("Error: The backup destination \"%s\" is not available."), job.GetBackupLocation());
        Logger::Get().AddNotification(NotificationType::Error, text);
        Headline(engine.run, text);
        engine.FinishBackup(job, OperationStatus::Failed);
        return;
    }

    // Files already mirrored are compared with their copies while the walk goes on.
    const BackupSchedule schedule = job.GetActiveMirrorSchedule();
    MirrorCopier copier(job, engine.run, backupFolder,
                        {schedule.MirrorOnlyChanges, schedule.KeepMultipleMirrorBackups});
    copier.StartComparing();
    MirrorFileCollector collector(job, engine.run, *roots, job.UseVss, work.Path());
    collector.OnFileListed([&copier](const MirrorFile& file) { copier.CompareEarly(file); });
    collector.Scan();
    if (!engine.IsOperationRunning(job)) {
        engine.FinishBackup(job, OperationStatus::Canceled);
        return;
    }

    // The counts are the user's files; the mirror's information file is not one of them.
    const int found = static_cast<int>(collector.GetFiles().size());
    Headline(engine.run, wxString::Format(_("Search complete. Found %d files."), found));
    Headline(engine.run, _("Adding files to backup."));
    const wxDateTime created = Clock::Get().Now();

    const MirrorCopyResult copied =
        copier.CopyMirrorFiles(collector.GetFiles(), collector.GetInfoWriter(), !collector.UsesVss(),
                               &collector.GetFolders());

    const int problems = static_cast<int>(collector.GetProblems().size() + copied.failed.size()) +
                         (copied.infoFileSaved ? 0 : 1);
    if (!copied.complete) {
        const wxString text = wxString::Format(_("Error: The mirror could not be completed. %s"), copied.error);
        Logger::Get().AddNotification(NotificationType::Error, text);
        Headline(engine.run, text);
        engine.FinishBackup(job, OperationStatus::Failed, problems);
        return;
    }
    const int mirrored = found - static_cast<int>(copied.failed.size());
    engine.CountFiles(static_cast<std::uint64_t>(collector.GetFiles().size() - copied.failed.size()),
                      static_cast<std::uint64_t>(problems));
    BackupSummaryText(engine.run, wxString::Format(_("Number of files mirrored: %d."), mirrored), SummaryKind::Count);
    if (problems > 0)
        BackupSummaryText(engine.run, wxString::Format(_("Files that could not be mirrored: %d."), problems),
                          SummaryKind::Count);

    if (problems > 0 && copied.filesInMirror == 0) {
        const wxString text = _("Error: No file could be read. Nothing was mirrored.");
        Logger::Get().AddNotification(NotificationType::Error, text);
        Headline(engine.run, text);
        engine.FinishBackup(job, OperationStatus::Failed, problems);
        return;
    }

    if (!engine.IsOperationRunning(job)) {
        engine.FinishBackup(job, OperationStatus::Canceled);
        return;
    }
    uint64_t fileCount = 0;
    const uint64_t size = GetFolderSize(copied.folder, fileCount);
    // The mirror folder stays: it holds plain copies, and the next run updates or replaces it.
    const CatalogueResult recorded = engine.RecordBackup(job, created, copied.folder, "Mirror", size);
    if (!recorded.ok) {
        const wxString text = CatalogueFailureText(job, recorded, wxString());
        Logger::Get().AddNotification(NotificationType::Error, text);
        Headline(engine.run, text);
        engine.FinishBackup(job, OperationStatus::Failed, problems);
        return;
    }
    Headline(engine.run, _("Mirror backup completed successfully."));
    job.LastBackupFile = copied.folder;
    engine.FinishBackup(job, OperationStatus::Successful, problems);
}

}  // namespace

void BackupEngine::CreateMirrorBackupImpl(Job job, Run& run)
{
    wxLogNull noToolkitMessages;
    WorkerRunEnd end{*this, run};
    try {
        BackupRun held(job, run);
        RunMirrorBackup(end, job);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Mirror backup of \"%s\" stopped: %s", job.Title, error.what()));
        if (!end.done) {
            Headline(run, _("Error: The backup stopped unexpectedly."));
            end.FinishBackup(job, OperationStatus::Failed);
        }
    }
}
