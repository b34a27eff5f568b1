#include "core/restore/RestoreObserver.h"

#include "core/backup/RunLog.h"
#include "core/jobs/Job.h"

namespace {

// The run log keeps what the task log will hold and passes it on to the job's window.
class RunLogRestoreObserver final : public RestoreObserver {
public:
    void OnLine(const Job& job, const wxString& text, bool shown) override
    {
        RunLog::Get().AddLine(RunKind::Restore, job.Title, text, shown);
    }
    void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) override
    {
        RunLog::Get().QueueText(RunKind::Restore, job.Title, text, kind);
    }
    void OnRange(const Job& job, int range) override { RunLog::Get().SetRange(RunKind::Restore, job.Title, range); }
    void OnProgress(const Job& job, int value) override
    {
        RunLog::Get().SetProgress(RunKind::Restore, job.Title, value);
    }
    void OnPulse(const Job& job) override { Cue(job, RunCue::Pulse); }
    void OnProgressReset(const Job& job) override
    {
        RunLog::Get().SetProgress(RunKind::Restore, job.Title, 0);
    }
    void OnNoDestination(const Job& job) override { Cue(job, RunCue::Withdraw); }
    void OnWorkStarted(const Job& job) override { Cue(job, RunCue::ElapsedRestart); }
    void OnFinished(const Job& job, const RestoreResult& result) override
    {
        RunLog::Get().SetEnd(RunKind::Restore, job.Title, {result.status, false});
    }

private:
    static void Cue(const Job& job, RunCue cue) { RunLog::Get().Find(RunKind::Restore, job.Title)->Cue(cue); }
};

}  // namespace

template <>
RestoreObserver& Service<RestoreObserver>::Default()
{
    static RunLogRestoreObserver observer;
    return observer;
}

RestoreObserver& RestoreObserver::Get()
{
    return Service<RestoreObserver>::Get();
}

RestoreObserver& RestoreObserver::Default()
{
    return Service<RestoreObserver>::Default();
}
