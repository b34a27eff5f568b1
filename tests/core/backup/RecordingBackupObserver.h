#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/backup/BackupObserver.h"
#include "core/jobs/Job.h"
#include "platform/Service.h"

// Keeps every run's end as the observer sees it (job title and outcome), and every line and
// summary text, and passes every call on to the default observer, so the run log fills as
// in the program. Installed for its own lifetime.
class RecordingBackupObserver final : public BackupObserver {
public:
    void OnLine(::Run& run, const wxString& text, bool shown) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_lines.push_back(text.utf8_string());
        }
        Default().OnLine(run, text, shown);
    }
    void OnSummaryText(::Run& run, const wxString& text, SummaryKind kind) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_summary.push_back(text.utf8_string());
        }
        Default().OnSummaryText(run, text, kind);
    }
    void OnRange(::Run& run, int range) override { Default().OnRange(run, range); }
    void OnProgress(::Run& run, int value) override { Default().OnProgress(run, value); }
    void OnFinished(const Job& job, const BackupOutcome& outcome) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished.emplace_back(job.Title.utf8_string(), outcome);
            m_linesAtEnd.push_back(m_lines.size());
        }
        Default().OnFinished(job, outcome);
    }

    std::vector<std::pair<std::string, BackupOutcome>> Finished() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished;
    }
    // How many lines had come when each run ended.
    std::vector<std::size_t> LinesAtEnd() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_linesAtEnd;
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    std::vector<std::string> Summary() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_summary;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<std::string, BackupOutcome>> m_finished;
    std::vector<std::size_t> m_linesAtEnd;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_summary;
    ScopedInstance<BackupObserver> m_use{*this};
};
