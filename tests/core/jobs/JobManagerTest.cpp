#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/jobs/AddJobWizardModel.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/JobManager.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"

namespace {

class JobManagerTest : public ::testing::Test {
protected:
    // The engine holds the request queues it was made with: they are cleared, not replaced.
    JobManagerTest() { BackupRequestQueues::Get().Clear(); }
    ~JobManagerTest() override { BackupRequestQueues::Get().Clear(); }

    JobManager& Jobs() { return JobManager::Get(); }

    SandboxHome m_home;
    FakeClock m_clock{At(2024, 3, 5, 12, 0, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
    FakeSecretProtector m_secrets;
    ScopedInstance<SecretProtector> m_useSecrets{m_secrets};
    ScriptedPrompts m_prompts;
    ScopedInstance<JobPrompts> m_usePrompts{m_prompts};
    RecordingListView m_view;
    ScopedInstance<JobListView> m_useView{m_view};
    RecordingEngine m_engine{m_clock};
    ScopedInstance<EngineServices> m_useEngine{m_engine};
    FreshManagers<JobManager> m_managers;
};

Job Daily(const wxString& title, int type = 0)
{
    return MakeDailyJob(title, At(2024, 3, 1, 2, 0, 0), type);
}

TEST_F(JobManagerTest, TitlesAreKeysComparedExactly)
{
    EXPECT_TRUE(Jobs().AddJob(Daily("Photos")));
    EXPECT_TRUE(Jobs().AddJob(Daily("photos")));
    Job again = Daily("Photos");
    again.Description = "changed";
    EXPECT_FALSE(Jobs().AddJob(again));
    EXPECT_EQ(Jobs().GetJob("Photos").Description, "daily");
    EXPECT_EQ(m_view.Rows, (std::vector<std::string>{"Photos", "photos"}));
    EXPECT_EQ(Jobs().m_TimerRestartQueue.Size(), 2u);
    EXPECT_EQ(m_view.Hints, 2);

    const Job none = Jobs().GetJob("PHOTOS");
    EXPECT_TRUE(none.Title.empty());
    EXPECT_FALSE(none.IsValid());
    EXPECT_TRUE(none.IsManual());
}

TEST_F(JobManagerTest, StatusAndChangesReachTheListedJobAndTheCopy)
{
    Jobs().AddJob(Daily("Photos"));
    Job copy = Jobs().GetJob("Photos");
    Job stranger = Daily("Stranger");

    Jobs().SetJobStatus(stranger, JobStatus::Running);
    EXPECT_EQ(stranger.Status, JobStatus::Scheduled);
    Jobs().SetJobStatus(copy, JobStatus::Running);
    EXPECT_EQ(copy.Status, JobStatus::Running);
    EXPECT_EQ(Jobs().GetJob("Photos").Status, JobStatus::Running);
    ASSERT_EQ(m_view.Statuses.size(), 1u);
    EXPECT_EQ(m_view.Statuses[0], std::make_pair(std::string("Photos"), JobStatus::Running));

    Jobs().AddRecentLog(copy, "Full Backup Creation", "2024-03-05-12:00:00");
    Jobs().SetBackupNote(copy, {"05/03/2024 - 12:00 PM", At(2024, 3, 5), "/b.zip", "note"});
    Jobs().SetBackupEntry(copy, At(2024, 3, 5), "/b.zip", "Full", 3, "Local", {true});
    Jobs().AddRecentLog(stranger, "Full Backup Creation", "2024-03-05-12:00:00");
    EXPECT_TRUE(stranger.FailedBackups.empty()) << "an unlisted title changes nothing, the copy included";
    for (const Job& job : {copy, Jobs().GetJob("Photos")}) {
        EXPECT_EQ(job.FailedBackups.size(), 1u);
        EXPECT_EQ(job.BackupNotes.size(), 1u);
        ASSERT_EQ(job.Backups.size(), 1u);
        EXPECT_TRUE(job.Backups.begin()->second.UploadedToDropbox);
    }
}

// A run gives back the status the job had when it began; when that run was the one-time
// schedule's, the job now waits for the user (or its events) and shows so.
TEST_F(JobManagerTest, TheRunOfAOneTimeScheduleLeavesTheJobNoLongerScheduled)
{
    Job once = MakeDailyJob("Once", At(2024, 3, 5, 12, 30, 0));
    once.BackupSchedules[0].DailyBackupOption = false;
    once.BackupSchedules[0].OneTimeBackupOption = true;
    once.Status = once.GetLoadedStatus();
    ASSERT_EQ(once.Status, JobStatus::Scheduled);
    Job evented = once;
    evented.Title = "Once and on start";
    evented.RunOnSystemStartup = true;
    ASSERT_TRUE(Jobs().AddJob(once));
    ASSERT_TRUE(Jobs().AddJob(evented));
    Jobs().SetJobStatus(once, JobStatus::Running);
    Jobs().SetJobStatus(evented, JobStatus::Running);

    m_clock.Set(At(2024, 3, 5, 12, 31, 0));  // the run has begun and ends
    Jobs().SetJobStatus(once, JobStatus::Scheduled);
    Jobs().SetJobStatus(evented, JobStatus::Scheduled);
    EXPECT_EQ(once.Status, JobStatus::Manual);
    EXPECT_EQ(Jobs().GetJob("Once").Status, JobStatus::Manual);
    EXPECT_EQ(Jobs().GetJob("Once and on start").Status, JobStatus::EventBased);
    EXPECT_EQ(m_view.Statuses.back(), std::make_pair(std::string("Once and on start"), JobStatus::EventBased));
}

TEST_F(JobManagerTest, DeletingBackupsAndTestRecords)
{
    const fs::path dest = m_home.Home() / "dest";
    WriteTree(dest, {{"a.zip", "a"}, {"b.zip", "b"}, {"logs/t1.log", "1"}});
    Jobs().AddJob(Daily("Photos"));
    Job copy = Jobs().GetJob("Photos");
    Jobs().SetBackupEntry(copy, At(2024, 3, 1), FromFsPath(dest / "a.zip"), "Full", 1, "Local", {});
    Jobs().SetBackupEntry(copy, At(2024, 3, 2), FromFsPath(dest / "b.zip"), "Full", 1, "Local", {});
    Job stale = Jobs().GetJob("Photos");
    stale.Backups.clear();
    Jobs().DeleteBackup(stale, FromFsPath(dest / "a.zip"));
    EXPECT_FALSE(fs::exists(dest / "a.zip")) << "the listed job's entry decides, even for a stale copy";
    EXPECT_EQ(Jobs().GetJob("Photos").Backups.size(), 1u);
    Jobs().DeleteAllBackups(copy);
    EXPECT_FALSE(fs::exists(dest / "b.zip"));
    EXPECT_TRUE(Jobs().GetJob("Photos").Backups.empty());
    EXPECT_TRUE(copy.Backups.empty());

    BackupTestRecord one{At(2024, 3, 3), "Scheduled", "00:00:01", "OK", FromFsPath(dest / "logs/t1.log"), "/b/1.zip"};
    BackupTestRecord two{At(2024, 3, 4), "Scheduled", "00:00:01", "OK", FromFsPath(dest / "logs/missing.log"), "/b/2.zip"};
    Jobs().SetBackupTestRecord("Photos", one);
    Jobs().SetBackupTestRecord("Photos", two);
    copy = Jobs().GetJob("Photos");
    Jobs().DeleteBackupTest(copy, FromFsPath(dest / "logs/missing.log"));
    EXPECT_EQ(copy.BackupTests.size(), 1u);
    EXPECT_EQ(Jobs().GetJob("Photos").BackupTests.size(), 1u);
    ASSERT_EQ(m_engine.Calls.size(), 1u);
    EXPECT_EQ(m_engine.Calls[0].What, "delete test record /b/2.zip");

    Jobs().DeleteBackupTestFiles(copy);
    EXPECT_TRUE(Jobs().GetJob("Photos").BackupTests.empty());
    EXPECT_FALSE(fs::exists(dest / "logs/t1.log"));
    EXPECT_EQ(copy.BackupTests.size(), 1u) << "the caller's copy is left alone";
}

TEST_F(JobManagerTest, ReplaceJobMovesItLastAndRewritesItsFile)
{
    Jobs().AddJob(Daily("A"));
    Jobs().AddJob(Daily("B"));
    Job unknown = Daily("Z");
    Jobs().ReplaceJob(unknown, "/elsewhere");
    EXPECT_TRUE(unknown.BackupLocation.empty());
    EXPECT_FALSE(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath("Z"))));

    Job a = Jobs().GetJob("A");
    ASSERT_TRUE(SettingsFileParser::SaveJob(a));
    Jobs().ReplaceJob(a, "/mnt/kept");
    EXPECT_EQ(a.BackupLocation, "/mnt/kept");
    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"B", "A"}));
    const std::string file = ReadFile(ToFsPath(SettingsFileParser::GetJobFilePath("A")));
    EXPECT_NE(file.find("<BackupLocation option=\"/mnt/kept/\"/>"), std::string::npos);
    EXPECT_EQ(m_view.Rows.size(), 2u) << "no new row";
    EXPECT_EQ(Jobs().m_TimerRestartQueue.Size(), 2u) << "no timer request";

    Jobs().DeleteJobFile(a);
    EXPECT_FALSE(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath("A"))));
    EXPECT_TRUE(Jobs().HasJob("A")) << "the list is not touched";
}

TEST_F(JobManagerTest, RushStartsTheNextActivity)
{
    struct Case {
        Job job;
        std::vector<std::string> started;
    };
    Job manual = Daily("Manual");
    manual.BackupSchedules.clear();
    Job test = Daily("Test");
    test.BackupSchedules.clear();
    TestSchedule check;
    check.Enabled = true;
    check.DailyBackupOption = true;
    check.OnceFrequency = true;
    check.StartDateTime = At(2024, 3, 1, 5);
    test.AddTestSchedule(check);
    const Case cases[] = {
        {manual, {}}, {Daily("Full", 0), {"full"}}, {Daily("Diff", 1), {"differential"}},
        {Daily("Inc", 2), {"incremental"}}, {Daily("Mirror", 3), {"mirror"}}, {test, {"test"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job.Title.utf8_string());
        m_engine.Calls.clear();
        Jobs().RushJob(c.job);
        std::vector<std::string> started;
        for (const auto& call : m_engine.Calls) {
            started.push_back(call.What);
            if (call.What != "test") {
                EXPECT_EQ(call.Run, "fresh backup run of " + c.job.Title.utf8_string());
            }
        }
        EXPECT_EQ(started, c.started);
    }

    // Rush actions of a finished backup reach the pump, one title per tick.
    m_engine.Calls.clear();
    Jobs().AddJob(Daily("Queued", 2));
    BackupRequestQueues::Get().m_RushJobQueue.Push("Queued");
    BackupRequestQueues::Get().m_RushJobQueue.Push("Nobody");
    Jobs().ServeRushJobQueue();
    Jobs().ServeRushJobQueue();
    Jobs().ServeRushJobQueue();
    ASSERT_EQ(m_engine.Calls.size(), 1u);
    EXPECT_EQ(m_engine.Calls[0].What, "incremental");
    EXPECT_EQ(m_engine.Calls[0].Title, "Queued");
}

TEST_F(JobManagerTest, SourceInfo)
{
    const fs::path src = m_home.Home() / "src";
    WriteTree(src, {{"tree/a", "12345"}, {"tree/sub/b", "678"}, {"file", "ab"}});
    Job single = Daily("Single");
    single.AddSource(SourceKind::Folder, FromFsPath(src / "tree"));
    Job two = Daily("Two files");
    two.AddSource(SourceKind::File, FromFsPath(src / "file"));
    two.AddSource(SourceKind::File, FromFsPath(src / "gone"));
    Job none = Daily("None");
    none.SourceSize = 77;
    for (const Job& job : {single, two, none})
        Jobs().AddJob(job);

    Jobs().LoadJobInfoTask();
    EXPECT_EQ(Jobs().GetJob("Single").SourceSize, 8);
    EXPECT_EQ(Jobs().GetJob("Single").SourceFileCount, 2);
    EXPECT_EQ(Jobs().GetJob("Two files").SourceSize, 2);
    EXPECT_EQ(Jobs().GetJob("Two files").SourceFileCount, 2) << "a missing file still counts";
    EXPECT_EQ(Jobs().GetJob("None").SourceSize, 77) << "no sources: nothing stored";
    // The summary is told of every job whose figures changed, and of no other.
    EXPECT_EQ(m_view.SourceInfos, (std::vector<std::string>{"Single", "Two files"}));

    // Sources that grew after the first count give new figures, shown again.
    WriteTree(src, {{"tree/sub/c", "9999"}});
    Jobs().ComputeJobSourceInfo("Single");
    EXPECT_EQ(Jobs().GetJob("Single").SourceSize, 12);
    EXPECT_EQ(Jobs().GetJob("Single").SourceFileCount, 3);
    EXPECT_EQ(m_view.SourceInfos.back(), "Single");

    m_view.SourceInfos.clear();
    fs::remove_all(src / "tree");
    Jobs().ComputeJobSourceInfo("Single");
    EXPECT_EQ(Jobs().GetJob("Single").SourceSize, 12) << "a vanished single folder keeps the figures";
    Jobs().ComputeJobSourceInfo("Not listed");
    EXPECT_TRUE(m_view.SourceInfos.empty()) << "nothing new to show";
}

// What the add-job wizard's openers store: the job with the status its schedules and
// events give, as it would have after the next start.
TEST_F(JobManagerTest, AWizardJobIsStoredWithTheStatusItsSchedulesGive)
{
    struct Case {
        const char* title;
        bool schedule;
        bool onStartup;
        JobStatus status;
    };
    const Case cases[] = {
        {"Daily", true, false, JobStatus::Scheduled},
        {"Dokumente", false, false, JobStatus::Manual},
        {"At start-up", false, true, JobStatus::EventBased},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Job job;
        if (c.schedule)
            AddJobWizardModel::AddDefaultSchedule(job, At(2024, 3, 5));
        job.RunOnSystemStartup = c.onStartup;
        AddJobWizardModel::LeaveBasics(job, c.title, "", 3);
        job.AddSource(SourceKind::Folder, FromFsPath(m_home.Home() / "docs") + "/");
        ASSERT_EQ(job.Status, JobStatus::Scheduled) << "a wizard's job starts scheduled";
        AddJobWizardModel::TakeJob(job, WizardEnd::Finished);
        EXPECT_EQ(Jobs().GetJob(c.title).Status, c.status);
    }
}

TEST_F(JobManagerTest, JobInfoLoadersRunOnASmallBoundedPool)
{
    const fs::path src = m_home.Home() / "src";
    std::vector<Job> jobs;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "job" + std::to_string(i);
        WriteTree(src / name, {{"a", std::string(static_cast<size_t>(i + 1), 'x')}, {"sub/b", "yz"}});
        Job job = Daily(wxString::FromUTF8(name));
        job.AddSource(SourceKind::Folder, FromFsPath(src / name));
        Jobs().AddJob(job);
        jobs.push_back(job);
    }
    for (const Job& job : jobs)
        Jobs().LoadJobInfo(job);
    JobManager::WaitForJobInfoLoaders();
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const Job loaded = Jobs().GetJob(wxString::Format("job%d", i));
        EXPECT_EQ(loaded.SourceSize, i + 3);
        EXPECT_EQ(loaded.SourceFileCount, 2);
    }
    EXPECT_GE(JobManager::GetJobInfoLoaderPeak(), 1);
    EXPECT_LE(JobManager::GetJobInfoLoaderPeak(), 2);
}

// A manager that ends (a test's own) waits for the loaders measuring its jobs and drops
// the requests still waiting, so no loader reads it afterwards.
TEST_F(JobManagerTest, AManagerEndsOnlyOnceNoLoaderWorksForIt)
{
    const fs::path tree = m_home.Home() / "src" / "many";
    for (int i = 0; i < 3000; ++i)
        WriteFile(tree / std::to_string(i / 100) / std::to_string(i), "x");
    const auto measuring = [] {
        int count = 0;
        for (const wxString& activity : BackgroundOperation::Get().GetActivities())
            count += activity.Contains("many-") ? 1 : 0;
        return count;
    };
    auto manager = std::make_unique<JobManager>();
    for (int i = 0; i < 4; ++i) {
        Job job = Daily(wxString::Format("many-%d", i));
        job.AddSource(SourceKind::Folder, FromFsPath(tree));
        ASSERT_TRUE(manager->AddJob(job));
        manager->LoadJobInfo(job);
    }
    manager.reset();
    EXPECT_EQ(measuring(), 0) << "a loader still measures for the manager that ended";
    JobManager::WaitForJobInfoLoaders();
    EXPECT_EQ(measuring(), 0);
}

TEST_F(JobManagerTest, EditInvalidJobTakesTheOldTitleOutOfTheList)
{
    Jobs().AddJob(Daily("Old"));
    Job job = Jobs().GetJob("Old");
    EXPECT_FALSE(Jobs().EditInvalidJob(job)) << "editor cancelled";
    EXPECT_TRUE(Jobs().HasJob("Old"));
    m_prompts.Editor = [](Job& edited) {
        edited.Title = "New";
        edited.TemporaryBackupLocation = "/once";
        return true;
    };
    EXPECT_TRUE(Jobs().EditInvalidJob(job));
    EXPECT_EQ(job.Title, "New");
    EXPECT_EQ(job.BackupLocation, "/once/") << "assigned with Job::operator=";
    EXPECT_FALSE(Jobs().HasJob("Old"));

    Jobs().ResetAccountSetupPage(2);
    EXPECT_EQ(m_prompts.ResetProviders, std::vector<int>{2});
}

// Workers hand changes to listed jobs while the GUI thread reads and adds jobs.
TEST_F(JobManagerTest, ConcurrentChangesAreNotLost)
{
    for (int i = 0; i < 4; ++i)
        Jobs().AddJob(Daily(wxString::Format("Job %d", i)));
    constexpr int kPerThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([this, t] {
            Job copy = Jobs().GetJob(wxString::Format("Job %d", t % 2));
            for (int i = 0; i < kPerThread; ++i) {
                Jobs().AddRecentLog(copy, "Full Backup Creation", wxString::Format("%d-%d", t, i));
                Jobs().SetJobStatus(copy, i % 2 ? JobStatus::Running : JobStatus::Scheduled);
            }
        });
    }
    for (int i = 0; i < 100; ++i) {
        Jobs().AddJob(Daily(wxString::Format("Late %d", i)));
        EXPECT_FALSE(Jobs().GetJob("Job 0").Title.empty());
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(Jobs().GetJob("Job 0").FailedBackups.size(), 2u * kPerThread);
    EXPECT_EQ(Jobs().GetJob("Job 1").FailedBackups.size(), 2u * kPerThread);
    EXPECT_EQ(Jobs().GetJobCount(), 104u);
}

}  // namespace
