#pragma once

#include <condition_variable>
#include <mutex>

#include <wx/string.h>

#include "core/jobs/Run.h"

class Job;

// A seam of the engines (an observer, a prompts) whose first call into Hold() waits there
// until the test calls Release(), so that the run stays where it is meanwhile; later calls
// pass. The derived fake calls Hold() where the run is to wait.
template <class Seam>
class Holding : public Seam {
public:
    // Until a call has reached Hold().
    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_reached; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

protected:
    void Hold()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_reached)
            return;
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_released; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

// An engine's observer held at its first progress report; its range, progress and summary
// texts go on to the observer's Default(), and the derived fake passes on the rest. `Of`
// is what the observer's calls name first: the job, or the run.
template <class Observer, class Of = const Job&>
class HoldingAtProgress : public Holding<Observer> {
public:
    void OnSummaryText(Of of, const wxString& text, SummaryKind kind) override
    {
        Observer::Default().OnSummaryText(of, text, kind);
    }
    void OnRange(Of of, int range) override { Observer::Default().OnRange(of, range); }
    void OnProgress(Of of, int value) override
    {
        this->Hold();
        Observer::Default().OnProgress(of, value);
    }
};
