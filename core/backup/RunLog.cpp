#include "core/backup/RunLog.h"

#include "core/common/DebugLog.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/RunProgressWindow.h"
#include "core/foundation/RunWindows.h"
#include "core/jobs/Job.h"
#include "platform/Service.h"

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

// The main window's part in a run: the status bar's gauge stops at its end, and a backup
// that succeeded is listed in its job's backup list.
class MainWindowFollower final : public RunListener {
public:
    void OnLine(const Run&, const wxString&, bool, LineMark) override {}
    void OnSummaryText(const Run&, const wxString&) override {}
    void OnCounts(const Run&, const RunCounts&) override {}
    void OnCue(const Run&, RunCue) override {}
    void OnEnd(const Run& run, const RunResult& outcome) override
    {
        RunWindows& windows = RunWindows::Get();
        windows.StopStatusBar();
        if (run.Kind() == RunKind::Backup && outcome.End.Status == OperationStatus::Successful)
            windows.ShowNewBackup(run.JobTitle());
    }
};

}  // namespace

template <>
RunLog& Service<RunLog>::Default()
{
    // Never destroyed: log threads may still read it while the program exits.
    static RunLog* instance = new RunLog();
    return *instance;
}

RunLog& RunLog::Get()
{
    return Service<RunLog>::Get();
}

void RunLog::FollowRenames() const
{
    const std::uint64_t renames = RunTitle::Renames();
    if (renames == m_SeenRenames)
        return;
    m_SeenRenames = renames;
    std::vector<std::pair<Key, std::shared_ptr<Run>>> moved;
    for (const auto& [key, run] : m_Runs)
        if (run)
            if (const wxString title = run->JobTitle(); title != key.second)
                moved.push_back({{key.first, title}, run});
    // The old key stays: the run's reporters may know it by the title it started with.
    for (auto& [key, run] : moved) {
        std::shared_ptr<Run>& slot = m_Runs[key];
        if (!slot || slot->Title().Now().Since < run->Title().Now().Since)
            slot = run;
    }
}

std::shared_ptr<Run> RunLog::Begin(RunKind kind, const wxString& jobTitle)
{
    auto run = std::make_shared<Run>(kind, jobTitle);
    ShowWhenStarted(run);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[{static_cast<int>(kind), jobTitle}] = run;
    return run;
}

void RunLog::Show(const std::shared_ptr<Run>& run, RunProgressWindow* window)
{
    if (!run || !window)
        return;
    std::shared_ptr<RunListener> listener = window->Follow(run);
    run->AddListener(listener ? std::move(listener) : std::make_shared<WindowCalls>(window));
}

void RunLog::FollowInMainWindow(const std::shared_ptr<Run>& run)
{
    if (!run)
        return;
    RunWindows::Get().PulseStatusBar();
    run->AddListener(std::make_shared<MainWindowFollower>());
}

void RunLog::ShowWhenStarted(const std::shared_ptr<Run>& run)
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

void RunLog::OpenWindow(const std::shared_ptr<Run>& run)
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

void RunLog::Adopt(const std::shared_ptr<Run>& run, const wxString& jobTitle)
{
    if (!run)
        return;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[{static_cast<int>(run->Kind()), jobTitle}] = run;
}

std::shared_ptr<Run> RunLog::Find(RunKind kind, const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    FollowRenames();
    std::shared_ptr<Run>& run = m_Runs[{static_cast<int>(kind), jobTitle}];
    if (!run)
        run = std::make_shared<Run>(kind, jobTitle);
    return run;
}

std::shared_ptr<Run> RunLog::Existing(RunKind kind, const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    FollowRenames();
    const auto it = m_Runs.find({static_cast<int>(kind), jobTitle});
    return it == m_Runs.end() ? nullptr : it->second;
}

void RunLog::AddLine(Run& run, const wxString& line, bool show)
{
    const bool followed = run.HasListeners();
    const wxString text = run.AddLine(line, show);
    // A run no window follows logs its lines for debugging only, and most runs keep no such log.
    if (!followed && IsDebugLogOn())
        LogDebugLine(wxString::Format("%s: %s", run.JobTitle(), text), __func__, __LINE__);
    Listener listener;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        listener = m_Listener;
    }
    if (listener)
        listener(run.Kind(), run.JobTitle(), text, show);
}

void RunLog::QueueText(Run& run, const wxString& summary, SummaryKind kind)
{
    run.AddSummaryText(summary, kind);
}

void RunLog::SetRange(Run& run, int range)
{
    run.SetRange(range);
}

void RunLog::SetProgress(Run& run, int value)
{
    run.SetValue(value);
}

void RunLog::AddLine(RunKind kind, const wxString& jobTitle, const wxString& line, bool show)
{
    AddLine(*Find(kind, jobTitle), line, show);
}

void RunLog::QueueText(RunKind kind, const wxString& jobTitle, const wxString& summary, SummaryKind summaryKind)
{
    QueueText(*Find(kind, jobTitle), summary, summaryKind);
}

void RunLog::SetRange(RunKind kind, const wxString& jobTitle, int range)
{
    SetRange(*Find(kind, jobTitle), range);
}

void RunLog::SetProgress(RunKind kind, const wxString& jobTitle, int value)
{
    SetProgress(*Find(kind, jobTitle), value);
}

void RunLog::SetEnd(RunKind kind, const wxString& jobTitle, RunEnd end)
{
    Find(kind, jobTitle)->End(RunResult{end, wxString()});
}

void RunLog::SetCanceled(RunKind kind, const wxString& jobTitle)
{
    Find(kind, jobTitle)->End(OperationStatus::Canceled);
}

void RunLog::SetFinished(RunKind kind, const wxString& jobTitle, const wxString& taskLogPath)
{
    Find(kind, jobTitle)->SetTaskLog(taskLogPath);
}

RunLog::Lists RunLog::ListsOf(const Run& run)
{
    Run::Record record = run.Copy();
    Lists lists;
    lists.Summary = std::move(record.Summary);
    lists.Lines = std::move(record.Lines);
    lists.TaskLog = std::move(record.TaskLog);
    if (record.Outcome)
        lists.End = record.Outcome->End;
    lists.LastShown = std::move(record.LastShown);
    lists.Range = record.Counts.Range;
    lists.Progress = record.Counts.Value;
    return lists;
}

RunLog::Lists RunLog::Copy(RunKind kind, const wxString& jobTitle) const
{
    const std::shared_ptr<Run> run = Existing(kind, jobTitle);
    return run ? ListsOf(*run) : Lists{};
}

wxString RunLog::LastShownLine(RunKind kind, const wxString& jobTitle) const
{
    const std::shared_ptr<Run> run = Existing(kind, jobTitle);
    return run ? run->LastShownLine() : wxString();
}

wxString RunLog::TaskLogPath(RunKind kind, const wxString& jobTitle) const
{
    const std::shared_ptr<Run> run = Existing(kind, jobTitle);
    return run ? run->TaskLogPath() : wxString();
}

void RunLog::SetListener(Listener listener)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Listener = std::move(listener);
}

void RunLog::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs.clear();
}
