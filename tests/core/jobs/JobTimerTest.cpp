#include <gtest/gtest.h>

#include "core/common/Utf8.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTimer.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"

namespace {

class JobTimerTest : public ::testing::Test {
protected:
    JobManager& Jobs() { return JobManager::Get(); }
    std::vector<std::string> Started() const
    {
        std::vector<std::string> started;
        for (const auto& call : m_engine.Calls)
            started.push_back(call.What + " " + call.Title + " at " + Str(call.When));
        return started;
    }
    void Tick()
    {
        Jobs().ServeTimerRestartQueue();
    }
    std::shared_ptr<JobTimer> TimerOf(const wxString& title) { return Jobs().GetJob(title).Timer; }

    SandboxHome m_home;
    ScopedTimeZone m_zone{"Europe/Berlin"};
    FakeClock m_clock{At(2024, 3, 5, 1, 59, 30)};
    ScopedInstance<Clock> m_useClock{m_clock};
    FakeTimerFactory m_timers{m_clock};
    ScopedInstance<TimerBackendFactory> m_useTimers{m_timers};
    FakeSecretProtector m_secrets;
    ScopedInstance<SecretProtector> m_useSecrets{m_secrets};
    ScriptedPrompts m_prompts;
    ScopedInstance<JobPrompts> m_usePrompts{m_prompts};
    RecordingListView m_view;
    ScopedInstance<JobListView> m_useView{m_view};
    RecordingEngine m_engine{m_clock};
    ScopedInstance<EngineServices> m_useEngine{m_engine};
    FreshManagers<JobManager> m_managers;  // after the timer factory: the timers go first
};

TEST_F(JobTimerTest, ArmsForTheNextRunStartsItAndArmsAgain)
{
    Jobs().AddJob(MakeDailyJob("Nightly", At(2024, 3, 1, 2, 0, 0)));
    Tick();
    auto timer = TimerOf("Nightly");
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->GetArmedInterval(), 30000);
    EXPECT_EQ(timer->GetActivityType(), ActivityType::Full);

    ASSERT_TRUE(m_timers.FireNext(At(2024, 3, 6)));
    EXPECT_EQ(Started(), std::vector<std::string>{"full Nightly at 2024-03-05 02:00:00 CET"});
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->GetArmedInterval(), 24LL * 3600 * 1000);
    EXPECT_EQ(timer->GetDueTime(), At(2024, 3, 6, 2));
    EXPECT_EQ(m_view.NextActivities["Nightly"],
              (std::pair<std::string, std::string>{"06/03/2024 - 02:00 AM", "Full Backup"}));
}

TEST_F(JobTimerTest, NoTimerForPastOneTimeRunsOrJobsWithoutAnActiveSchedule)
{
    Job once = MakeDailyJob("Once", At(2024, 3, 1, 10));
    once.BackupSchedules[0].DailyBackupOption = false;
    once.BackupSchedules[0].OneTimeBackupOption = true;
    Job power = MakeDailyJob("Power", At(2024, 3, 1, 2));
    power.RunOnPowerResumed = true;
    power.BackupSchedules[0].Enabled = false;
    Job manual = MakeDailyJob("Manual", At(2024, 3, 1, 2));
    manual.BackupSchedules.clear();
    for (const Job& job : {once, power, manual})
        Jobs().AddJob(job);
    Tick();
    ASSERT_TRUE(TimerOf("Once")) << "a timer-driven job gets its timer";
    EXPECT_FALSE(TimerOf("Once")->IsRunning()) << "a one-time run in the past arms nothing";
    EXPECT_FALSE(TimerOf("Power")) << "events without an active schedule run by their trigger alone";
    EXPECT_FALSE(TimerOf("Manual"));
    EXPECT_FALSE(m_timers.FireNext(At(2030, 1, 1)));
    EXPECT_TRUE(m_engine.Calls.empty());
}

// Trigger events start extra backups; the job's active schedule keeps its timer.
TEST_F(JobTimerTest, AnEventJobWithAnActiveScheduleKeepsItsTimer)
{
    Job job = MakeDailyJob("Device and nightly", At(2024, 3, 1, 2));
    job.RunOnDeviceConnected = true;
    Jobs().AddJob(job);
    Tick();
    ASSERT_TRUE(TimerOf("Device and nightly"));
    EXPECT_TRUE(TimerOf("Device and nightly")->IsRunning());
    ASSERT_TRUE(m_timers.FireNext(At(2024, 3, 6)));
    EXPECT_EQ(Started(), std::vector<std::string>{"full Device and nightly at 2024-03-05 02:00:00 CET"});
}

// The platform timer takes at most 2^31-1 ms; longer waits are bridged, and no
// firing starts the activity before its time.
TEST_F(JobTimerTest, LongDelaysAreBridgedAndNothingStartsEarly)
{
    Job monthly = MakeDailyJob("Yearly", At(2024, 1, 1, 6));
    BackupSchedule& s = monthly.BackupSchedules[0];
    s.DailyBackupOption = false;
    s.OnceFrequency = true;
    s.MonthlyBackupOption = true;
    s.MonthlyRunOnDays = true;
    s.MonthlyListOfMonths = {6};  // July
    s.MonthlyRunDays = {20};
    Jobs().AddJob(monthly);
    Tick();
    auto timer = TimerOf("Yearly");
    ASSERT_TRUE(timer && timer->IsRunning());
    EXPECT_EQ(timer->GetDueTime(), At(2024, 7, 20, 6));
    EXPECT_EQ(timer->GetArmedInterval(), kMaxTimerInterval);

    int firings = 0;
    while (m_timers.FireNext(At(2024, 7, 21))) {
        ++firings;
        if (m_engine.Calls.empty()) {
            EXPECT_TRUE(m_clock.Now().IsEarlierThan(At(2024, 7, 20, 6)));
        }
    }
    EXPECT_EQ(firings, 6) << "five bridges of 24.8 days, then the run";
    EXPECT_EQ(Started(), std::vector<std::string>{"full Yearly at 2024-07-20 06:00:00 CEST"});
    EXPECT_EQ(timer->GetDueTime(), At(2025, 7, 20, 6)) << "next year's run";

    // A firing before the due time (the clock was set back) only arms the rest.
    m_clock.Set(At(2025, 7, 20, 5, 0, 0));
    m_engine.Calls.clear();
    timer->Notify();
    EXPECT_TRUE(m_engine.Calls.empty());
    EXPECT_EQ(timer->GetArmedInterval(), 3600 * 1000);
}

TEST_F(JobTimerTest, LateFiringAfterSleepStartsOnceAndPlansFromNow)
{
    Jobs().AddJob(MakeDailyJob("Nightly", At(2024, 3, 1, 2, 0, 0)));
    Tick();
    auto timer = TimerOf("Nightly");
    // The machine slept through two runs; the elapsed-time timer fires late.
    m_clock.Set(At(2024, 3, 7, 8, 0, 0));
    timer->Notify();
    EXPECT_EQ(Started(), std::vector<std::string>{"full Nightly at 2024-03-07 08:00:00 CET"});
    EXPECT_EQ(timer->GetDueTime(), At(2024, 3, 8, 2));
}

TEST_F(JobTimerTest, TimerFollowsRenamesAndStopsForManualOrDeletedJobs)
{
    Jobs().AddJob(MakeDailyJob("Old title", At(2024, 3, 1, 2, 0, 0)));
    Tick();
    auto timer = TimerOf("Old title");

    // Renamed: the listed job is replaced by one with the new title and the same timer.
    Job renamed = Jobs().GetJob("Old title");
    Jobs().EraseJob("Old title");
    renamed.Title = "New title";
    Jobs().AddJob(renamed);
    Tick();
    EXPECT_EQ(TimerOf("New title"), timer);
    ASSERT_TRUE(m_timers.FireNext(At(2024, 3, 6)));
    EXPECT_EQ(Started(), std::vector<std::string>{"full New title at 2024-03-05 02:00:00 CET"});

    // Made manual while armed: the next firing starts nothing and leaves the timer stopped.
    Job manual = Jobs().GetJob("New title");
    Jobs().EraseJob("New title");
    manual.BackupSchedules[0].Enabled = false;
    Jobs().AddToJobsList(manual);
    ASSERT_TRUE(m_timers.FireNext(At(2024, 3, 7)));
    EXPECT_EQ(m_engine.Calls.size(), 1u);
    EXPECT_FALSE(timer->IsRunning());

    // Deleted: the default job found is manual.
    Jobs().EraseJob("New title");
    timer->Arm(ActivityType::Full, At(2024, 3, 6, 3));
    ASSERT_TRUE(m_timers.FireNext(At(2024, 3, 7)));
    EXPECT_EQ(m_engine.Calls.size(), 1u);
    EXPECT_FALSE(timer->IsRunning());
}

// Editing any job restarts every timer; one arriving in the very second a run started
// must not start that run again.
TEST_F(JobTimerTest, ARestartInTheSecondOfARunDoesNotStartItAgain)
{
    Jobs().AddJob(MakeDailyJob("Nightly", At(2024, 3, 1, 2, 0, 0)));
    Tick();
    ASSERT_TRUE(m_timers.FireNext(At(2024, 3, 6)));
    ASSERT_EQ(Started().size(), 1u);
    for (const char* title : {"Edited", "Edited again"}) {
        Jobs().AddJob(MakeDailyJob(title, At(2024, 3, 1, 5, 0, 0)));
        Tick();
        EXPECT_EQ(TimerOf("Nightly")->GetDueTime(), At(2024, 3, 6, 2)) << title;
    }
    while (m_timers.FireNext(At(2024, 3, 5, 4)))
        ;
    EXPECT_EQ(Started(), std::vector<std::string>{"full Nightly at 2024-03-05 02:00:00 CET"});
}

TEST_F(JobTimerTest, EachQueuedRequestRestartsEveryTimerOnItsOwnTick)
{
    for (const char* title : {"A", "B", "C"})
        Jobs().AddJob(MakeDailyJob(title, At(2024, 3, 1, 2, 0, 0)));
    EXPECT_EQ(Jobs().m_TimerRestartQueue.Size(), 3u);
    for (int tick = 1; tick <= 3; ++tick) {
        const size_t before = m_timers.Starts().size();
        Tick();
        EXPECT_EQ(m_timers.Starts().size() - before, 3u) << "tick " << tick;
    }
    const size_t before = m_timers.Starts().size();
    Tick();
    EXPECT_EQ(m_timers.Starts().size(), before) << "no request left";
}

// Start-up without windows: a folder of job files is loaded, the pump arms the
// timers, and the clock runs forward over two days of schedules.
TEST_F(JobTimerTest, LoadedJobsRunTheirDueActivitiesInOrder)
{
    const fs::path folder = m_home.Home() / "jobs";
    fs::create_directories(folder / "sub");
    auto save = [&](const Job& job, const fs::path& file) {
        ASSERT_TRUE(SettingsFileParser::SaveJobToFile(job, FromFsPath(file)));
    };
    save(MakeDailyJob("Nightly full", At(2024, 3, 1, 2, 0, 0), 0), folder / "a.harbelljob");
    save(MakeDailyJob("Mirror at three", At(2024, 3, 1, 3, 0, 0), 3), folder / "sub" / "b.harbelljob");
    Job hourly = MakeDailyJob("Every 6 hours", At(2024, 3, 4, 22, 30, 0), 2);
    hourly.BackupSchedules[0].OnceFrequency = false;
    hourly.BackupSchedules[0].RepeatedFrequency = true;
    hourly.BackupSchedules[0].IntervalTime = {6, 0, 0};
    save(hourly, folder / ".hidden");
    Job tested = MakeDailyJob("Tested", At(2024, 3, 1, 1, 0, 0));
    tested.BackupSchedules.clear();
    TestSchedule test;
    test.Title = "Every other day";
    test.Enabled = true;
    test.DailyBackupOption = true;
    test.OnceFrequency = true;
    test.DailyRepeatDays = 2;
    test.StartDateTime = At(2024, 3, 2, 12, 0, 0);
    tested.AddTestSchedule(test);
    save(tested, folder / "c.txt");
    Job power = MakeDailyJob("On resume", At(2024, 3, 1, 2, 15, 0));
    power.RunOnPowerResumed = true;
    save(power, folder / "d.harbelljob");
    WriteFile(folder / "damaged.harbelljob", "<Job><Basics><Title option=");
    save(MakeDailyJob("Nightly full", At(2024, 3, 1, 4, 0, 0)), folder / "z-duplicate.harbelljob");

    Jobs().LoadJobFiles(FromFsPath(folder));
    EXPECT_EQ(Jobs().GetJobCount(), 5u);
    while (!Jobs().m_TimerRestartQueue.Empty())
        Tick();
    while (m_timers.FireNext(At(2024, 3, 7, 0, 0, 0))) {
    }
    EXPECT_EQ(Started(), (std::vector<std::string>{
                             "full Nightly full at 2024-03-05 02:00:00 CET",
                             "full On resume at 2024-03-05 02:15:00 CET",
                             "mirror Mirror at three at 2024-03-05 03:00:00 CET",
                             "incremental Every 6 hours at 2024-03-05 04:30:00 CET",
                             "incremental Every 6 hours at 2024-03-05 10:30:00 CET",
                             "incremental Every 6 hours at 2024-03-05 16:30:00 CET",
                             "incremental Every 6 hours at 2024-03-05 22:30:00 CET",
                             "full Nightly full at 2024-03-06 02:00:00 CET",
                             "full On resume at 2024-03-06 02:15:00 CET",
                             "mirror Mirror at three at 2024-03-06 03:00:00 CET",
                             "incremental Every 6 hours at 2024-03-06 04:30:00 CET",
                             "incremental Every 6 hours at 2024-03-06 10:30:00 CET",
                             "test Tested at 2024-03-06 12:00:00 CET",
                             "incremental Every 6 hours at 2024-03-06 16:30:00 CET",
                             "incremental Every 6 hours at 2024-03-06 22:30:00 CET",
                         }));
    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"Every 6 hours", "Nightly full", "Tested", "On resume",
                                                            "Mirror at three"}));
}

}  // namespace
