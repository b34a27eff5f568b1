#include <gtest/gtest.h>

#include <algorithm>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
#include "core/foundation/InterfaceManager.h"
#include "tests/core/foundation/FoundationFakes.h"

using fakes::FakeRunWindow;
using Calls = std::vector<std::string>;

namespace {

std::size_t Count(const Calls& calls, const std::string& call)
{
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

class RunLogTest : public UiFixture {
protected:
    RunLog m_log;
    ScopedInstance<RunLog> m_useLog{m_log};
    RunLogWindows m_windows;  // the windows a run's maker asks for, as the program's
    ScopedInstance<RunWindowSeam> m_useWindows{m_windows};
};

}  // namespace

// A window without a feed of its own follows its run through the window's calls: a
// worker's reports reach it on the GUI thread only, in the order reported, and reports
// of the job's earlier run or of a job whose title differs in case never do.
TEST_F(RunLogTest, AWorkersReportsReachTheWindowOfItsRunOnTheGuiThreadInOrder)
{
    FakeRunWindow older("older"), window("window"), lower("lower");
    RunLogWindows::Show(m_log.Begin(RunKind::Backup, "Photos"), &older);
    RunLogWindows::Show(m_log.Begin(RunKind::Backup, "Photos"), &window);
    RunLogWindows::Show(m_log.Begin(RunKind::Backup, "photos"), &lower);

    std::thread worker([this] {
        m_log.SetRange(RunKind::Backup, "Photos", 50);
        for (int i = 0; i < 50; ++i)
            m_log.AddLine(RunKind::Backup, "Photos", wxString::Format("line %d", i), i == 0);
        m_log.QueueText(RunKind::Backup, "Photos", "pending", SummaryKind::Count);
        m_log.SetProgress(RunKind::Backup, "Photos", 50);
    });
    worker.join();
    EXPECT_TRUE(window.rec.Calls().empty()) << "a window was touched off the GUI thread";

    gui.RunPending();

    ASSERT_EQ(window.model.lines.size(), 50u);
    EXPECT_EQ(window.model.lines[0], "line 0 [row]");
    for (int i = 1; i < 50; ++i)
        EXPECT_EQ(window.model.lines[i], "line " + std::to_string(i));
    EXPECT_EQ(window.model.queued, (Calls{"pending"}));
    EXPECT_EQ(window.model.range, 50);
    EXPECT_EQ(window.model.value, 50);
    for (std::thread::id id : window.rec.Threads())
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(older.rec.Calls().empty());
    EXPECT_TRUE(lower.rec.Calls().empty());
}

// A run no window follows logs its lines for debugging, with the job's title.
TEST(RunLogHeadless, LinesOfARunWithoutAWindowGoToTheDebugLog)
{
    SandboxHome home;
    DebugLogFile debugLog;
    RunLog log;
    std::thread([&log] { log.AddLine(RunKind::Backup, "Photos", "Copying files", true); }).join();
    const std::string text = debugLog.Text();
    EXPECT_NE(text.find("Photos: Copying files, in AddLine, Line: "), std::string::npos) << text;
}

// A run that starts on a worker opens its window: the job's window is made on the GUI
// thread, follows that run from then on, and goes to the pump's finished windows (which
// start its hide countdown) only once the run's log is saved.
TEST_F(RunLogTest, AWindowOpenedOffTheGuiThreadFollowsItsRunAndFinishesWhenItsLogIsSaved)
{
    struct Case {
        const char* name;
        RunKind kind;
    };
    for (const Case& c : {Case{"backup", RunKind::Backup}, Case{"restore", RunKind::Restore}}) {
        SCOPED_TRACE(c.name);
        const std::size_t before = c.kind == RunKind::Backup ? factory.backups.size() : factory.restores.size();
        std::shared_ptr<::Run> run;
        std::thread([&] {
            run = m_log.Begin(c.kind, "Photos");
            run->Start("Photos: run");
        }).join();
        EXPECT_EQ(c.kind == RunKind::Backup ? factory.backups.size() : factory.restores.size(), before);

        gui.RunPending();

        const auto& made = c.kind == RunKind::Backup ? factory.backups : factory.restores;
        ASSERT_EQ(made.size(), before + 1);
        FakeRunWindow& window = *made.back();
        EXPECT_EQ(window.model.title, "Photos: run");
        std::thread([&] {
            m_log.AddLine(*run, "Saving log.", true);
            m_log.AddLine(*run, "Log Saved.", true);
        }).join();
        gui.RunPending();
        EXPECT_EQ(window.model.lines, (Calls{"Saving log. [row]", "Log Saved. [row]"}));

        InterfaceManager::Get().ServeQueues();
        EXPECT_EQ(Count(window.rec.Calls(), "BeginHideCountdown"), 0u) << "finished before its log was saved";

        std::thread([&] { run->Cue(RunCue::LogSaved); }).join();
        gui.RunPending();
        InterfaceManager::Get().ServeQueues();
        EXPECT_EQ(Count(window.rec.Calls(), "BeginHideCountdown"), 1u);
    }
}

// A started run's window opens with the main window following the run too: the status bar's gauge
// pulses until the run ends, whichever way, and only a backup that succeeded has its job's
// backup list read again, under the title the job has when the run ends. The run ends on
// a worker, which touches no window itself.
TEST_F(RunLogTest, TheStatusBarAndTheBackupListFollowTheRunsEnd)
{
    struct Case {
        const char* name;
        RunKind kind;
        OperationStatus status;
        bool warnings;
        bool refreshed;
    };
    const Case kCases[] = {
        {"backup completed", RunKind::Backup, OperationStatus::Successful, false, true},
        {"backup completed with warnings", RunKind::Backup, OperationStatus::Successful, true, true},
        {"backup failed", RunKind::Backup, OperationStatus::Failed, false, false},
        {"backup canceled", RunKind::Backup, OperationStatus::Canceled, false, false},
        {"restore completed", RunKind::Restore, OperationStatus::Successful, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<::Run> run = m_log.Begin(c.kind, "Photos");
        std::thread([&] { run->Start("Photos: run"); }).join();
        gui.RunPending();
        EXPECT_TRUE(statusBar.pulsing);
        mainWindow.rec.Clear();
        statusBar.rec.Clear();
        {
            std::unique_lock<std::shared_mutex> hold(RunTitle::Lock());
            RunTitle::Rename("Photos", "Pictures");
        }
        std::thread([&] { run->End(c.status, c.warnings); }).join();
        EXPECT_TRUE(statusBar.rec.Calls().empty()) << "the status bar was touched off the GUI thread";
        EXPECT_TRUE(mainWindow.rec.Calls().empty()) << "the main window was touched off the GUI thread";
        gui.RunPending();
        EXPECT_EQ(statusBar.rec.Calls(), (Calls{"SetGaugeValue 0"}));
        EXPECT_EQ(mainWindow.rec.Calls(), c.refreshed ? Calls{"StartBackupListRefresh Pictures"} : Calls{});
        std::unique_lock<std::shared_mutex> hold(RunTitle::Lock());
        RunTitle::Rename("Pictures", "Photos");
    }
}

// A test's record is saved after its run ends, so the job's test list is read again at the
// cue that the log is saved, under the title the job has then; a backup's or restore's cue
// leaves the test list alone. Both come from a worker, which touches no window itself.
TEST_F(RunLogTest, TheTestListFollowsATestsSavedRecord)
{
    struct Case {
        const char* name;
        RunKind kind;
        RunCue cue;
        bool refreshed;
    };
    const Case kCases[] = {
        {"test log saved", RunKind::Test, RunCue::LogSaved, true},
        {"backup log saved", RunKind::Backup, RunCue::LogSaved, false},
        {"restore log saved", RunKind::Restore, RunCue::LogSaved, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<::Run> run = m_log.Begin(c.kind, "Photos");
        RunLogWindows::FollowInMainWindow(run);
        std::thread([&] { run->Start("Photos: run"); }).join();
        std::thread([&] { run->End(OperationStatus::Successful, false); }).join();
        gui.RunPending();
        mainWindow.rec.Clear();
        {
            std::unique_lock<std::shared_mutex> hold(RunTitle::Lock());
            RunTitle::Rename("Photos", "Pictures");
        }
        std::thread([&] { run->Cue(c.cue); }).join();
        EXPECT_TRUE(mainWindow.rec.Calls().empty()) << "the main window was touched off the GUI thread";
        gui.RunPending();
        EXPECT_EQ(mainWindow.rec.Calls(), c.refreshed ? Calls{"StartTestListRefresh Pictures"} : Calls{});
        std::unique_lock<std::shared_mutex> hold(RunTitle::Lock());
        RunTitle::Rename("Pictures", "Photos");
    }
}

// A run that never starts (one refused before its work) opens no window and leaves the
// status bar alone; a run its caller made opens the job's window once it starts when its
// maker asked for it, and none when it did not: adopting a run opens nothing.
TEST_F(RunLogTest, OnlyAStartedRunItsMakerAskedForOpensItsWindow)
{
    const std::shared_ptr<::Run> refused = m_log.Begin(RunKind::Backup, "Photos");
    const auto unasked = std::make_shared<::Run>(RunKind::Backup, "Music");
    m_log.Adopt(unasked, "Music");
    const auto asked = std::make_shared<::Run>(RunKind::Backup, "Photos");
    RunLogWindows::OpenWhenStarted(asked);
    m_log.Adopt(asked, "Photos");
    gui.RunPending();
    EXPECT_TRUE(factory.backups.empty());
    EXPECT_FALSE(statusBar.pulsing);

    std::thread([&] { unasked->Start("Music: Full Backup Creation"); }).join();
    gui.RunPending();
    EXPECT_TRUE(factory.backups.empty());
    EXPECT_FALSE(statusBar.pulsing);

    std::thread([&] { asked->Start("Photos: Full Backup Creation"); }).join();
    gui.RunPending();
    ASSERT_EQ(factory.backups.size(), 1u);
    EXPECT_EQ(factory.backups[0]->model.title, "Photos: Full Backup Creation");
    EXPECT_TRUE(statusBar.pulsing);
}
