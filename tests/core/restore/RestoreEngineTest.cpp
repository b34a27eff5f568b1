#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "core/common/Paths.h"
#include "core/foundation/QueuedGuiDispatcher.h"
#include "core/foundation/RecentLogs.h"
#include "tests/core/foundation/FoundationFakes.h"
#include "tests/core/restore/RestoreTestSupport.h"

namespace {

// Holds every restore at its destination chooser until the test opens the gate; then
// answers `answer` (by default "cancelled").
class GatePrompts final : public RestorePrompts {
public:
    explicit GatePrompts(std::optional<wxString> answer = std::nullopt) : m_answer(std::move(answer)) {}
    std::optional<wxString> ChooseRestoreDestination(const Job&) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_open; });
        return m_answer;
    }
    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_reached; });
    }
    bool AskOverwriteFolder(const wxString&) override { return false; }
    bool AskDeletePartialFiles(const wxString&) override { return false; }
    void Open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    const std::optional<wxString> m_answer;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_reached = false;
};

BackupEntry Entry(const wxString& path, const wxString& type)
{
    BackupEntry entry;
    entry.Path = path;
    entry.Type = type;
    return entry;
}

wxDateTime Day(int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2026, 10, 0, 0);
}

}  // namespace

class RestoreEngineTest : public RestoreTest {
protected:
    void SetUp() override
    {
        RestoreTest::SetUp();
        JobManager::Get().Reset();
        JobManager::Get().AddToJobsList(m_job);
    }
    void TearDown() override
    {
        RestoreTest::TearDown();
        JobManager::Get().Reset();
    }
    std::vector<RecentLogEntry> RecentEntries() const
    {
        return RecentLogs::Load(RecentLogs::GetBackupsFilePath(m_job.Title)).value_or(std::vector<RecentLogEntry>());
    }
};

TEST_F(RestoreEngineTest, AFailedRestoreEndsWithAnErrorNotificationATaskLogAndNoFailedRunRecord)
{
    const fs::path missing = Inputs() / "deleted.zip";
    const RestoreOutcome outcome = Restore(missing);

    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.HasShown("Full backup: \"" + missing.string() + "\" missing. Restore failed."));
    const std::vector<std::string> summary{"Completion Status: Failed.", "Start Time: 15/12/2026 - 07:53 PM.",
                                           "Time Taken: under 1 s."};
    EXPECT_EQ(outcome.summary, summary);
    ASSERT_EQ(outcome.notifications.size(), 1u);
    EXPECT_EQ(outcome.notifications[0].Kind, NotificationType::Error);
    EXPECT_EQ(outcome.notifications[0].Message, "Job: \"My Docs\" Full Backup Restore Failed. Time taken: under 1 s.");

    const auto pdfs = m_reports.Pdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    const wxString logs = ConfigManager::Get().GetStringSetting(SettingKey::LogsFolder, wxString());
    EXPECT_EQ(pdfs[0].path, WithTrailingSeparator(logs) + "My Docs/My_Docs_Full_Backup_Restore_2026-12-15-19_53_13.pdf");
    EXPECT_EQ(pdfs[0].heading, "Job: \"My Docs\" Full Backup Restore.");
    EXPECT_EQ(pdfs[0].lines.back(), "Saving log.");

    const std::vector<RecentLogEntry> entries = RecentEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Execution, "Full Backup Restore");
    EXPECT_EQ(entries[0].Status, "Failed");
    EXPECT_EQ(entries[0].Began, "2026-12-15-19:53:13");
    EXPECT_EQ(entries[0].File, pdfs[0].path);
    EXPECT_TRUE(JobManager::Get().GetJob("My Docs").FailedBackups.empty());
}

TEST_F(RestoreEngineTest, RestoreLatestBackupPicksTheNewestBackupByType)
{
    const fs::path full = MakeArchive({{"a.txt", "alpha"}});
    struct Case {
        const char* title;
        BackupMap backups;
        std::optional<OperationStatus> status;  // none: nothing started
        std::vector<std::string> lines;  // task-log lines expected among the run's
    };
    const Case kCases[] = {
        {"no backups", {}, std::nullopt, {"No backup(s) for job: \"My Docs\"."}},
        {"newest is a mirror", {{Day(1), Entry(FromFsPath(full), "Full")}, {Day(2), Entry("/m/", "Mirror")}}, std::nullopt, {}},
        {"newest is full", {{Day(1), Entry("/old.zip", "Incremental")}, {Day(3), Entry(FromFsPath(full), "Full")}},
         OperationStatus::Successful, {"Full backup restore completed successfully."}},
        {"newest is incremental", {{Day(1), Entry(FromFsPath(full), "Full")}, {Day(2), Entry("/i.zip", "Incremental")}},
         OperationStatus::Failed, {"Incremental backup: \"/i.zip\" missing. Restore failed.",
                    "Job: \"My Docs\" Incremental Backup Restore Failed. Time taken: under 1 s."}},
        {"newest is differential", {{Day(2), Entry("/d.zip", "Differential")}}, OperationStatus::Failed,
         {"Differential backup: \"/d.zip\" missing. Restore failed."}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        RunLog::Get().Clear();
        m_job.Backups = c.backups;
        FreshManagers<RestoreEngine> run;  // this row's outcome alone
        const std::shared_ptr<::Run> made = RestoreEngine::MakeRun(m_job);
        const std::shared_future<RestoreResult> result = RestoreEngine::Get().RestoreLatestBackup(m_job, made);
        RestoreEngine::Get().ResetForTesting();
        const RestoreOutcome outcome = Outcome();
        EXPECT_EQ(outcome.status, c.status);
        // The caller's result is the one the restore ended with; nothing started reads failed.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(result.get().status, c.status.value_or(OperationStatus::Failed));
        // The caller's run is the one the restore started and ended; a refused one ends unstarted.
        EXPECT_EQ(!made->Caption().empty(), c.status.has_value());
        ASSERT_TRUE(made->Outcome());
        EXPECT_EQ(made->Outcome()->End.Status, result.get().status);
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(outcome.lines.begin(), outcome.lines.end(), line), outcome.lines.end()) << line;
        if (c.lines.empty()) {
            EXPECT_TRUE(outcome.lines.empty());
        }
    }
}

TEST_F(RestoreEngineTest, CancelEndsTheEarlierOfTwoRestoresAndEveryRestoreEndsOnce)
{
    GatePrompts gate;
    ScopedInstance<RestorePrompts> use{gate};
    RestoreEngine& engine = RestoreEngine::Get();
    const std::shared_future<RestoreResult> first = engine.RestoreFullBackup(m_job, "/first.zip");
    const std::shared_future<RestoreResult> second = engine.RestoreFullBackup(m_job, "/second.zip");
    const std::vector<RestoreOperation> listed = engine.GetOperations();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].GetName(), "Full Backup Restore");

    // A newest-backup restore is refused while one is listed, without a word.
    m_job.Backups = {{Day(1), Entry("/first.zip", "Full")}};
    engine.RestoreLatestBackup(m_job);
    EXPECT_EQ(engine.GetOperations().size(), 2u);

    engine.CancelOperation(m_job);
    const std::vector<RestoreOperation> left = engine.GetOperations();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].GetId(), listed[1].GetId());
    // The cancel went to the first restore's run alone.
    EXPECT_TRUE(listed[0].GetRun()->IsCanceled());
    EXPECT_FALSE(engine.IsOperationRunning(*listed[0].GetRun()));
    EXPECT_FALSE(listed[1].GetRun()->IsCanceled());
    EXPECT_TRUE(engine.IsOperationRunning(*listed[1].GetRun()));
    const auto notifications = Logger::Get().GetNotifications();
    ASSERT_EQ(notifications.size(), 2u);  // the operation's summary, then the cancel notice
    EXPECT_EQ(notifications[0].Kind, NotificationType::Warning);
    EXPECT_EQ(notifications[1].Kind, NotificationType::Warning);
    EXPECT_EQ(notifications[1].Message, "My Docs: Full Backup Restore canceled.");

    gate.Open();
    engine.ResetForTesting();
    EXPECT_FALSE(engine.HasOperations());
    const std::vector<RecentLogEntry> entries = RecentEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Status, "Canceled");
    EXPECT_EQ(entries[1].Status, "Canceled");
    // Both workers finished: two ends although only one operation was left.
    const RestoreOutcome outcome = Outcome();
    EXPECT_EQ(outcome.finishes, (std::vector<OperationStatus>{OperationStatus::Canceled, OperationStatus::Canceled}));
    // Each caller holds its own restore's result.
    EXPECT_EQ(first.get().status, OperationStatus::Canceled);
    EXPECT_EQ(second.get().status, OperationStatus::Canceled);
}

// The cancel closes the restore while its worker still waits: the run log holds a
// Canceled end before the log saver starts, and the worker's end, reported once when it
// stops, leaves it so.
TEST_F(RestoreEngineTest, CanceledRestoreKeepsACanceledEndBeforeItsWorkerReports)
{
    GatePrompts gate;
    ScopedInstance<RestorePrompts> use{gate};
    RestoreEngine& engine = RestoreEngine::Get();
    engine.RestoreFullBackup(m_job, "/first.zip");
    engine.CancelOperation(m_job);
    std::optional<RunEnd> end = RunLog::Get().Copy(RunKind::Restore, m_job.Title).End;
    ASSERT_TRUE(end.has_value()) << "kept before the worker has reported";
    EXPECT_EQ(end->Status, OperationStatus::Canceled);
    EXPECT_TRUE(Outcome().finishes.empty());

    gate.Open();
    engine.ResetForTesting();
    const RestoreOutcome outcome = Outcome();
    EXPECT_EQ(outcome.finishes, std::vector<OperationStatus>{OperationStatus::Canceled});
    EXPECT_EQ(outcome.status, OperationStatus::Canceled);
    end = RunLog::Get().Copy(RunKind::Restore, m_job.Title).End;
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Status, OperationStatus::Canceled);
}

TEST_F(RestoreEngineTest, CancelAndFinishWithNothingListedChangeNothing)
{
    RestoreEngine& engine = RestoreEngine::Get();
    engine.CancelOperation(m_job);
    EXPECT_TRUE(Logger::Get().GetNotifications().empty());
    engine.FinishRestore(m_job, OperationStatus::Canceled);
    const RestoreOutcome outcome = Outcome();
    EXPECT_EQ(outcome.summary, std::vector<std::string>{"Completion Status: Canceled."});
    EXPECT_EQ(outcome.finishes, std::vector<OperationStatus>{OperationStatus::Canceled});
    EXPECT_TRUE(outcome.notifications.empty());
    EXPECT_TRUE(RecentEntries().empty());
}

TEST_F(RestoreEngineTest, RebuildModeNeverEndsAListedRestoreOfTheJob)
{
    GatePrompts gate;
    ScopedInstance<RestorePrompts> use{gate};
    RestoreEngine& engine = RestoreEngine::Get();
    engine.RestoreFullBackup(m_job, "/first.zip");
    const fs::path folder = Inputs() / "rebuild";
    fs::create_directories(folder);

    EXPECT_FALSE(engine.DoRestoreDifferentialBackup(m_job, "/d.zip", true, FromFsPath(folder) + "/"));
    EXPECT_FALSE(engine.DoRestoreIncrementalBackup(m_job, "/i.zip", true, FromFsPath(folder) + "/"));
    EXPECT_TRUE(engine.IsOperationRunning(m_job));
    EXPECT_FALSE(engine.IsCanceled(m_job));
    // Each failure is told in the job's restore window, which stays the listed restore's.
    const std::vector<std::string> lines = Outcome().lines;
    EXPECT_EQ(lines, (std::vector<std::string>{"The backup \"/d.zip\" is missing.",
                                               "The backup \"/i.zip\" is missing."}));

    gate.Open();
    engine.ResetForTesting();
    EXPECT_TRUE(engine.IsCanceled(m_job));
}

TEST_F(RestoreEngineTest, InformationFileRecordsKeepDocumentOrderAndTheLastOfEachName)
{
    const fs::path info = Inputs() / "info.xml";
    WriteFile(info, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>\n"
                    "  <File name=\"b.txt\" checksum=\"11111111\" size=\"3\"/>\n"
                    "  <FileForDeletion file=\"x\"/>\n"
                    "  <File name=\"a\\c.txt\" checksum=\"22222222\" size=\"not a number\"/>\n"
                    "  <File name=\"b.txt\" checksum=\"33333333\" size=\"7\"/>\n"
                    "</BackupInfo>\n");
    const auto records = RestoreEngine::ReadFileRecords(FromFsPath(info));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].Name, "b.txt");
    EXPECT_EQ((*records)[0].Checksum, "33333333");
    EXPECT_EQ((*records)[0].Size, 7u);
    EXPECT_EQ((*records)[1].Name, "a\\c.txt");
    EXPECT_EQ((*records)[1].Size, 0u);

    WriteFile(info, "<BackupInfo><File name=");
    EXPECT_FALSE(RestoreEngine::ReadFileRecords(FromFsPath(info)));
    EXPECT_FALSE(RestoreEngine::ReadFileRecords(FromFsPath(Inputs() / "absent.xml")));
}

// What a restore's window does beyond lines and counts (the gauge pulsing and set back,
// the time counted again, the window withdrawn) travels with the run: the window that
// follows the run gets each, in order, on the GUI thread; a window of the job's earlier
// run gets none.
TEST_F(RestoreEngineTest, TheWindowOfARestoreGetsItsRunsCuesOnTheGuiThread)
{
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    fakes::FakeRunWindow older("older"), window("restore");
    RunLogWindows::Show(RunLog::Get().Begin(RunKind::Restore, m_job.Title), &older);
    RunLogWindows::Show(RunLog::Get().Begin(RunKind::Restore, m_job.Title), &window);
    window.PresentRun(true);
    window.rec.Clear();

    RestoreObserver& observer = RestoreObserver::Default();
    std::thread([&] {
        observer.OnRange(m_job, 10);
        observer.OnPulse(m_job);
    }).join();
    EXPECT_TRUE(window.rec.Calls().empty()) << "a worker never touches the window";
    gui.RunPending();
    EXPECT_TRUE(window.model.pulsing);

    std::thread([&] {
        observer.OnProgressReset(m_job);  // the gauge was at 0 before it pulsed
        observer.OnWorkStarted(m_job);
        observer.OnNoDestination(m_job);
    }).join();
    gui.RunPending();
    EXPECT_EQ(window.rec.Calls(),
              (std::vector<std::string>{"SetRange 10", "Pulse", "SetValue 0", "RestartElapsed", "Withdraw"}));
    for (const std::thread::id thread : window.rec.Threads())
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_FALSE(window.model.pulsing);
    EXPECT_FALSE(window.model.shown);
    EXPECT_TRUE(older.rec.Calls().empty());
}

// A job renamed while its restore runs: the restore's history entry and task log go to the
// job under its new title, and nothing is left under the old one.
TEST_F(RestoreEngineTest, ARestoreOfAJobRenamedWhileItRunsIsLoggedUnderTheNewTitle)
{
    const TestTree tree = {{"a.txt", "alpha"}, {"Sub/b.txt", "bravo"}};
    const fs::path archive = MakeArchive(tree);
    GatePrompts gate(FromFsPath(Chosen()));
    ScopedInstance<RestorePrompts> use{gate};
    RestoreEngine& engine = RestoreEngine::Get();
    const std::shared_future<RestoreResult> result = engine.RestoreFullBackup(m_job, FromFsPath(archive));
    const std::vector<RestoreOperation> listed = engine.GetOperations();
    ASSERT_EQ(listed.size(), 1u);
    const std::shared_ptr<::Run> run = listed[0].GetRun();
    gate.WaitUntilHeld();
    ASSERT_EQ(JobManager::Get().RenameJob("My Docs", "Papers"), JobManager::RenameResult::Renamed);
    gate.Open();
    engine.ResetForTesting();

    EXPECT_EQ(result.get().status, OperationStatus::Successful);
    ExpectTree(Restored(), tree);
    EXPECT_EQ(run->JobTitle(), "Papers");
    ASSERT_TRUE(run->Outcome().has_value());
    EXPECT_EQ(run->Outcome()->End.Status, OperationStatus::Successful);

    const wxString list = RecentLogs::GetBackupsFilePath("Papers");
    const auto entries = RecentLogs::Load(list);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().JobTitle, "Papers");
    EXPECT_EQ(entries->front().Status, "Completed Successfully");
    const auto pdfs = m_reports.Pdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].path, GetFolderOfFile(list) + "Papers_Full_Backup_Restore_2026-12-15-19_53_13.pdf");
    EXPECT_EQ(pdfs[0].heading, "Job: \"Papers\" Full Backup Restore.");
    EXPECT_EQ(entries->front().File, pdfs[0].path);
    EXPECT_EQ(run->Copy().TaskLog, pdfs[0].path);
    EXPECT_FALSE(fs::exists(ToFsPath(GetFolderOfFile(RecentLogs::GetBackupsFilePath("My Docs")))));
}
