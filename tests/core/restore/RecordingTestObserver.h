#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "core/jobs/Job.h"
#include "core/restore/TestObserver.h"
#include "platform/Service.h"

// Keeps every backup test's lines and typed end, in the order they came, and passes every
// call on to the default observer, so the test run log and the window fill as in the
// program. Installed for its own lifetime.
class RecordingTestObserver final : public TestObserver {
public:
    void OnLine(const Job& job, const TestLine& line) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_lines.push_back(line);
        }
        Default().OnLine(job, line);
    }
    void OnLines(const Job& job, TestLineKind kind, std::vector<wxString> texts) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (const wxString& text : texts)
                m_lines.push_back({kind, text});
        }
        Default().OnLines(job, kind, std::move(texts));
    }
    void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) override
    {
        Default().OnSummaryText(job, text, kind);
    }
    void OnRange(const Job& job, int range) override { Default().OnRange(job, range); }
    void OnProgress(const Job& job, int value) override { Default().OnProgress(job, value); }
    void OnFinished(const Job& job, const BackupTestResult& result) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished.push_back(result);
            m_linesAtEnd.push_back(m_lines.size());
        }
        Default().OnFinished(job, result);
    }

    std::vector<BackupTestResult> Finished() const  // in the order the tests ended
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished;
    }
    // How many lines had come when each test ended.
    std::vector<std::size_t> LinesAtEnd() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_linesAtEnd;
    }
    std::vector<TestLine> Lines() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished.clear();
        m_linesAtEnd.clear();
        m_lines.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<BackupTestResult> m_finished;
    std::vector<std::size_t> m_linesAtEnd;
    std::vector<TestLine> m_lines;
    ScopedInstance<TestObserver> m_use{*this};
};
