#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Run.h"

// Carries one run's reports to the window that follows it. On the reporting thread it
// gathers them into one batch and posts one GUI task while none waits; on the GUI thread
// a batch is handed to the window at most every kInterval (about twenty times a second),
// and a batch that came too soon is handed over when the window's own repaint pulls it
// (Deliver). Lines keep their order; counts coalesce to the newest, a pulse after them stays;
// cues and the end always go.
//
// Made, detached and delivered on the GUI thread; the listener calls come on the run's
// reporting thread. A feed may outlive its window: Detach first.
class RunWindowFeed final : public RunListener, public std::enable_shared_from_this<RunWindowFeed> {
public:
    static constexpr std::chrono::milliseconds kInterval{50};

    struct Line {
        wxString Text;
        bool Shown = false;
        LineMark Mark = LineMark::None;
    };
    struct Batch {
        std::vector<Line> Lines;
        std::optional<RunCounts> Counts;  // the newest
        bool Pulse = false;               // a pulse came after the newest counts
        bool Withdraw = false;
        bool ElapsedRestart = false;
        std::optional<RunResult> End;
        bool Empty() const { return Lines.empty() && !Counts && !Pulse && !Withdraw && !ElapsedRestart && !End; }
    };
    // `apply` takes each batch; `wake` asks the window to call Deliver soon (its repaint).
    RunWindowFeed(std::function<void(Batch)> apply, std::function<void()> wake);

    // Nothing is handed over any more.
    void Detach();
    // Hands what waits to the window now; false when nothing waited.
    bool Deliver();

    void OnLine(const Run& run, const wxString& text, bool shown, LineMark mark) override;
    void OnSummaryText(const Run& run, const wxString& text) override;
    void OnCounts(const Run& run, const RunCounts& counts) override;
    void OnCue(const Run& run, RunCue cue) override;
    void OnEnd(const Run& run, const RunResult& result) override;

private:
    using Clock = std::chrono::steady_clock;

    // The reporting thread, with what was added: posts the GUI task when none waits.
    void Gathered(std::unique_lock<std::mutex>& guard);
    void Posted();  // the GUI task

    std::mutex m_Lock;
    Batch m_Batch;
    bool m_Posted = false;  // a GUI task or a repaint will deliver
    Clock::time_point m_LastDelivery{};
    std::function<void(Batch)> m_Apply;  // GUI thread only
    std::function<void()> m_Wake;
};
