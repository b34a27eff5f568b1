#pragma once

#include <mutex>
#include <vector>

#include "core/jobs/Job.h"
#include "core/restore/RestoreObserver.h"
#include "platform/Service.h"

// Keeps every restore's typed result, in the order the runs ended, and passes every call
// on to the default observer, so the run log and its task-log lists fill as in the
// program. Installed for its own lifetime.
class RecordingRestoreObserver final : public RestoreObserver {
public:
    void OnLine(const Job& job, const wxString& text, bool shown) override { Default().OnLine(job, text, shown); }
    void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) override
    {
        Default().OnSummaryText(job, text, kind);
    }
    void OnRange(const Job& job, int range) override { Default().OnRange(job, range); }
    void OnProgress(const Job& job, int value) override { Default().OnProgress(job, value); }
    void OnPulse(const Job& job) override { Default().OnPulse(job); }
    void OnProgressReset(const Job& job) override { Default().OnProgressReset(job); }
    void OnNoDestination(const Job& job) override { Default().OnNoDestination(job); }
    void OnWorkStarted(const Job& job) override { Default().OnWorkStarted(job); }
    void OnFinished(const Job& job, const RestoreResult& result) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished.push_back(result);
        }
        Default().OnFinished(job, result);
    }

    std::vector<RestoreResult> Finished() const  // in the order the runs ended
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished;
    }
    std::vector<OperationStatus> FinishedStatuses() const
    {
        std::vector<OperationStatus> statuses;
        for (const RestoreResult& result : Finished())
            statuses.push_back(result.status);
        return statuses;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<RestoreResult> m_finished;
    ScopedInstance<RestoreObserver> m_use{*this};
};
