#include <gtest/gtest.h>

#include <functional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/InterfaceManager.h"
#include "core/restore/TestRunLog.h"
#include "core/restore/TestRunWindows.h"
#include "tests/core/foundation/FoundationFakes.h"

using fakes::FakeTestWindow;
using Calls = std::vector<std::string>;

namespace {

// A test run of the job, made as its caller makes one, kept in `log`.
std::shared_ptr<::Run> Begin(TestRunLog& log, const wxString& jobTitle)
{
    return log.Adopt(std::make_shared<::Run>(RunKind::Test, jobTitle));
}

class TestRunLogTest : public UiFixture {
protected:
    TestRunLog m_log;
    ScopedInstance<TestRunLog> m_useLog{m_log};
};

}  // namespace

// A test window follows its test's run: the worker's rows reach it on the GUI thread in
// the order reported, each result row with its own mark, and the log saver's end marks
// the log saved before the window is queued as finished and its report offered. The
// rows of another job's test, or of the job's earlier test, never reach it.
TEST_F(TestRunLogTest, ATestWindowShowsItsRunsRowsWithTheirMarksAndItsEnd)
{
    FakeTestWindow older("older"), window("window"), other("other");
    TestRunWindows::Show(Begin(m_log, "Photos"), &older);
    const std::shared_ptr<::Run> run = Begin(m_log, "Photos");
    TestRunWindows::Show(run, &window);
    TestRunWindows::Show(Begin(m_log, "Music"), &other);

    std::thread worker([this, run] {
        m_log.SetRange("Photos", 4);
        m_log.AddHeaderLine("Photos", "Testing", true);
        m_log.AddHeaderLine("Photos", "log only", false);
        m_log.AddResultLine("Photos", "a.txt", true);
        m_log.AddResultLines("Photos", {"b.txt", "c.txt"}, false);
        m_log.AddResultLines("Photos", {"d.txt"}, true);
        m_log.SetProgress("Photos", 4);
        m_log.QueueText("Photos", "Files: 4.", SummaryKind::Count);
        m_log.SetEnd("Photos", {OperationStatus::Failed, false});
        m_log.SetFinished("Photos", "/logs/photos.pdf");
        run->Cue(RunCue::LogSaved);
    });
    worker.join();
    EXPECT_TRUE(window.rec.Calls().empty()) << "a worker never touches the window";
    gui.RunPending();

    EXPECT_EQ(window.model.lines,
              (Calls{"header Testing", "header log only", "ok a.txt", "error b.txt", "error c.txt", "ok d.txt"}));
    EXPECT_EQ(window.model.queued, (Calls{"Files: 4."}));
    EXPECT_EQ(window.model.range, 4);
    const Calls calls = window.rec.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ((Calls{calls.end() - 2, calls.end()}), (Calls{"MarkLogSaved", "EnableViewReport"}));
    for (const std::thread::id thread : window.rec.Threads())
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_TRUE(older.rec.Calls().empty());
    EXPECT_TRUE(other.rec.Calls().empty());
    InterfaceManager::Get().ServeQueues();
    EXPECT_EQ(window.rec.Calls().back(), "BeginHideCountdown");

    // What the task log will hold: every line with its kind, the summary and the end.
    const TestRunLog::Lists lists = m_log.Copy("Photos");
    ASSERT_EQ(lists.Lines.size(), 6u);
    const TestLineKind kinds[] = {TestLineKind::Header, TestLineKind::Log, TestLineKind::Good,
                                  TestLineKind::Bad,    TestLineKind::Bad, TestLineKind::Good};
    for (std::size_t i = 0; i < lists.Lines.size(); ++i)
        EXPECT_EQ(lists.Lines[i].Kind, kinds[i]) << i;
    EXPECT_EQ(lists.Summary, (std::vector<SummaryLine>{{"Files: 4.", SummaryKind::Count}}));
    ASSERT_TRUE(lists.End.has_value());
    EXPECT_EQ(lists.End->Status, OperationStatus::Failed);
    EXPECT_EQ(lists.TaskLog, "/logs/photos.pdf");
}

// A window whose elapsed time still runs (the job's next test has begun in it) hears that
// the log is saved but offers no report yet.
TEST_F(TestRunLogTest, ARunningWindowIsNotOfferedTheReport)
{
    FakeTestWindow window("window");
    window.elapsedTimerRunning = true;
    const std::shared_ptr<::Run> run = Begin(m_log, "Photos");
    TestRunWindows::Show(run, &window);
    run->Cue(RunCue::LogSaved);
    EXPECT_EQ(window.rec.Calls(), (Calls{"MarkLogSaved"}));
    EXPECT_FALSE(window.viewReportEnabled);
}

// A test that starts on a worker opens its window: the job's test window is made on the
// GUI thread for the backup file under test and follows that run; the job's next test
// reuses it on its own backup file.
TEST_F(TestRunLogTest, AWindowOpenedOffTheGuiThreadFollowsItsTest)
{
    for (const char* backup : {"/b/1.zip", "/b/2.zip"}) {
        SCOPED_TRACE(backup);
        std::shared_ptr<::Run> run;
        std::thread([&] {
            run = Begin(m_log, "Photos");
            TestRunWindows::ShowWhenStarted(run);
            run->Start("Photos: Backup Test", backup);
        }).join();
        gui.RunPending();

        ASSERT_EQ(factory.tests.size(), 1u);
        FakeTestWindow& window = *factory.tests[0];
        EXPECT_EQ(window.backupFile, backup);
        std::thread([&] { m_log.AddResultLine("Photos", "a.txt", true); }).join();
        gui.RunPending();
        EXPECT_EQ(window.model.lines, (Calls{"ok a.txt"}));
    }
}

// A test no window follows logs its lines for debugging, with the job's title.
TEST(TestRunLogHeadless, LinesOfATestWithoutAWindowGoToTheDebugLog)
{
    SandboxHome home;
    DebugLogFile debugLog;
    TestRunLog log;
    Begin(log, "Photos");
    std::thread([&log] {
        log.AddResultLine("Photos", "a.txt", true);
        log.AddResultLines("Photos", {"b.txt", "c.txt"}, false);
    }).join();
    const std::string text = debugLog.Text();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_NE(text.find(std::string("Photos: ") + name + ", in Add, Line: "), std::string::npos) << text;
}

// The log stores the runs its callers made and makes none: what comes by title for a job
// with no test run is dropped, and a run adopted later starts empty. A run is found by
// itself after its job was renamed, and under the old title until another test takes it.
TEST(TestRunLogStorage, ReportsWithoutARunAreDroppedAndARunIsFoundByItself)
{
    TestRunLog log;
    const struct {
        const char* name;
        std::function<void(TestRunLog&)> report;
    } kCases[] = {
        {"header line", [](TestRunLog& l) { l.AddHeaderLine("Photos", "Testing", true); }},
        {"result line", [](TestRunLog& l) { l.AddResultLine("Photos", "a.txt", true); }},
        {"result lines", [](TestRunLog& l) { l.AddResultLines("Photos", {"a.txt", "b.txt"}, false); }},
        {"summary text", [](TestRunLog& l) { l.QueueText("Photos", "Files: 1.", SummaryKind::Count); }},
        {"range and value", [](TestRunLog& l) {
             l.SetRange("Photos", 4);
             l.SetProgress("Photos", 2);
         }},
        {"end", [](TestRunLog& l) { l.SetEnd("Photos", {OperationStatus::Failed, false}); }},
        {"task log", [](TestRunLog& l) { l.SetFinished("Photos", "/logs/photos.pdf"); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.report(log);
        EXPECT_EQ(log.Find("Photos"), nullptr) << "no run made for a report";
        const TestRunLog::Lists lists = log.Copy("Photos");
        EXPECT_TRUE(lists.Lines.empty());
        EXPECT_TRUE(lists.Summary.empty());
        EXPECT_FALSE(lists.End.has_value());
        EXPECT_TRUE(lists.TaskLog.empty());
    }

    const std::shared_ptr<::Run> run = Begin(log, "Photos");
    EXPECT_EQ(log.Find("Photos"), run);
    EXPECT_TRUE(log.Copy(*run).Lines.empty()) << "nothing dropped before reaches the run";
    log.AddResultLine("Photos", "a.txt", true);
    {
        std::unique_lock<std::shared_mutex> rename(RunTitle::Lock());
        RunTitle::Rename("Photos", "Pictures");
    }
    log.AddResultLine("Pictures", "b.txt", false);
    log.AddResultLine("Photos", "c.txt", true);  // a reporter that knows the old title
    EXPECT_EQ(log.Find("Pictures"), run);
    const TestRunLog::Lists lists = log.Copy(*run);
    ASSERT_EQ(lists.Lines.size(), 3u);
    EXPECT_EQ(lists.Lines[1].Kind, TestLineKind::Bad);
    EXPECT_EQ(lists.Lines[2].Text, "c.txt");

    const std::shared_ptr<::Run> other = Begin(log, "Photos");  // another job takes the old title
    EXPECT_EQ(log.Find("Photos"), other);
    EXPECT_EQ(log.Find("Pictures"), run);
    EXPECT_EQ(log.Copy(*run).Lines.size(), 3u) << "the renamed job's run keeps its lines";
    EXPECT_TRUE(log.Copy(*other).Lines.empty());
}
