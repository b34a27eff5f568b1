// The incremental backup worker (BackupEngine::CreateIncrementalBackupImpl).

#include <optional>

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/ChainRebuilder.h"
#include "core/backup/ChangeBackupSteps.h"
#include "core/backup/WorkFolder.h"
#include "core/common/DebugLog.h"
#include "core/jobs/Job.h"
#include "platform/Clock.h"

namespace {

void RunIncrementalBackup(BackupEngine& engine, ChangeBackupSteps& run, Job& job)
{
    if (!run.CheckPassword())
        return;
    const wxDateTime start = Clock::Get().Now();
    if (!run.ContinueUnlessCanceled())
        return;
    run.Headline(_("Incremental backup starting."));
    run.Headline(_("Checking for the most recent backup."));

    // Never a mirror folder: it holds no information file to build on.
    const wxString parent = BackupEngine::FindLastBackup(job, wxString(), true);
    if (parent.empty()) {
        run.Headline(_("Incremental backup failed: No backups available."));
        run.MarkFailed();
        run.Finish(OperationStatus::Failed);
        return;
    }
    std::vector<ScanRoot> roots;
    if (!run.GetRoots(roots) || !run.CheckDestination())
        return;

    wxString working;
    if (!run.DecryptParent(parent, _("The last backup was encrypted. Decrypting."), working))
        return;

    const std::optional<BackupHeader> header = ReadBackupHeader(working);
    const wxString type = header ? header->type : wxString();
    if (type != "Full" && type != "Differential" && type != "Incremental") {
        run.Headline(_("Backup failed: The most recent backup type is invalid."));
        run.MarkFailed();
        run.Finish(OperationStatus::Failed);
        return;
    }

    run.Headline(_("Re-building the most recent backup."));
    if (!run.ContinueUnlessCanceled())
        return;

    WorkFolder previous;
    if (type == "Full") {
        run.Detail(_("The last backup was a full backup."));
    } else {
        run.Detail(type == "Differential" ? _("The last backup was a differential backup.")
                                          : _("The last backup was an incremental backup."));
        ChainRebuildOptions options;
        options.job = &job;
        options.password = SavedBackupPassword(run.SavedPassword());
        ChainRebuilder rebuilder(std::move(options));
        const ChainRebuildResult rebuilt = rebuilder.Rebuild(working, previous.Path());
        if (!rebuilt.ok) {
            HB_LOG_DEBUG(rebuilt.detail);
            run.Headline(rebuilt.message);
            run.Headline(_("Backup failed: The most recent backup could not be re-built."));
            run.MarkFailed();
            run.Finish(OperationStatus::Failed);
            return;
        }
    }
    if (!run.ContinueUnlessCanceled())
        return;

    int warnings = 0;
    // A full parent is read from its archive; a rebuilt chain from the folder.
    const wxString previousFolder = type == "Full" ? wxString() : previous.Path();
    if (!run.DetectChanges(previousFolder, working, roots, ActivityType::Incremental, start, parent, warnings))
        return;
    run.Detail(_("Incremental backup completed successfully."));
    run.Finish(OperationStatus::Successful, warnings);
}

}  // namespace

void BackupEngine::CreateIncrementalBackupImpl(Job job, Run& run)
{
    ChangeBackupSteps::RunWorker(*this, job, run, "Incremental", RunIncrementalBackup);
}
