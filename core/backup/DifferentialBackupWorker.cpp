// The differential backup worker (BackupEngine::CreateDifferentialBackupImpl).

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/ChangeBackupSteps.h"
#include "core/jobs/Job.h"
#include "platform/Clock.h"

namespace {

void RunDifferentialBackup(BackupEngine& engine, ChangeBackupSteps& run, Job& job)
{
    if (!run.CheckPassword())
        return;
    const wxDateTime start = Clock::Get().Now();
    if (!run.ContinueUnlessCanceled())
        return;
    run.Headline(_("Differential backup starting."));
    run.Headline(_("Performing backup source analysis."));

    const wxString parent = BackupEngine::FindLastBackup(job, "Full", false);
    if (!run.ContinueUnlessCanceled())
        return;
    if (parent.empty()) {
        run.Headline(_("Backup failed: No recent full backup found."));
        run.MarkFailed();
        run.Finish(OperationStatus::Failed);
        return;
    }
    std::vector<ScanRoot> roots;
    if (!run.GetRoots(roots) || !run.CheckDestination())
        return;

    run.Headline(_("Checking for the last full backup."));
    wxString working;
    if (!run.DecryptParent(parent, _("The last full backup was encrypted. Decrypting."), working))
        return;

    if (!run.ContinueUnlessCanceled())
        return;

    run.Headline(_("Checking for changes."));
    int warnings = 0;
    if (!run.DetectChanges(wxString(), working, roots, ActivityType::Differential, start, parent, warnings))
        return;
    run.Headline(_("Analysis complete. Finalizing backup."));
    run.Headline(_("Differential backup completed successfully."));
    run.Finish(OperationStatus::Successful, warnings);
}

}  // namespace

void BackupEngine::CreateDifferentialBackupImpl(Job job, Run& run)
{
    ChangeBackupSteps::RunWorker(*this, job, run, "Differential", RunDifferentialBackup);
}
