#include "core/restore/TestRunLog.h"

#include <deque>
#include <optional>
#include <utility>

#include "core/backup/RunLog.h"
#include "core/common/DebugLog.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/RunWindows.h"
#include "core/foundation/TestProgressWindow.h"
#include "platform/Service.h"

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

template <>
TestRunLog& Service<TestRunLog>::Default()
{
    // Never destroyed: log threads may still read it while the program exits.
    static TestRunLog* instance = new TestRunLog();
    return *instance;
}

TestRunLog& TestRunLog::Get()
{
    return Service<TestRunLog>::Get();
}

std::shared_ptr<Run> TestRunLog::Begin(const wxString& jobTitle)
{
    auto run = std::make_shared<Run>(RunKind::Test, jobTitle);
    ShowWhenStarted(run);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[jobTitle] = std::make_shared<Entry>(Entry{run, {}, {}});
    return run;
}

void TestRunLog::Show(const std::shared_ptr<Run>& run, TestProgressWindow* window)
{
    if (run && window)
        run->AddListener(std::make_shared<TestWindowCalls>(window));
}

void TestRunLog::FollowRenames() const
{
    const std::uint64_t renames = RunTitle::Renames();
    if (renames == m_SeenRenames)
        return;
    m_SeenRenames = renames;
    std::vector<std::pair<wxString, std::shared_ptr<Entry>>> moved;
    for (const auto& [key, entry] : m_Runs)
        if (entry && entry->Test)
            if (const wxString title = entry->Test->JobTitle(); title != key)
                moved.emplace_back(title, entry);
    // The old key stays: the test's reporters may know it by the title it started with.
    for (auto& [title, entry] : moved) {
        std::shared_ptr<Entry>& slot = m_Runs[title];
        if (!slot || !slot->Test || slot->Test->Title().Now().Since < entry->Test->Title().Now().Since)
            slot = entry;
    }
}

void TestRunLog::ShowWhenStarted(const std::shared_ptr<Run>& run)
{
    if (run)
        run->SetStartHandler([held = std::weak_ptr<Run>(run)] { OpenWindow(held.lock()); });
}

void TestRunLog::OpenWindow(const std::shared_ptr<Run>& run)
{
    if (!run)
        return;
    RunLog::FollowInMainWindow(run);
    const wxString jobTitle = run->JobTitle();
    GuiDispatcher::Get().Run([run, jobTitle, title = run->Caption(), backupFile = run->BackupFile()] {
        Show(run, RunWindows::Get().OpenBackupTestDialog(jobTitle, title, backupFile));
    });
}

TestRunLog::Entry& TestRunLog::EntryOf(const wxString& jobTitle)
{
    FollowRenames();
    std::shared_ptr<Entry>& entry = m_Runs[jobTitle];
    if (!entry)
        entry = std::make_shared<Entry>();
    if (!entry->Test)
        entry->Test = std::make_shared<Run>(RunKind::Test, jobTitle);
    return *entry;
}

const TestRunLog::Entry* TestRunLog::Existing(const wxString& jobTitle) const
{
    FollowRenames();
    const auto it = m_Runs.find(jobTitle);
    return it == m_Runs.end() || !it->second ? nullptr : it->second.get();
}

std::shared_ptr<Run> TestRunLog::Find(const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return EntryOf(jobTitle).Test;
}

void TestRunLog::Add(const wxString& jobTitle, std::vector<wxString> texts, TestLineKind kind)
{
    const bool shown = kind != TestLineKind::Log;
    const LineMark mark = kind == TestLineKind::Good  ? LineMark::Passed
                          : kind == TestLineKind::Bad ? LineMark::Failed
                                                      : LineMark::None;
    std::vector<wxString> kept;
    Listener listener;
    bool followed = true;
    {
        // The kinds go in before the texts, in the same order, so a copy taken meanwhile
        // has a kind for each of its texts.
        std::lock_guard<std::mutex> order(m_LineOrder);
        std::shared_ptr<Run> run;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            Entry& entry = EntryOf(jobTitle);
            for (std::size_t i = 0; i < texts.size(); ++i)
                entry.Kinds.push_back(kind);
            run = entry.Test;
            listener = m_Listener;
        }
        followed = run->HasListeners();
        kept = run->AddLines(std::move(texts), shown, mark);
    }
    // A test no window follows logs its lines for debugging only, and most runs keep no such log.
    if (!followed && IsDebugLogOn())
        for (const wxString& text : kept)
            LogDebugLine(wxString::Format("%s: %s", jobTitle, text), __func__, __LINE__);
    if (listener)
        for (const wxString& text : kept)
            listener(jobTitle, {kind, text});
}

void TestRunLog::AddHeaderLine(const wxString& jobTitle, const wxString& line, bool asRow)
{
    Add(jobTitle, {line}, asRow ? TestLineKind::Header : TestLineKind::Log);
}

void TestRunLog::AddResultLine(const wxString& jobTitle, const wxString& line, bool success)
{
    Add(jobTitle, {line}, success ? TestLineKind::Good : TestLineKind::Bad);
}

void TestRunLog::AddResultLines(const wxString& jobTitle, std::vector<wxString> texts, bool success)
{
    Add(jobTitle, std::move(texts), success ? TestLineKind::Good : TestLineKind::Bad);
}

void TestRunLog::QueueText(const wxString& jobTitle, const wxString& summary, SummaryKind kind)
{
    Find(jobTitle)->AddSummaryText(summary, kind);
}

void TestRunLog::SetRange(const wxString& jobTitle, int range)
{
    Find(jobTitle)->SetRange(range);
}

void TestRunLog::SetProgress(const wxString& jobTitle, int value)
{
    Find(jobTitle)->SetValue(value);
}

void TestRunLog::SetEnd(const wxString& jobTitle, RunEnd end)
{
    Find(jobTitle)->End(RunResult{end, wxString()});
}

void TestRunLog::SetFinished(const wxString& jobTitle, const wxString& taskLogPath)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    EntryOf(jobTitle).TaskLog = taskLogPath;
}

TestRunLog::Lists TestRunLog::Copy(const wxString& jobTitle) const
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const Entry* entry = Existing(jobTitle);
        if (!entry)
            return Lists{};
        run = entry->Test;
    }
    // The texts before the kinds: every text copied has its kind by then.
    Run::Record record = run->Copy();
    Lists lists;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const Entry* entry = Existing(jobTitle);
        if (!entry || entry->Test != run)
            return Lists{};  // a new test began meanwhile
        lists.Lines = TestLineList(std::move(record.Lines), entry->Kinds);
        lists.TaskLog = entry->TaskLog;
    }
    lists.Summary = std::move(record.Summary);
    if (record.Outcome)
        lists.End = record.Outcome->End;
    return lists;
}

void TestRunLog::SetListener(Listener listener)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Listener = std::move(listener);
}

void TestRunLog::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs.clear();
}
