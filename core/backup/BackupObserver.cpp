#include "core/backup/BackupObserver.h"

#include "core/backup/RunLog.h"
#include "core/jobs/Job.h"
#include "platform/Service.h"

namespace {

// Reports into the job's backup run, which keeps what the task log will hold and feeds
// the window that follows it.
class RunLogBackupObserver final : public BackupObserver {
public:
    void OnLine(const Job& job, const wxString& text, bool shown) override
    {
        RunLog::Get().AddLine(RunKind::Backup, job.Title, text, shown);
    }
    void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) override
    {
        RunLog::Get().QueueText(RunKind::Backup, job.Title, text, kind);
    }
    void OnRange(const Job& job, int range) override
    {
        RunLog::Get().Find(RunKind::Backup, job.Title)->SetRange(range);
    }
    void OnProgress(const Job& job, int value) override
    {
        RunLog::Get().Find(RunKind::Backup, job.Title)->SetValue(value);
    }
    // The engine ends the run it holds.
    void OnFinished(const Job&, const BackupOutcome&) override {}
};

}  // namespace

template <>
BackupObserver& Service<BackupObserver>::Default()
{
    static RunLogBackupObserver observer;
    return observer;
}

BackupObserver& BackupObserver::Get()
{
    return Service<BackupObserver>::Get();
}

BackupObserver& BackupObserver::Default()
{
    return Service<BackupObserver>::Default();
}

void BackupLine(const Job& job, const wxString& text, bool show)
{
    BackupObserver::Get().OnLine(job, text, show);
}

void BackupSummaryText(const Job& job, const wxString& text, SummaryKind kind)
{
    BackupObserver::Get().OnSummaryText(job, text, kind);
}

void BackupRange(const Job& job, int range)
{
    BackupObserver::Get().OnRange(job, range);
}

void BackupProgress(const Job& job, int value)
{
    BackupObserver::Get().OnProgress(job, value);
}
