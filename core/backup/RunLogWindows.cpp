#include "core/backup/RunLogWindows.h"

#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/RunProgressWindow.h"
#include "core/foundation/RunWindows.h"
#include "core/jobs/Run.h"

namespace {

// Hands a run's reports to a window that has no listener of its own, each as its call
// on the GUI thread.
class WindowCalls final : public RunListener {
public:
    explicit WindowCalls(RunProgressWindow* window) : m_Window(window) {}
    void OnLine(const Run&, const wxString& text, bool shown, LineMark) override
    {
        GuiDispatcher::Get().Run([window = m_Window, text, shown] { window->AddLogLine(text, shown); });
    }
    void OnSummaryText(const Run&, const wxString& text) override
    {
        GuiDispatcher::Get().Run([window = m_Window, text] { window->QueueText(text); });
    }
    void OnCounts(const Run&, const RunCounts& counts) override
    {
        // Only what changed, as the engines report it.
        const bool range = counts.Range != m_Last.Range;
        const bool value = counts.Value != m_Last.Value || m_Pulsing;
        m_Last = counts;
        m_Pulsing = false;
        if (range)
            GuiDispatcher::Get().Run([window = m_Window, r = counts.Range] { window->SetRange(r); });
        if (value)
            GuiDispatcher::Get().Run([window = m_Window, v = counts.Value] { window->SetValue(v); });
    }
    void OnCue(const Run&, RunCue cue) override
    {
        // A pulsing gauge shows no value: the next one is passed on even when it is the last.
        if (cue == RunCue::Pulse)
            m_Pulsing = true;
        if (cue == RunCue::LogSaved)
            return;  // FinishedWindow hands the window to the pump
        GuiDispatcher::Get().Run([window = m_Window, cue] {
            switch (cue) {
            case RunCue::Pulse: window->Pulse(); break;
            case RunCue::Withdraw: window->Withdraw(); break;
            case RunCue::ElapsedRestart: window->RestartElapsed(); break;
            case RunCue::LogSaved: break;
            case RunCue::Started: break;
            }
        });
    }
    void OnEnd(const Run&, const RunResult&) override {}

private:
    RunProgressWindow* m_Window;
    RunCounts m_Last;
    bool m_Pulsing = false;
};

// Once the run's log is saved, hands its window to the main-thread pump's queue of
// finished windows, which ends the window's run.
class FinishedWindow final : public RunListener {
public:
    FinishedWindow(RunProgressWindow* window, RunKind kind) : m_Window(window), m_Kind(kind) {}
    void OnLine(const Run&, const wxString&, bool, LineMark) override {}
    void OnSummaryText(const Run&, const wxString&) override {}
    void OnCounts(const Run&, const RunCounts&) override {}
    void OnCue(const Run&, RunCue cue) override
    {
        if (cue != RunCue::LogSaved)
            return;
        if (m_Kind == RunKind::Backup)
            RunWindows::Get().BackupFinished(m_Window);
        else
            RunWindows::Get().RestoreFinished(m_Window);
    }
    void OnEnd(const Run&, const RunResult&) override {}

private:
    RunProgressWindow* m_Window;
    RunKind m_Kind;
};

// The main window's part in a run: the status bar's gauge stops at its end, a backup
// that succeeded is listed in its job's backup list, and a test in its job's test list
// once its record is saved (after the run's end).
class MainWindowFollower final : public RunListener {
public:
    void OnLine(const Run&, const wxString&, bool, LineMark) override {}
    void OnSummaryText(const Run&, const wxString&) override {}
    void OnCounts(const Run&, const RunCounts&) override {}
    void OnCue(const Run& run, RunCue cue) override
    {
        if (run.Kind() == RunKind::Test && cue == RunCue::LogSaved)
            RunWindows::Get().ShowNewTest(run.JobTitle());
    }
    void OnEnd(const Run& run, const RunResult& outcome) override
    {
        RunWindows& windows = RunWindows::Get();
        windows.StopStatusBar();
        if (run.Kind() == RunKind::Backup && outcome.End.Status == OperationStatus::Successful)
            windows.ShowNewBackup(run.JobTitle());
    }
};

}  // namespace

void RunLogWindows::Show(const std::shared_ptr<Run>& run, RunProgressWindow* window)
{
    if (!run || !window)
        return;
    std::shared_ptr<RunListener> listener = window->Follow(run);
    run->AddListener(listener ? std::move(listener) : std::make_shared<WindowCalls>(window));
}

void RunLogWindows::FollowInMainWindow(const std::shared_ptr<Run>& run)
{
    if (!run)
        return;
    RunWindows::Get().PulseStatusBar();
    run->AddListener(std::make_shared<MainWindowFollower>());
}

void RunLogWindows::OpenWhenStarted(const std::shared_ptr<Run>& run)
{
    if (!run)
        return;
    switch (run->Kind()) {
    case RunKind::Backup:
    case RunKind::Restore:
        run->SetStartHandler([held = std::weak_ptr<Run>(run)] { OpenWindow(held.lock()); });
        break;
    case RunKind::Snapshot:
        run->SetStartHandler([held = std::weak_ptr<Run>(run)] { FollowInMainWindow(held.lock()); });
        break;
    case RunKind::Test:
    case RunKind::Upload:
        break;  // TestRunLog and the upload windows show them
    }
}

void RunLogWindows::OpenWindow(const std::shared_ptr<Run>& run)
{
    if (!run)
        return;
    FollowInMainWindow(run);
    const wxString jobTitle = run->JobTitle();
    GuiDispatcher::Get().Run([run, jobTitle, title = run->Caption()] {
        const RunKind kind = run->Kind();
        RunWindows& windows = RunWindows::Get();
        const auto titleNow = [held = std::weak_ptr<Run>(run)] {
            const std::shared_ptr<Run> followed = held.lock();
            return followed ? followed->JobTitle() : wxString();
        };
        RunProgressWindow* window = kind == RunKind::Backup ? windows.OpenBackupDialog(jobTitle, title, titleNow)
                                                            : windows.OpenRestoreDialog(jobTitle, title);
        if (!window)
            return;
        Show(run, window);
        run->AddListener(std::make_shared<FinishedWindow>(window, kind));
    });
}
