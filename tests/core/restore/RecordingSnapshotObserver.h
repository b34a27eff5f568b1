#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/jobs/Job.h"
#include "core/restore/SnapshotObserver.h"
#include "platform/Service.h"

// Keeps every snapshot's typed end and the jobs told their file is missing, and passes
// every call on to the default observer, so notifications and the job list change as in
// the program. Installed for its own lifetime.
class RecordingSnapshotObserver final : public SnapshotObserver {
public:
    void OnNotice(const Job& job, NotificationType kind, const wxString& text) override
    {
        Default().OnNotice(job, kind, text);
    }
    void OnMissing(const Job& job) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_missing.push_back(job.Title.utf8_string());
        }
        Default().OnMissing(job);
    }
    void OnFinished(const Job& job, const SnapshotResult& result) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished.push_back(result);
        }
        Default().OnFinished(job, result);
    }

    std::vector<SnapshotResult> Finished() const  // in the order the snapshots ended
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished;
    }
    std::vector<std::string> Missing() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_missing;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished.clear();
        m_missing.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<SnapshotResult> m_finished;
    std::vector<std::string> m_missing;
    ScopedInstance<SnapshotObserver> m_use{*this};
};
