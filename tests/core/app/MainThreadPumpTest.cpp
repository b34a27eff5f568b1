// The main-thread pump: the order of its steps, one element per queue per tick, no
// nested pass while a modal window of a pass is open, coalesced timer restarts, nothing after
// the window is gone, and the pending shadow-copy deletions.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/MainThreadPump.h"
#include "core/backup/UpdateInfo.h"
#include "core/foundation/Logger.h"
#include "tests/core/app/AppTestSupport.h"

namespace {

// Records every action of the pump, window and engines alike, in one list.
class RecordingActions final : public PumpWindow, public PumpEngines {
public:
    void ShowPowerActionDialog(PowerAction action) override
    {
        static const char* const kNames[] = {"log off", "shut down", "suspend"};
        Record(std::string("power ") + kNames[static_cast<int>(action)]);
    }
    void ShowUpdatesDialog(const UpdateInfo& update) override { Record("update " + std::to_string(update.m_Build)); }
    void ViewSnapshots(const wxString& path) override { Record("snapshots " + path.utf8_string()); }
    void ServeInterfaceQueues() override { ++interfaceServes; }
    void ShowAvailableBackups(const wxString& path) override { Record("show backups " + path.utf8_string()); }
    void CreateJobFromPath(const wxString& path) override { Record("create job " + path.utf8_string()); }
    bool HasTestStartRequests() override { return testRequests > 0; }
    void RunQueuedTests() override
    {
        --testRequests;
        Record("run tests");
    }
    void RushJob(const wxString& title) override { Record("rush " + title.utf8_string()); }
    void ImportJobs(const ImportRequest& request) override { Record("import " + request.Path.utf8_string()); }
    void RestartTimers() override { Record("restart timers"); }
    void ServeCloudUploads() override { ++cloudServes; }
    bool DeleteShadowCopy(const wxString& id) override
    {
        Record("delete shadow copy " + id.utf8_string());
        return deletions.empty() ? true : TakeFirst(deletions);
    }

    void Record(const std::string& action)
    {
        log.push_back(action);
        if (onAction)
            onAction(action);
    }
    static bool TakeFirst(std::vector<bool>& results)
    {
        const bool result = results.front();
        results.erase(results.begin());
        return result;
    }

    std::vector<std::string> log;
    int interfaceServes = 0;
    int cloudServes = 0;
    int testRequests = 0;
    std::vector<bool> deletions;  // results of the next DeleteShadowCopy calls (true when none left)
    std::function<void(const std::string&)> onAction;
};

UpdateInfo Update(int build)
{
    UpdateInfo update;
    update.m_Build = build;
    return update;
}

class MainThreadPumpTest : public ::testing::Test {
protected:
    MainThreadPumpTest() : m_pump(&m_actions, &m_actions) { Logger::Get().ClearNotifications(); }
    ~MainThreadPumpTest() override { Logger::Get().ClearNotifications(); }

    // Two elements in every queue the pump takes from.
    void FillEveryQueueTwice()
    {
        BackupRequestQueues& requests = BackupRequestQueues::Get();
        BackupEngine& backups = BackupEngine::Get();
        JobManager& jobs = JobManager::Get();
        for (const char* n : {"1", "2"}) {
            requests.Push(PowerRequest::Shutdown);
            requests.Push(PowerRequest::Suspend);
            requests.Push(PowerRequest::Logoff);
            backups.m_UpdateQueue.Push(Update(std::stoi(n)));
            SnapshotEngine::Get().m_ViewSnapshotsQueue.Push(wxString("/s") + n);
            backups.m_ShowBackupsQueue.Push(wxString("/b") + n);
            backups.m_CreateJobQueue.Push(wxString("/c") + n);
            requests.m_RushJobQueue.Push(wxString("Job ") + n);
            jobs.m_ImportQueue.Push({wxString("/i") + n, nullptr});
            jobs.m_TimerRestartQueue.Push(true);
        }
        m_actions.testRequests = 2;
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(m_actions.log);
        return log;
    }

    QueuesCleared m_queues;
    RecordingActions m_actions;
    MainThreadPump m_pump;
};

TEST_F(MainThreadPumpTest, OneElementOfEachQueuePerTickInTheFixedOrder)
{
    FillEveryQueueTwice();
    m_pump.Tick();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"power shut down", "power suspend", "power log off", "update 1",
                                                   "snapshots /s1", "show backups /b1", "create job /c1", "run tests",
                                                   "rush Job 1", "import /i1", "restart timers"}));
    EXPECT_EQ(m_actions.interfaceServes, 1);
    // Both timer-restart requests were served by that one pass.
    EXPECT_TRUE(JobManager::Get().m_TimerRestartQueue.Empty());

    m_pump.Tick();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"power shut down", "power suspend", "power log off", "update 2",
                                                   "snapshots /s2", "show backups /b2", "create job /c2", "run tests",
                                                   "rush Job 2", "import /i2"}));
    m_pump.Tick();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(m_actions.interfaceServes, 3);
    EXPECT_EQ(m_pump.GetUptimeTicks(), 3u);
}

TEST_F(MainThreadPumpTest, AModalWindowReenteringThePumpTakesNothingUntilItCloses)
{
    FillEveryQueueTwice();
    BackupEngine::Get().m_UpdateQueue.Push(Update(3));
    // The shut-down countdown is open while the next ticks come (its modal loop) and while
    // the shadow-copy timer fires: none of them opens a second countdown or anything else.
    BackupEngine::Get().m_ShadowCopyDeleteQueue.Push("{copy}");
    int nested = 0;
    m_actions.onAction = [&](const std::string& action) {
        if (action == "power shut down" && nested == 0) {
            nested = 2;
            m_pump.Tick();
            m_pump.Tick();
            m_pump.CheckPendingShadowCopies();
        }
    };
    m_pump.Tick();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"power shut down", "power suspend", "power log off", "update 1",
                                                   "snapshots /s1", "show backups /b1", "create job /c1", "run tests",
                                                   "rush Job 1", "import /i1", "restart timers"}));
    EXPECT_EQ(m_actions.interfaceServes, 1);
    EXPECT_EQ(m_pump.GetUptimeTicks(), 3u);  // the nested ticks still count as time
    // Once the window closed, the next tick takes the second elements.
    m_pump.Tick();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"power shut down", "power suspend", "power log off", "update 2",
                                                   "snapshots /s2", "show backups /b2", "create job /c2", "run tests",
                                                   "rush Job 2", "import /i2"}));
    m_pump.CheckPendingShadowCopies();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"delete shadow copy {copy}"});
    EXPECT_EQ(BackupEngine::Get().m_UpdateQueue.Size(), 1u);  // the third offer waits for the next tick
}

TEST_F(MainThreadPumpTest, TimerRestartsAreCoalescedIntoOnePass)
{
    for (int i = 0; i < 1000; ++i)
        JobManager::Get().m_TimerRestartQueue.Push(true);
    m_pump.Tick();
    m_pump.Tick();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"restart timers"});
    // A request made during the pass gets a pass of its own on the next tick.
    m_actions.onAction = [](const std::string& action) {
        if (action == "restart timers")
            JobManager::Get().m_TimerRestartQueue.Push(true);
    };
    JobManager::Get().m_TimerRestartQueue.Push(true);
    m_pump.Tick();
    m_actions.onAction = nullptr;
    m_pump.Tick();
    m_pump.Tick();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"restart timers", "restart timers"}));
}

TEST_F(MainThreadPumpTest, NothingReachesTheWindowOnceItIsGone)
{
    FillEveryQueueTwice();
    // The window goes while its update window is open (the program is being closed).
    m_actions.onAction = [&](const std::string& action) {
        if (action == "update 1")
            m_pump.DetachWindow();
    };
    m_pump.Tick();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"power shut down", "power suspend", "power log off", "update 1"}));
    m_pump.Tick();
    m_pump.CheckPendingShadowCopies();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(m_pump.GetUptimeTicks(), 1u);

    // Without a window yet, the window's queues are drained without a window; the rest runs.
    MainThreadPump early(nullptr, &m_actions);
    early.Tick();
    // The detaching tick stopped before the engines' queues: their first elements wait.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"snapshots /s1", "show backups /b1", "create job /c1", "run tests",
                                                   "rush Job 1", "import /i1", "restart timers"}));
    EXPECT_TRUE(BackupEngine::Get().m_UpdateQueue.Empty());
}

TEST_F(MainThreadPumpTest, ShadowCopyDeletionIsRetriedThenGivenUpWithAWarning)
{
    LockedQueue<wxString>& pending = BackupEngine::Get().m_ShadowCopyDeleteQueue;
    pending.Push("{A}");
    pending.Push("{B}");
    // {A} fails twice and then works; {B} fails every time.
    m_actions.deletions = {false, false, false, false, true, false};
    for (int tick = 0; tick < 8; ++tick)
        m_pump.CheckPendingShadowCopies();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"delete shadow copy {A}", "delete shadow copy {B}",
                                                   "delete shadow copy {A}", "delete shadow copy {B}",
                                                   "delete shadow copy {A}", "delete shadow copy {B}"}));
    EXPECT_TRUE(pending.Empty());
    const auto notifications = Logger::Get().GetNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications.front().Kind, NotificationType::Warning);
    EXPECT_NE(notifications.front().Message.Find("{B}"), wxNOT_FOUND);
}

}  // namespace

// Five seconds a tick, written as hours, minutes and seconds; the hours run past two digits.
TEST(MainThreadPumpUptime, TheExitUsageTextCountsFiveSecondsATick)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "Harbell Uptime: 00:00:00"},
        {1, "Harbell Uptime: 00:00:05"},
        {745, "Harbell Uptime: 01:02:05"},
        {72000, "Harbell Uptime: 100:00:00"},
    };
    for (const auto& [ticks, text] : cases)
        EXPECT_EQ(MainThreadPump::UptimeUsageText(ticks), text) << ticks;
}
