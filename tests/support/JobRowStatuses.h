#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/jobs/Job.h"
#include "core/jobs/JobListView.h"

// The statuses the Jobs page was given for the job rows, in order; nothing else of the
// page. Any thread, like the real view.
class JobRowStatuses final : public JobListView {
public:
    using Shown = std::vector<std::pair<std::string, JobStatus>>;

    void AddJobRow(const Job&) override {}
    void ShowNextActivity(const Job&, const wxString&, const wxString&) override {}
    void ShowJobStatus(const Job& job, JobStatus status) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.emplace_back(job.Title.utf8_string(), status);
    }
    void UpdateJobListHint() override {}
    void RefreshJobList() override {}

    // What was shown since the last call.
    Shown Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_shown, {});
    }
    // Whether the job's row was shown `status` since the last Take.
    bool Showed(const std::string& title, JobStatus status)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& shown : m_shown)
            if (shown.first == title && shown.second == status)
                return true;
        return false;
    }

private:
    std::mutex m_lock;
    Shown m_shown;
};
