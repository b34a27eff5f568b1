#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/common/Paths.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/EngineServices.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/backup/EngineTestSupport.h"
#include "tests/core/backup/RecordingBackupObserver.h"

namespace {

class BackupEngineTest : public EngineFixture {
protected:
    BackupEngineTest() : m_useWorkers(m_workers) { InterfaceManager::Get().SetWindowFactory(&m_windows); }

    std::vector<RecentLogEntry> RecentLogsOf(const wxString& title) const
    {
        return RecentLogs::Load(RecentLogs::GetBackupsFilePath(title)).value_or(std::vector<RecentLogEntry>{});
    }

    ScriptedWorkers m_workers;
    ScopedInstance<BackupWorkers> m_useWorkers;
    RecordingWindowFactory m_windows;
};

TEST(ActivityTypeNameTest, NamesEveryActivity)
{
    const std::pair<int, const char*> cases[] = {{0, "Full Backup"},   {1, "Differential Backup"},
                                                 {2, "Incremental Backup"}, {3, "Test Backup"},
                                                 {4, "Manual"},        {5, "Mirror Backup"},
                                                 {6, ""},              {99, ""}};
    for (const auto& [type, name] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(BackupEngine::ActivityTypeName(static_cast<ActivityType>(type)), wxString(name));
    }
}

TEST_F(BackupEngineTest, SuccessfulRunIsListedRefusesASecondRequestAndEndsInOrder)
{
    Job job = MakeJob("My Docs");
    job.PreBackupActions.push_back({BackupActionType::Suspend, "Suspend", {}, {}});
    job.PostBackupActions.push_back({BackupActionType::RushJob, "Rush", {}, "Other"});
    job = ListJob(job);

    Gate gate;
    m_workers.SetBody([&gate](BackupEngine&, ActivityType, Job&) {
        gate.Wait();
        return OperationStatus::Successful;
    });
    BackupEngine& engine = BackupEngine::Get();
    engine.CreateFullBackup(job);

    ASSERT_TRUE(engine.IsOperationRunning(job));
    EXPECT_FALSE(engine.IsOperationRunning(wxString("my docs")));  // titles compare exactly
    const std::vector<BackupOperation> listed = engine.GetOperations();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].GetName(), "Full Backup Creation");
    EXPECT_NE(listed[0].GetThread(), nullptr);
    EXPECT_EQ(engine.m_SuspendQueue.Size(), 1u);  // the pre-backup action ran

    engine.CreateFullBackup(job);  // refused: the job is running
    EXPECT_EQ(engine.GetOperations().size(), 1u);

    gate.Open();
    WaitForEngine();

    ASSERT_EQ(m_workers.Runs().size(), 1u);
    EXPECT_EQ(m_workers.Runs()[0].type, ActivityType::Full);
    EXPECT_FALSE(engine.IsOperationRunning(job));
    EXPECT_EQ(engine.m_RushJobQueue.TryPop().value_or(""), "Other");  // post-backup actions after success

    const wxString summary = "Job: \"My Docs\" Full Backup Creation Completed Successfully. Time taken: under 1 s.";
    RecordingWindow* window = m_windows.WindowOf("My Docs");
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> expected = {
        "Row Performing pre backup actions.",
        "Range 100",
        "Value 100",
        "Text Completion Status: Successful.",
        "Row Performing post backup actions.",
        "Text Start Time: 15/12/2026 - 07:53 PM.",
        "Text Time Taken: under 1 s.",
        "Line " + summary.utf8_string(),
        "Row Saving log.",
        "Row Log Saved.",
    };
    EXPECT_EQ(window->Calls(), expected);

    const wxString taskLog =
        GetLogsFolder() + "My Docs/My_Docs_Full_Backup_Creation_2026-12-15-19_53_13.pdf";
    const auto pdfs = m_reports.Pdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].path, taskLog);
    EXPECT_EQ(pdfs[0].heading, "Job: \"My Docs\" Full Backup Creation.");
    EXPECT_EQ(Texts(pdfs[0].summary),
              (std::vector<std::string>{"Completion Status: Successful.", "Start Time: 15/12/2026 - 07:53 PM.",
                                        "Time Taken: under 1 s."}));
    EXPECT_EQ(Texts(pdfs[0].lines),
              (std::vector<std::string>{"Performing pre backup actions.", "Performing post backup actions.",
                                        summary.utf8_string(), "Saving log."}));
    EXPECT_EQ(RunLog::Get().Copy(RunKind::Backup, "My Docs").TaskLog, taskLog);

    const auto logs = RecentLogsOf("My Docs");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].JobTitle, "My Docs");
    EXPECT_EQ(logs[0].Began, "2026-12-15-19:53:13");
    EXPECT_EQ(logs[0].Execution, "Full Backup Creation");
    EXPECT_EQ(logs[0].Duration, "00:00:00");
    EXPECT_EQ(logs[0].Status, "Completed Successfully");
    EXPECT_EQ(logs[0].File, taskLog);

    const auto notes = Notifications();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().Kind, NotificationType::Success);
    EXPECT_EQ(notes.back().Message, summary);
    EXPECT_TRUE(JobManager::Get().GetJob("My Docs").FailedBackups.empty());
}

TEST_F(BackupEngineTest, CancelEndsTheRunOnceAsCanceledAndTheWorkerStops)
{
    Job job = ListJob(MakeJob("My Docs"));
    job.PostBackupActions.push_back({BackupActionType::RushJob, "Rush", {}, "Other"});
    Gate gate;
    std::atomic<bool> sawCancel{false};
    m_workers.SetBody([&](BackupEngine& engine, ActivityType, Job& own) {
        gate.Wait();
        if (engine.IsOperationRunning(own))
            return OperationStatus::Successful;
        sawCancel = true;
        return OperationStatus::Canceled;
    });
    BackupEngine& engine = BackupEngine::Get();
    engine.CreateFullBackup(job);
    ASSERT_TRUE(engine.IsOperationRunning(job));

    Job windowCopy = MakeJob("My Docs");
    engine.CancelOperation(windowCopy);
    EXPECT_FALSE(engine.IsOperationRunning(job));
    const auto notes = Notifications();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().Kind, NotificationType::Warning);
    EXPECT_EQ(notes.back().Message, "My Docs: Full Backup Creation canceled.");

    engine.CancelOperation(windowCopy);  // nothing left to cancel: no second notification
    EXPECT_EQ(Notifications().size(), notes.size());

    gate.Open();
    WaitForEngine();
    EXPECT_TRUE(sawCancel);
    const auto logs = RecentLogsOf("My Docs");
    ASSERT_EQ(logs.size(), 1u);  // ended once, by the cancel
    EXPECT_EQ(logs[0].Status, "Canceled");
    EXPECT_TRUE(engine.m_RushJobQueue.Empty());  // no post-backup step after a cancel
    EXPECT_FALSE(fs::exists(ToFsPath(BackupEngine::GetFailedBackupsFilePath(job))));
    EXPECT_TRUE(engine.m_ShadowCopyDeleteQueue.Empty());
}

TEST_F(BackupEngineTest, FailedRunIsRecordedAndMailedToEveryActiveAccount)
{
    Job job = ListJob(MakeJob("My Docs"));
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting(SettingKey::SendEmailForFailedJobs, true);
    config.SetSetting(SettingKey::SendEmailForSuccessfulJobs, false);
    config.SetSetting(SettingKey::AttachDetailedReportLogToEmail, true);
    ASSERT_TRUE(SaveEmailAccounts({{"smtp.a", 25, "a@example.test", "pa", true},
                                   {"smtp.b", 25, "b@example.test", "pb", false},
                                   {"smtp.c", 587, "c@example.test", "pc", true}}));
    m_workers.SetBody([](BackupEngine&, ActivityType, Job&) { return OperationStatus::Failed; });

    BackupEngine::Get().CreateFullBackup(job);
    WaitForEngine();

    const Job stored = JobManager::Get().GetJob("My Docs");
    ASSERT_EQ(stored.FailedBackups.size(), 1u);
    EXPECT_EQ(stored.FailedBackups[0].first, "Full Backup Creation");
    EXPECT_EQ(stored.FailedBackups[0].second, "2026-12-15-19:53:13");
    const std::string failed = ReadFile(ToFsPath(BackupEngine::GetFailedBackupsFilePath(job)));
    EXPECT_NE(failed.find("<FailedBackup type=\"Full Backup Creation\" time=\"2026-12-15-19:53:13\"/>"),
              std::string::npos)
        << failed;

    const wxString summary = "Job: \"My Docs\" Full Backup Creation Failed. Time taken: under 1 s.";
    const auto notes = Notifications();
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const Notification& note) {
        return note.Kind == NotificationType::Error && note.Message == summary;
    }));
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const Notification& note) { return note.Message == "Email notification sent succesfully!"; }),
              2);
    const auto mails = m_reports.Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].from, "a@example.test");
    EXPECT_EQ(mails[1].from, "c@example.test");
    EXPECT_EQ(mails[0].subject, "Harbell Notification | Task Failed");
    EXPECT_EQ(mails[0].text, "Hi there,\n\nHere is a brief overview of the task status:\n\nJob: \"My Docs\" Full "
                             "Backup Creation Failed. Time taken: under 1 s.\n\nThe Harbell Team");
    ASSERT_EQ(mails[0].attachments.size(), 1u);
    EXPECT_EQ(mails[0].attachments[0], m_reports.Pdfs().at(0).path);
    EXPECT_EQ(RecentLogsOf("My Docs").at(0).Status, "Failed");
}

TEST_F(BackupEngineTest, ALogThatWasNotWrittenIsNeitherRecordedNorAttached)
{
    Job job = ListJob(MakeJob("My Docs"));
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting(SettingKey::SendEmailForFailedJobs, true);
    config.SetSetting(SettingKey::AttachDetailedReportLogToEmail, true);
    ASSERT_TRUE(SaveEmailAccounts({{"smtp.a", 25, "a@example.test", "pa", true}}));
    m_reports.FailPdfs();
    m_workers.SetBody([](BackupEngine&, ActivityType, Job&) { return OperationStatus::Failed; });

    BackupEngine::Get().CreateFullBackup(job);
    WaitForEngine();

    ASSERT_EQ(m_reports.Pdfs().size(), 1u);
    const auto logs = RecentLogsOf("My Docs");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].Status, "Failed");
    EXPECT_EQ(logs[0].File, "") << "the run names a log that does not exist";
    const auto mails = m_reports.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].attachments.empty());
}

// A mail that could not be sent is a line of the run's window and of its task log, which is
// written again with it; the log the mail would have carried was written first.
TEST_F(BackupEngineTest, AMailNotSentIsALineOfTheRunAndOfItsLog)
{
    Job job = ListJob(MakeJob("My Docs"));
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting(SettingKey::SendEmailForFailedJobs, true);
    config.SetSetting(SettingKey::AttachDetailedReportLogToEmail, true);
    ASSERT_TRUE(SaveEmailAccounts({{"smtp.a", 25, "a@example.test", "pa", true},
                                   {"smtp.c", 587, "c@example.test", "pc", true}}));
    m_reports.FailMails("The mail server refused the user name or password. (Login denied)");
    m_workers.SetBody([](BackupEngine&, ActivityType, Job&) { return OperationStatus::Failed; });

    BackupEngine::Get().CreateFullBackup(job);
    WaitForEngine();

    const std::vector<wxString> expected = {
        "Email notification to a@example.test not sent: The mail server refused the user name or password. (Login "
        "denied)",
        "Email notification to c@example.test not sent: The mail server refused the user name or password. (Login "
        "denied)",
    };
    const auto mails = m_reports.Mails();
    ASSERT_EQ(mails.size(), 2u);
    ASSERT_EQ(mails[0].attachments.size(), 1u) << "the log was written before the mail";
    const auto pdfs = m_reports.Pdfs();
    ASSERT_EQ(pdfs.size(), 2u);
    EXPECT_EQ(pdfs[1].path, pdfs[0].path) << "the same log, written again";
    EXPECT_EQ(pdfs[1].summary, pdfs[0].summary);
    std::vector<wxString> added(pdfs[1].lines.begin() + static_cast<std::ptrdiff_t>(pdfs[0].lines.size()),
                                pdfs[1].lines.end());
    EXPECT_EQ(added, expected);
    const auto shown = RunLog::Get().Copy(RunKind::Backup, "My Docs").Lines.ToVector();
    for (const wxString& line : expected)
        EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
    const auto notes = Notifications();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const Notification& note) { return note.Message == "Email notification sent succesfully!"; }),
              0);
}

TEST_F(BackupEngineTest, CanceledRunSendsNoMailEvenWhenBothMailSettingsAreOn)
{
    Job job = ListJob(MakeJob("My Docs"));
    ConfigManager::Get().SetSetting(SettingKey::SendEmailForFailedJobs, true);
    ConfigManager::Get().SetSetting(SettingKey::SendEmailForSuccessfulJobs, true);
    ASSERT_TRUE(SaveEmailAccounts({{"smtp.a", 25, "a@example.test", "pa", true}}));
    m_workers.SetBody([](BackupEngine&, ActivityType, Job&) { return OperationStatus::Canceled; });
    BackupEngine::Get().CreateFullBackup(job);
    WaitForEngine();
    EXPECT_TRUE(m_reports.Mails().empty());
    EXPECT_EQ(RecentLogsOf("My Docs").at(0).Status, "Canceled");
}

// A source that is gone fails the run as any failure does: its window reads the end as
// failed, the log ends with its completion status, and the user is told which source.
TEST_F(BackupEngineTest, MissingSourceFailsTheRunWithoutListingOrActions)
{
    Job job = MakeJob("Gone");
    const wxString missing = FromFsPath(m_home.Home() / "missing");
    job.AddSource(SourceKind::Folder, missing + "/");
    job.PreBackupActions.push_back({BackupActionType::Suspend, "Suspend", {}, {}});
    job = ListJob(job);
    BackupEngine& engine = BackupEngine::Get();
    const BackupOutcome outcome = engine.CreateFullBackup(job).get();
    EXPECT_FALSE(engine.IsOperationRunning(job));
    WaitForEngine();
    EXPECT_TRUE(m_workers.Runs().empty());
    EXPECT_TRUE(engine.m_SuspendQueue.Empty());

    const wxString named = "The source \"" + missing +
                           "\" cannot be found: it was moved, renamed or deleted, or its drive is not connected.";
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_NE(outcome.message.Find(named), wxNOT_FOUND) << outcome.message;
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, "Gone");
    ASSERT_GE(lists.Lines.size(), 2u);
    EXPECT_EQ(lists.Lines[0], "Full backup canceled: Could not access a job source.");
    EXPECT_EQ(lists.Lines[1], named);
    ASSERT_TRUE(lists.End.has_value()) << "the window is told how the run ended";
    EXPECT_EQ(lists.End->Status, OperationStatus::Failed);
    const auto pdfs = m_reports.Pdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(Texts(pdfs[0].summary).at(0), "Completion Status: Failed.");
    EXPECT_EQ(RecentLogsOf("Gone").at(0).Status, "Failed");
    const auto notes = Notifications();
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const Notification& note) {
        return note.Kind == NotificationType::Error && note.Message.Contains(named);
    })) << "the notification names the source";
}

TEST_F(BackupEngineTest, AJobWithoutDestinationAsksForOne)
{
    Job job = MakeJob("NoDest");
    job.BackupLocation.clear();
    job = ListJob(job);
    BackupEngine& engine = BackupEngine::Get();

    // Headless: nobody to ask, so the run is refused and the user is told.
    engine.CreateFullBackup(job);
    WaitForEngine();
    EXPECT_TRUE(m_workers.Runs().empty());
    ASSERT_FALSE(Notifications().empty());
    EXPECT_EQ(Notifications().back().Kind, NotificationType::Warning);
    EXPECT_NE(Notifications().back().Message.Find("no backup destination"), wxNOT_FOUND);

    ScriptedPrompts prompts;
    ScopedInstance<BackupPrompts> usePrompts(prompts);
    const wxString once = FromFsPath(m_home.Home() / "once") + "/";
    prompts.destination = DestinationChoice{once, false};
    engine.CreateFullBackup(job);
    WaitForEngine();
    ASSERT_EQ(m_workers.Runs().size(), 1u);
    EXPECT_EQ(m_workers.Runs()[0].job.GetBackupLocation(), once);
    EXPECT_TRUE(JobManager::Get().GetJob("NoDest").BackupLocation.empty());

    const wxString permanent = FromFsPath(m_home.Home() / "permanent") + "/";
    prompts.destination = DestinationChoice{permanent, true};
    Job fresh = JobManager::Get().GetJob("NoDest");
    engine.CreateFullBackup(fresh);
    WaitForEngine();
    ASSERT_EQ(m_workers.Runs().size(), 2u);
    EXPECT_EQ(m_workers.Runs()[1].job.GetBackupLocation(), permanent);
    EXPECT_EQ(JobManager::Get().GetJob("NoDest").GetBackupLocation(), permanent);

    prompts.destination.reset();  // cancelled: nothing happens
    Job again = MakeJob("Other");
    again.BackupLocation.clear();
    engine.CreateFullBackup(again);
    WaitForEngine();
    EXPECT_EQ(m_workers.Runs().size(), 2u);
}

TEST_F(BackupEngineTest, DifferentialAndIncrementalFallBackToFullWithoutAUsableParent)
{
    struct Case {
        const char* name;
        std::vector<const char*> types;  // recorded backups, oldest first
        ActivityType requested;
        ActivityType started;
        const char* warning;
    };
    const Case cases[] = {
        {"differential, nothing recorded", {}, ActivityType::Differential, ActivityType::Full,
         "Warning: No recent full backup found, creating a full backup."},
        {"differential, only changes", {"Differential", "Incremental"}, ActivityType::Differential,
         ActivityType::Full, "Warning: No recent full backup found, creating a full backup."},
        {"differential, an old full", {"Full", "Differential", "Incremental"}, ActivityType::Differential,
         ActivityType::Differential, nullptr},
        {"incremental, nothing recorded", {}, ActivityType::Incremental, ActivityType::Full,
         "Warning: No recent backup found, creating a full backup."},
        {"incremental, only a mirror", {"Mirror"}, ActivityType::Incremental, ActivityType::Full,
         "Warning: No recent backup found, creating a full backup."},
        {"incremental, a differential", {"Differential"}, ActivityType::Incremental, ActivityType::Incremental,
         nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = MakeJob(wxString::Format("Chain%d", index++));
        int day = 1;
        for (const char* type : c.types)
            job.Backups[LocalTime(2026, 1, day++)] = BackupEntry{wxString::Format("/b/%s", type), type, "Local", 1};
        Logger::Get().ClearNotifications();
        const size_t before = m_workers.Runs().size();
        m_workers.SetBody([](BackupEngine&, ActivityType, Job&) { return OperationStatus::Successful; });
        if (c.requested == ActivityType::Differential)
            BackupEngine::Get().CreateDifferentialBackup(job);
        else
            BackupEngine::Get().CreateIncrementalBackup(job);
        WaitForEngine();
        ASSERT_EQ(m_workers.Runs().size(), before + 1);
        EXPECT_EQ(m_workers.Runs().back().type, c.started);
        const auto notes = Notifications();
        if (c.warning) {
            ASSERT_FALSE(notes.empty());
            EXPECT_EQ(notes.front().Kind, NotificationType::Warning);
            EXPECT_EQ(notes.front().Message, c.warning);
        } else {
            for (const Notification& note : notes)
                EXPECT_FALSE(note.Message.StartsWith("Warning: No recent"));
        }
    }
}

// A backup's window opens when its run starts, titled with the backup the engine chose (a
// differential without a full one to build on runs as a full backup); a run refused before
// it starts opens none, and its caller's run never starts.
TEST_F(BackupEngineTest, TheWindowOpensWhenTheRunStartsWithTheCaptionOfTheBackupRun)
{
    ScriptedPrompts prompts;  // no destination is chosen
    ScopedInstance<BackupPrompts> usePrompts(prompts);
    Job busy = ListJob(MakeJob("Busy"));
    Gate gate;
    m_workers.SetBody([&gate](BackupEngine&, ActivityType, Job&) {
        gate.Wait();
        return OperationStatus::Successful;
    });
    BackupEngine& engine = BackupEngine::Get();
    engine.CreateFullBackup(busy);
    ASSERT_EQ(m_windows.Captions(), std::vector<std::string>{"Busy: Full Backup Creation"});

    struct Case {
        const char* name;
        bool noDestination;
        ActivityType type;
        const char* caption;  // none: refused
    };
    const Case cases[] = {
        {"differential without a full backup", false, ActivityType::Differential, "Fallback: Full Backup Creation"},
        {"mirror", false, ActivityType::Mirror, "Mirror: Mirror Backup Creation"},
        {"the job is running", false, ActivityType::Full, nullptr},
        {"no destination chosen", true, ActivityType::Full, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = c.caption ? ListJob(MakeJob(wxString(c.caption).BeforeFirst(':'))) : busy;
        if (c.noDestination) {
            job = MakeJob("Nowhere");
            job.BackupLocation.clear();
        }
        const std::vector<std::string> before = m_windows.Captions();
        const std::shared_ptr<::Run> run = MakeBackupRun(job);  // its windows asked for, as a caller does
        if (c.type == ActivityType::Differential)
            engine.CreateDifferentialBackup(job, run);
        else if (c.type == ActivityType::Mirror)
            engine.CreateMirrorBackup(job, run);
        else
            engine.CreateFullBackup(job, run);
        std::vector<std::string> expected = before;
        if (c.caption)
            expected.push_back(c.caption);
        EXPECT_EQ(m_windows.Captions(), expected);
        EXPECT_EQ(run->Caption(), c.caption ? c.caption : "");
        EXPECT_EQ(run->Outcome().has_value(), !c.caption) << "a refused run ends at once";
    }
    gate.Open();
    WaitForEngine();
}

TEST_F(BackupEngineTest, ARunningJobIsRefusedBeforeTheCatalogueIsConsulted)
{
    Job job = ListJob(MakeJob("Busy"));
    Gate gate;
    m_workers.SetBody([&gate](BackupEngine&, ActivityType, Job&) {
        gate.Wait();
        return OperationStatus::Successful;
    });
    BackupEngine::Get().CreateFullBackup(job);
    Logger::Get().ClearNotifications();
    BackupEngine::Get().CreateDifferentialBackup(job);  // no full recorded, but running: no warning
    EXPECT_TRUE(Notifications().empty());
    gate.Open();
    WaitForEngine();
    EXPECT_EQ(m_workers.Runs().size(), 1u);
}

// A run its caller made and holds: the engine reports into it, lists it, and the run's
// Cancel (as its window gives it) ends the listed operation at once, as canceled; the
// worker's later end changes nothing, and the caller's listener hears one end.
TEST_F(BackupEngineTest, CallersRunIsReportedIntoAndItsCancelEndsTheOperation)
{
    struct Ends final : RunListener {
        void OnLine(const ::Run&, const wxString& text, bool shown, LineMark) override
        {
            if (shown)
                rows.push_back(text);
        }
        void OnSummaryText(const ::Run&, const wxString&) override {}
        void OnCounts(const ::Run&, const RunCounts&) override {}
        void OnCue(const ::Run&, RunCue) override {}
        void OnEnd(const ::Run&, const RunResult& result) override { ends.push_back(result.End.Status); }
        std::vector<wxString> rows;
        std::vector<OperationStatus> ends;
    };
    Job job = ListJob(MakeJob("My Docs"));
    Gate gate;
    m_workers.SetBody([&gate](BackupEngine&, ActivityType, Job&) {
        gate.Wait();
        return OperationStatus::Successful;
    });
    // The job's last run as its title finds it: nothing of the caller's run goes there.
    const std::shared_ptr<::Run> byTitle = RunLog::Get().Begin(RunKind::Backup, job.Title);
    auto run = std::make_shared<::Run>(RunKind::Backup, job.Title);
    auto ends = std::make_shared<Ends>();
    run->AddListener(ends);
    BackupEngine& engine = BackupEngine::Get();
    const std::shared_future<BackupOutcome> result = engine.CreateFullBackup(job, run);
    ASSERT_TRUE(engine.IsOperationRunning(*run));
    EXPECT_FALSE(engine.IsOperationRunning(::Run(RunKind::Backup, job.Title)));  // another run of the job
    // A second run of the running job is refused and ends at once, as its caller's result says.
    auto refused = std::make_shared<::Run>(RunKind::Backup, job.Title);
    auto refusedEnds = std::make_shared<Ends>();
    refused->AddListener(refusedEnds);
    EXPECT_EQ(engine.CreateFullBackup(job, refused).get().status, OperationStatus::Failed);
    EXPECT_EQ(refusedEnds->ends, std::vector<OperationStatus>{OperationStatus::Failed});

    run->Cancel();
    EXPECT_FALSE(engine.IsOperationRunning(*run));
    EXPECT_FALSE(engine.IsOperationRunning(job));
    EXPECT_EQ(ends->ends, std::vector<OperationStatus>{OperationStatus::Canceled});

    gate.Open();
    WaitForEngine();
    EXPECT_EQ(result.get().status, OperationStatus::Successful);
    EXPECT_EQ(ends->ends, std::vector<OperationStatus>{OperationStatus::Canceled});
    ASSERT_FALSE(ends->rows.empty());
    EXPECT_EQ(ends->rows.front(), "Performing pre backup actions.");
    EXPECT_EQ(ends->rows.back(), "Log Saved.");
    const Run::Record byTitleRecord = byTitle->Copy();
    EXPECT_TRUE(byTitleRecord.Lines.empty());
    EXPECT_TRUE(byTitleRecord.Summary.empty());
    EXPECT_FALSE(byTitleRecord.Outcome.has_value());
}

// The cancel closes the run before its worker reports: the run log already holds a
// Canceled end when the log saver starts, and the worker's later end (here a success,
// which its caller receives) reaches the observer once and does not replace it. A run
// log that holds an end keeps it when a cancel comes.
TEST_F(BackupEngineTest, CanceledRunKeepsACanceledEndWhateverItsWorkerReportsLater)
{
    Job job = ListJob(MakeJob("My Docs"));
    Gate gate;
    m_workers.SetBody([&gate](BackupEngine&, ActivityType, Job&) {
        gate.Wait();
        return OperationStatus::Successful;
    });
    RecordingBackupObserver observer;
    BackupEngine& engine = BackupEngine::Get();
    const std::shared_future<BackupOutcome> result = engine.CreateFullBackup(job);
    engine.CancelOperation(MakeJob("My Docs"));
    std::optional<RunEnd> end = RunLog::Get().Copy(RunKind::Backup, "My Docs").End;
    ASSERT_TRUE(end.has_value()) << "kept before the worker has reported";
    EXPECT_EQ(end->Status, OperationStatus::Canceled);
    EXPECT_TRUE(observer.Finished().empty());

    gate.Open();
    WaitForEngine();
    EXPECT_EQ(result.get().status, OperationStatus::Successful);
    const auto finished = observer.Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].second.status, result.get().status);
    end = RunLog::Get().Copy(RunKind::Backup, "My Docs").End;
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Status, OperationStatus::Canceled);
    EXPECT_FALSE(end->Warnings);

    RunLog::Get().Begin(RunKind::Backup, "Ended");
    RunLog::Get().SetEnd(RunKind::Backup, "Ended", {OperationStatus::Failed, false});
    RunLog::Get().SetCanceled(RunKind::Backup, "Ended");
    RunLog::Get().SetEnd(RunKind::Backup, "Ended", {OperationStatus::Successful, false});
    EXPECT_EQ(RunLog::Get().Copy(RunKind::Backup, "Ended").End->Status, OperationStatus::Failed);
    RunLog::Get().Begin(RunKind::Backup, "Ended");  // the next run starts without an end
    RunLog::Get().SetEnd(RunKind::Backup, "Ended", {OperationStatus::Successful, true});
    EXPECT_EQ(RunLog::Get().Copy(RunKind::Backup, "Ended").End->Status, OperationStatus::Successful);
}

TEST_F(BackupEngineTest, CancelRacingTheWorkersFinishEndsEveryRunExactlyOnce)
{
    constexpr int kRuns = 25;
    BackupEngine& engine = BackupEngine::Get();
    for (int i = 0; i < kRuns; ++i) {
        Job job = MakeJob(wxString::Format("Race%d", i));
        Gate gate;
        m_workers.SetBody([&gate](BackupEngine&, ActivityType, Job&) {
            gate.Wait();
            return OperationStatus::Successful;
        });
        engine.CreateFullBackup(job);
        std::thread canceller([&] { engine.CancelOperation(job); });
        gate.Open();
        canceller.join();
        WaitForEngine();
        const auto logs = RecentLogsOf(job.Title);
        ASSERT_EQ(logs.size(), 1u) << "run " << i;
        EXPECT_TRUE(logs[0].Status == "Canceled" || logs[0].Status == "Completed Successfully") << logs[0].Status;
        EXPECT_FALSE(engine.IsOperationRunning(job));
    }
}

TEST_F(BackupEngineTest, ARunThatLeftFilesOutEndsWithWarnings)
{
    Job job = ListJob(MakeJob("Partial"));
    m_workers.SetWarnings(2);
    RecordingBackupObserver observer;
    const std::shared_future<BackupOutcome> result = BackupEngine::Get().CreateFullBackup(job);
    WaitForEngine();
    EXPECT_EQ(result.get().status, OperationStatus::Successful);
    EXPECT_EQ(result.get().warnings, 2);
    // The observer hears the end once, with what the caller got.
    const auto finished = observer.Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, "Partial");
    EXPECT_EQ(finished[0].second.status, OperationStatus::Successful);
    EXPECT_EQ(finished[0].second.warnings, 2);
    EXPECT_EQ(finished[0].second.message, result.get().message);
    // The task log and the history word it for the user.
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, "Partial");
    // Every line and text of the run, the operation's and its log saver's too, came
    // through the observer.
    std::vector<std::string> lines;
    for (const wxString& line : lists.Lines)
        lines.push_back(line.utf8_string());
    EXPECT_EQ(observer.Lines(), lines);
    for (const char* text : {"Performing post backup actions.", "Saving log.", "Log Saved."})
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
    // The end came once the operation closed and before it began to save its log, so the
    // window knows how the run went when the log saver says it is over.
    const std::vector<std::size_t> ends = observer.LinesAtEnd();
    ASSERT_EQ(ends.size(), 1u);
    const auto index = [&](const char* text) {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
    };
    EXPECT_GT(ends[0], index("Performing post backup actions."));
    EXPECT_LE(ends[0], index("Saving log."));
    ASSERT_TRUE(lists.End.has_value());
    EXPECT_EQ(lists.End->Status, OperationStatus::Successful);
    EXPECT_TRUE(lists.End->Warnings);
    EXPECT_EQ(observer.Summary(), Texts(lists.Summary));
    const SummaryLine completion{"Completion Status: Completed with Warnings.", SummaryKind::Completion};
    EXPECT_NE(std::find(lists.Summary.begin(), lists.Summary.end(), completion), lists.Summary.end());
    EXPECT_EQ(RecentLogsOf("Partial").at(0).Status, "Completed with Warnings");
    const auto notes = Notifications();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().Kind, NotificationType::Warning);
}

// However a run ends, the run its caller holds ends with what the caller receives, before
// the log is saved, and offers the task log the saver wrote, cued once when it is saved.
TEST_F(BackupEngineTest, CallersRunEndsWithItsOutcomeAndHoldsTheWrittenTaskLog)
{
    struct Events final : RunListener {
        void OnLine(const ::Run&, const wxString& text, bool, LineMark) override { Add(text.utf8_string()); }
        void OnSummaryText(const ::Run&, const wxString&) override {}
        void OnCounts(const ::Run&, const RunCounts&) override {}
        void OnCue(const ::Run& run, RunCue cue) override
        {
            if (cue == RunCue::LogSaved)
                Add("cue: log saved " + run.TaskLogPath().utf8_string());
        }
        void OnEnd(const ::Run&, const RunResult&) override { Add("end"); }
        void Add(std::string event)
        {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(std::move(event));
        }
        std::size_t Index(const std::string& event) const
        {
            std::lock_guard<std::mutex> guard(lock);
            return static_cast<std::size_t>(std::find(events.begin(), events.end(), event) - events.begin());
        }
        std::size_t Count(const std::string& prefix) const
        {
            std::lock_guard<std::mutex> guard(lock);
            return static_cast<std::size_t>(std::count_if(
                events.begin(), events.end(), [&](const std::string& event) { return event.starts_with(prefix); }));
        }
        mutable std::mutex lock;
        std::vector<std::string> events;
    };
    struct Case {
        const char* title;
        OperationStatus status;  // the worker's
        int warnings;
        bool missingSource;  // fails before a worker runs
        const char* history;
    };
    const Case cases[] = {
        {"Complete", OperationStatus::Successful, 0, false, "Completed Successfully"},
        {"Partial", OperationStatus::Successful, 3, false, "Completed with Warnings"},
        {"Broken", OperationStatus::Failed, 0, false, "Failed"},
        {"Gone", OperationStatus::Failed, 0, true, "Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Job job = MakeJob(c.title);
        if (c.missingSource)
            job.AddSource(SourceKind::Folder, FromFsPath(m_home.Home() / "missing") + "/");
        job = ListJob(job);
        m_workers.SetWarnings(c.warnings);
        m_workers.SetBody([&c](BackupEngine&, ActivityType, Job&) { return c.status; });
        // The job's last run as its title finds it: nothing of the caller's run goes there.
        const std::shared_ptr<::Run> byTitle = RunLog::Get().Begin(RunKind::Backup, job.Title);
        auto run = std::make_shared<::Run>(RunKind::Backup, job.Title);
        auto events = std::make_shared<Events>();
        run->AddListener(events);

        const BackupOutcome outcome = BackupEngine::Get().CreateFullBackup(job, run).get();
        WaitForEngine();

        const Run::Record byTitleRecord = byTitle->Copy();
        EXPECT_TRUE(byTitleRecord.Lines.empty());
        EXPECT_TRUE(byTitleRecord.Summary.empty());
        EXPECT_EQ(byTitleRecord.Counts, RunCounts{});
        // The bar reads full at the end; a worker's end sets it to 100 of 100.
        const RunCounts counts = run->Counts();
        EXPECT_EQ(counts.Value, counts.Range);
        if (!c.missingSource) {
            EXPECT_EQ(counts.Range, 100);
        }

        ASSERT_TRUE(run->Outcome().has_value());
        EXPECT_EQ(run->Outcome()->End.Status, outcome.status);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(run->Outcome()->End.Warnings, c.warnings > 0);
        EXPECT_EQ(run->Outcome()->Message, outcome.message);
        const auto logs = RecentLogsOf(job.Title);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].Status, c.history);
        ASSERT_FALSE(logs[0].File.empty());
        EXPECT_EQ(run->TaskLogPath(), logs[0].File);
        EXPECT_LT(events->Index("end"), events->Index("Saving log."));
        EXPECT_EQ(events->Count("cue: log saved"), 1u);
        EXPECT_LT(events->Index("Log Saved."), events->Index("cue: log saved " + logs[0].File.utf8_string()));
    }
}

TEST_F(BackupEngineTest, StatusOutsideTheKnownValuesEndsWithAnEmptyWordAndNoPostActions)
{
    Job job = ListJob(MakeJob("Odd"));
    job.PostBackupActions.push_back({BackupActionType::RushJob, "Rush", {}, "Other"});
    m_workers.SetBody([](BackupEngine&, ActivityType, Job&) { return static_cast<OperationStatus>(5); });
    BackupEngine::Get().CreateFullBackup(job);
    WaitForEngine();
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, "Odd");
    const SummaryLine completion{"Completion Status: .", SummaryKind::Completion};
    EXPECT_NE(std::find(lists.Summary.begin(), lists.Summary.end(), completion), lists.Summary.end());
    EXPECT_NE(std::find(lists.Lines.begin(), lists.Lines.end(), "Job: \"Odd\" Full Backup Creation . Time taken: under 1 s."),
              lists.Lines.end());
    EXPECT_TRUE(BackupEngine::Get().m_RushJobQueue.Empty());
}

TEST_F(BackupEngineTest, DifferentJobsRunAtTheSameTime)
{
    Gate gate;
    m_workers.SetBody([&gate](BackupEngine&, ActivityType, Job&) {
        gate.Wait();
        return OperationStatus::Successful;
    });
    Job first = ListJob(MakeJob("First"));
    Job second = ListJob(MakeJob("Second"));
    BackupEngine::Get().CreateFullBackup(first);
    BackupEngine::Get().CreateMirrorBackup(second);
    EXPECT_EQ(BackupEngine::Get().GetOperations().size(), 2u);
    EXPECT_TRUE(BackupEngine::Get().HasOperations());
    gate.Open();
    WaitForEngine();
    EXPECT_FALSE(BackupEngine::Get().HasOperations());
    EXPECT_EQ(RecentLogsOf("Second").at(0).Execution, "Mirror Backup Creation");
}

TEST_F(BackupEngineTest, ExtractArchiveToFolderWritesEntriesInsideTheTargetAndMovesTheGauge)
{
    if (!fs::exists(Python()))
        GTEST_SKIP() << "no python3";
    TempDir temp;
    const fs::path archive = temp / "a.zip";
    const ToolResult made = RunTool(
        {Python(), "-c",
         "import sys, zipfile\n"
         "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    z.writestr('sub/one.txt', 'one')\n"
         "    z.writestr('sub/two.txt', 'two')\n"
         "    z.writestr('sub/three.txt', '')\n",
         archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    Job job = MakeJob("Unpack");
    const ZipExtractResult result =
        BackupEngine::Get().ExtractArchiveToFolder(FromFsPath(archive), FromFsPath(temp / "out"), job);
    EXPECT_TRUE(result.status.Ok());
    ExpectTree(temp / "out", {{"sub/one.txt", "one"}, {"sub/two.txt", "two"}, {"sub/three.txt", ""}});
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, "Unpack");
    EXPECT_EQ(lists.Range, 3);
    EXPECT_EQ(lists.Progress, 3);

    const fs::path hostile = temp / "hostile.zip";
    const ToolResult bad = RunTool({Python(), "-c",
                                    "import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                    "    z.writestr('../escape.txt', 'x')\n"
                                    "    z.writestr('/abs.txt', 'x')\n"
                                    "    z.writestr('ok.txt', 'fine')\n",
                                    hostile.string()});
    ASSERT_EQ(bad.exitCode, 0) << bad.output;
    const ZipExtractResult refused =
        BackupEngine::Get().ExtractArchiveToFolder(FromFsPath(hostile), FromFsPath(temp / "inner" / "out"), job);
    EXPECT_FALSE(refused.status.Ok());
    EXPECT_EQ(refused.failures.size(), 2u);
    EXPECT_FALSE(fs::exists(temp / "inner" / "escape.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    EXPECT_EQ(ReadFile(temp / "inner" / "out" / "ok.txt"), "fine");

    const ZipExtractResult missing =
        BackupEngine::Get().ExtractArchiveToFolder(FromFsPath(temp / "none.zip"), FromFsPath(temp / "o2"), job);
    EXPECT_FALSE(missing.status.Ok());
}

}  // namespace
