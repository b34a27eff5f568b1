#include "core/restore/TestRunWindows.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "core/backup/RunLogWindows.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/RunWindows.h"
#include "core/foundation/TestProgressWindow.h"
#include "core/jobs/Run.h"

namespace {

// Hands a test run's reports to its window, each as the window's own call on the GUI
// thread and in the order reported. Calls that wait go over in one GUI task, so a test's
// thousands of result rows cost the GUI thread one task a batch, not one each.
class TestWindowCalls final : public RunListener, public std::enable_shared_from_this<TestWindowCalls> {
public:
    explicit TestWindowCalls(TestProgressWindow* window) : m_Window(window) {}

    void OnLine(const Run&, const wxString& text, bool shown, LineMark mark) override
    {
        Hand([text, shown, mark](TestProgressWindow& window) {
            if (shown && mark != LineMark::None)
                window.AddResultLine(text, mark == LineMark::Passed);
            else
                window.AddHeaderLine(text, shown);
        });
    }
    void OnSummaryText(const Run&, const wxString& text) override
    {
        Hand([text](TestProgressWindow& window) { window.QueueText(text); });
    }
    void OnCounts(const Run&, const RunCounts& counts) override
    {
        // Only what changed, as the engine reports it; both at first, since a window
        // reused for the job's next test still shows the last one's bar.
        const bool range = !m_Last || counts.Range != m_Last->Range;
        const bool value = !m_Last || counts.Value != m_Last->Value;
        m_Last = counts;
        if (range)
            Hand([r = counts.Range](TestProgressWindow& window) { window.SetRange(r); });
        if (value)
            Hand([v = counts.Value](TestProgressWindow& window) { window.SetValue(v); });
    }
    void OnCue(const Run&, RunCue cue) override
    {
        if (cue != RunCue::LogSaved)
            return;
        Hand([](TestProgressWindow& window) {
            window.MarkLogSaved();
            RunWindows::Get().TestFinished(&window);
            if (!window.IsElapsedTimerRunning())
                window.EnableViewReport();
        });
    }
    void OnEnd(const Run&, const RunResult&) override
    {
        Hand([](TestProgressWindow& window) { window.MarkEnded(); });
    }

private:
    using Call = std::function<void(TestProgressWindow&)>;

    void Hand(Call call)
    {
        GuiDispatcher& gui = GuiDispatcher::Get();
        std::unique_lock<std::mutex> guard(m_Lock);
        if (m_Waiting.empty() && gui.IsGuiThread()) {
            guard.unlock();
            call(*m_Window);
            return;
        }
        m_Waiting.push_back(std::move(call));
        if (m_Posted)
            return;
        m_Posted = true;
        guard.unlock();
        gui.Post([calls = shared_from_this()] { calls->HandOver(); });
    }
    void HandOver()  // GUI thread
    {
        std::deque<Call> calls;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            calls.swap(m_Waiting);
            m_Posted = false;
        }
        for (const Call& call : calls)
            call(*m_Window);
    }

    TestProgressWindow* m_Window;
    std::optional<RunCounts> m_Last;  // the reporting thread's
    std::mutex m_Lock;
    std::deque<Call> m_Waiting;
    bool m_Posted = false;
};

}  // namespace

void TestRunWindows::Show(const std::shared_ptr<Run>& run, TestProgressWindow* window)
{
    if (!run || !window)
        return;
    window->Follow(run);
    run->AddListener(std::make_shared<TestWindowCalls>(window));
}

void TestRunWindows::ShowWhenStarted(const std::shared_ptr<Run>& run)
{
    if (run)
        run->SetStartHandler([held = std::weak_ptr<Run>(run)] { OpenWindow(held.lock()); });
}

void TestRunWindows::OpenWindow(const std::shared_ptr<Run>& run)
{
    if (!run)
        return;
    RunLogWindows::FollowInMainWindow(run);
    const wxString jobTitle = run->JobTitle();
    GuiDispatcher::Get().Run([run, jobTitle, title = run->Caption(), backupFile = run->BackupFile()] {
        Show(run, RunWindows::Get().OpenBackupTestDialog(jobTitle, title, backupFile));
    });
}

