#include <gtest/gtest.h>

#include <set>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/JobCommands.h"
#include "core/jobs/JobManager.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"

namespace {

// ---- Command table

TEST(JobCommandTable, IdsHandlersUsageAndSelectionRules)
{
    struct Case {
        int Id;
        JobCommand Command;
        const char* Handler;
        const char* Usage;  // null: none
        SelectionRule Rule;
        const char* Prompt;  // null: none
    };
    const Case cases[] = {
        {10057, JobCommand::AddJob, "OnRibbonAddJob", "Ribbon Add Job", SelectionRule::None, nullptr},
        {10055, JobCommand::EditJob, "OnRibbonEditJob", "Ribbon Edit Job", SelectionRule::None, nullptr},
        {10052, JobCommand::DeleteJob, "OnRibbonDeleteJob", "Ribbon Delete Job", SelectionRule::None, nullptr},
        {10051, JobCommand::RenameJob, "OnRibbonRenameJob", "Ribbon Rename Job", SelectionRule::None, nullptr},
        {10049, JobCommand::RushActivity, "OnRibbonRushActivity", "Ribbon Rush Activity", SelectionRule::None, nullptr},
        {10047, JobCommand::ViewBackups, "OnRibbonViewBackups", "Ribbon View Backups", SelectionRule::Usable,
         "Please select a job to view it's backups."},
        {10039, JobCommand::ViewProperties, "OnRibbonJobProperties", nullptr, SelectionRule::Usable,
         "Please select a job to view it's properties."},
        {10035, JobCommand::FullBackup, "OnRibbonCreateBackup", "Ribbon Create Backup", SelectionRule::Row,
         "Please select a job to create a backup."},
        {10032, JobCommand::MirrorBackup, "OnRibbonCreateMirrorBackup", "Ribbon Create Mirror Backup",
         SelectionRule::Row, "Please select a job to create a mirror backup."},
        {10031, JobCommand::SmartBackup, "OnRibbonCreateSmartBackup", "Ribbon Create Smart Backup", SelectionRule::Row,
         "Please select a job to create a smart backup."},
        {10023, JobCommand::RestoreFile, "OnRibbonRestoreFile", "Ribbon Restore File", SelectionRule::RowAndUsable,
         "Please select a job to restore a file."},
        {10022, JobCommand::RestoreMostRecent, "OnRibbonRestoreMostRecent", "Ribbon Restore Most Recent",
         SelectionRule::RowAndUsable, "Please select a job to restore its most recent backup."},
        {10053, JobCommand::Help, "OnRibbonHelp", "Ribbon Help Page", SelectionRule::None, nullptr},
        {10017, JobCommand::MinimizeToTray, "OnRibbonMinimizeToTray", "Ribbon Minimize to tray", SelectionRule::None,
         nullptr},
        {7014, JobCommand::FullBackup, "OnJobMenuFullBackup", nullptr, SelectionRule::None, nullptr},
        {7025, JobCommand::Duplicate, "OnJobMenuDuplicate", nullptr, SelectionRule::None, nullptr},
        {7026, JobCommand::RenameJob, "OnJobMenuRename", nullptr, SelectionRule::None, nullptr},
        {7027, JobCommand::DeleteJob, "OnJobMenuDelete", nullptr, SelectionRule::None, nullptr},
        {7006, JobCommand::AddJob, "OnJobMenuAddJob", "Job Manager Add Job", SelectionRule::None, nullptr},
        {7009, JobCommand::DeleteAllJobs, "OnJobMenuDeleteAllJobs", nullptr, SelectionRule::None, nullptr},
        {7065, JobCommand::CreateBackups, "OnJobMenuCreateBackups", nullptr, SelectionRule::None, nullptr},
        {7076, JobCommand::SelectAll, "OnSelectAllInCurrentList", nullptr, SelectionRule::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        const JobCommandInfo* info = FindJobCommand(c.Id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Command, c.Command);
        EXPECT_STREQ(info->Handler, c.Handler);
        if (c.Usage) {
            EXPECT_STREQ(info->UsageAction, c.Usage);
        } else {
            EXPECT_EQ(info->UsageAction, nullptr);
        }
        EXPECT_EQ(info->Rule, c.Rule);
        if (c.Prompt) {
            EXPECT_STREQ(info->NoSelection, c.Prompt);
        } else {
            EXPECT_EQ(info->NoSelection, nullptr);
        }
    }
    EXPECT_EQ(FindJobCommand(4242), nullptr);

    // Ids are unique, so one id reaches exactly one handler; the shortcut ids all have one.
    std::set<int> ids;
    for (const JobCommandInfo& info : JobCommandTable())
        EXPECT_TRUE(ids.insert(info.Id).second) << info.Id;
    for (int id : {7006, 7014, 7015, 7017, 7018, 10017, 7008, 7007, 7024, 7025, 7026, 7027, 7029, 7030, 7031, 10041,
                   10006, 10018, 10045, 10019, 7076})
        EXPECT_NE(FindJobCommand(id), nullptr) << id;
}

TEST(JobCommandTable, SelectionRules)
{
    struct Case {
        SelectionRule Rule;
        bool Row, Usable, Holds;
    };
    const Case cases[] = {
        {SelectionRule::None, false, false, true},       {SelectionRule::Row, true, false, true},
        {SelectionRule::Row, false, false, false},       {SelectionRule::Usable, false, true, true},
        {SelectionRule::Usable, true, false, false},     {SelectionRule::RowAndUsable, true, true, true},
        {SelectionRule::RowAndUsable, true, false, false}, {SelectionRule::RowAndUsable, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionRuleHolds(c.Rule, c.Row, c.Usable), c.Holds)
            << static_cast<int>(c.Rule) << c.Row << c.Usable;
}

// ---- Menus

std::vector<std::string> Flatten(const std::vector<JobMenuItem>& menu)
{
    std::vector<std::string> out;
    for (const JobMenuItem& item : menu) {
        if (item.IsSeparator()) {
            out.push_back("-");
            continue;
        }
        std::string line = item.Label.utf8_string();
        if (item.Id)
            line += "=" + std::to_string(item.Id);
        if (item.Bitmap)
            line += std::string("@") + item.Bitmap;
        out.push_back(line);
        for (const std::string& child : Flatten(item.Children))
            out.push_back("  " + child);
    }
    return out;
}

Job ManualJob(const wxString& title)
{
    Job job;
    job.Title = title;
    job.JobDataType = 3;
    job.Status = JobStatus::Manual;
    return job;
}

TEST(JobMenus, OneJobMenuByState)
{
    const std::vector<std::string> head = {
        "View backups=7011@CreateBackup", "View tests=7012@TestBackup", "View reports=7013@Reports", "-",
        "Create@CreateBackup", "  Full backup=7014@CreateBackup", "  Smart backup=7015@CreateSmartBackup",
        "  Mirror backup=7016@CreateMirrorBackup", "Restore@RestoreBackup", "  Most recent=7017", "  File=7018", "-",
        "View History=7019@Notifications"};
    // The delete stands between separators.
    const std::vector<std::string> tail = {"-", "Edit=7024", "Duplicate=7025", "Rename=7026", "-", "Delete=7027", "-",
                                           "Rush activity=7029", "Locations@Locations", "  Open destination=7030",
                                           "  Open source=7031", "View Properties=7032"};
    auto expected = [&](std::vector<std::string> middle) {
        std::vector<std::string> all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Job manual = ManualJob("Papers");
    const Job scheduled = MakeDailyJob("Photos", At(2024, 3, 1, 2));
    EXPECT_EQ(Flatten(JobContextMenu(manual, false)), expected({"Schedule=7020@Scheduled"}));
    EXPECT_EQ(Flatten(JobContextMenu(scheduled, false)), expected({"Make Manual=7021@Manual"}));
    EXPECT_EQ(Flatten(JobContextMenu(scheduled, true)),
              expected({"Make Manual=7021@Manual", "View progress=7023@Running"}));
}

TEST(JobMenus, EmptyListAndSeveralJobsMenus)
{
    EXPECT_EQ(Flatten(JobListContextMenu()),
              (std::vector<std::string>{"Add job=7006@AllJobs", "Import jobs=7007@Import", "Export jobs=7008@Export",
                                        "-", "Refresh=7010@Refresh", "-", "Delete all jobs=7009@Delete"}));
    const Job manual = ManualJob("A");
    const Job scheduled = MakeDailyJob("B", At(2024, 3, 1, 2));
    const std::vector<std::string> withManual = {"Create backups=7065@CreateBackup", "Make manual=7022@Manual",
                                                 "Rush selected jobs=7064", "-", "Delete selected jobs=7028"};
    const std::vector<std::string> without = {"Create backups=7065@CreateBackup", "Rush selected jobs=7064", "-",
                                              "Delete selected jobs=7028"};
    // Offered when any selected job is not manual, whatever its place in the selection.
    EXPECT_EQ(Flatten(SelectionContextMenu({scheduled, manual})), withManual);
    EXPECT_EQ(Flatten(SelectionContextMenu({manual, scheduled})), withManual);
    EXPECT_EQ(Flatten(SelectionContextMenu({manual, manual})), without);
    // A row whose job is gone (a default job) decides nothing.
    EXPECT_EQ(Flatten(SelectionContextMenu({manual, Job()})), without);
}

TEST(JobMenus, WhichMenuOpens)
{
    EXPECT_EQ(ChooseJobMenu(0, false), JobMenuKind::JobList);
    EXPECT_EQ(ChooseJobMenu(1, true), JobMenuKind::Job);
    EXPECT_EQ(ChooseJobMenu(1, false), JobMenuKind::None);
    EXPECT_EQ(ChooseJobMenu(2, false), JobMenuKind::Selection);
    EXPECT_EQ(ChooseJobMenu(5, true), JobMenuKind::Selection);
}

// ---- Categories and cells

TEST(JobCategories, RowsAndMembership)
{
    const auto& rows = JobCategoryRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_STREQ(rows[0].Label, "   All Jobs");
    EXPECT_STREQ(rows[3].Label, "   Event Based");
    EXPECT_STREQ(rows[2].Bitmap, "Schedules");
    EXPECT_EQ(JobCategoryOfRow(-1), JobCategory::AllJobs);
    EXPECT_EQ(JobCategoryOfRow(1), JobCategory::Running);
    EXPECT_EQ(JobCategoryOfRow(4), JobCategory::Manual);
    EXPECT_EQ(JobCategoryOfRow(5), JobCategory::AllJobs);

    std::vector<Job> jobs;
    const JobStatus statuses[] = {JobStatus::Enabled, JobStatus::Manual,   JobStatus::Failed,    JobStatus::Running,
                                  JobStatus::Scheduled, JobStatus::Warnings, JobStatus::EventBased, JobStatus::Manual};
    for (JobStatus status : statuses) {
        Job job;
        job.Title = wxString::Format("J%zu", jobs.size());
        job.Status = status;
        jobs.push_back(job);
    }
    auto titles = [&](JobCategory category) {
        std::string out;
        for (const Job& job : JobsInCategory(jobs, category))
            out += job.Title.utf8_string() + " ";
        return out;
    };
    EXPECT_EQ(titles(JobCategory::AllJobs), "J0 J1 J2 J3 J4 J5 J6 J7 ");
    EXPECT_EQ(titles(JobCategory::None), "J0 J1 J2 J3 J4 J5 J6 J7 ");
    EXPECT_EQ(titles(JobCategory::Running), "J3 ");
    EXPECT_EQ(titles(JobCategory::Scheduled), "J4 ");
    EXPECT_EQ(titles(JobCategory::EventBased), "J6 ");
    EXPECT_EQ(titles(JobCategory::Manual), "J1 J7 ");
}

TEST(JobCells, ActivationByCellAndSummary)
{
    EXPECT_EQ(ActivationCommandForCell(JobListCell::Title), ActivationCommand::Rename);
    EXPECT_EQ(ActivationCommandForCell(JobListCell::Description), ActivationCommand::EditDescription);
    EXPECT_EQ(ActivationCommandForCell(JobListCell::Other), ActivationCommand::Edit);
    Job job = MakeDailyJob("Photos", At(2024, 3, 1, 2));
    job.SourceSize = -1;
    EXPECT_TRUE(JobSummaryText(job).StartsWith("Summary: Source Size: Checking. , Files in Source: Checking. ,"));
    job.SourceSize = 1536;
    job.SourceFileCount = 7;
    EXPECT_EQ(JobSummaryText(job).utf8_string(),
              "Summary: Source Size: 1.5 KB , Files in Source: 7 , Backup Collection Size: 0 bytes");
}

// Several selected jobs are summed up together, never shown as one of them.
TEST(JobCells, SelectionSummaryAddsUpSeveralJobs)
{
    Job photos = MakeDailyJob("Photos", At(2024, 3, 1, 2));
    photos.SourceSize = 1024;
    photos.SourceFileCount = 7;
    Job music = MakeDailyJob("Music", At(2024, 3, 1, 3));
    music.SourceSize = 2048;
    music.SourceFileCount = 5;
    Job counting = MakeDailyJob("Counting", At(2024, 3, 1, 4));
    counting.SourceSize = -1;
    EXPECT_EQ(SelectionSummaryText({}), wxString());
    EXPECT_EQ(SelectionSummaryText({photos}), JobSummaryText(photos)) << "one job keeps its own summary";
    EXPECT_EQ(SelectionSummaryText({photos, music}).utf8_string(),
              "2 jobs selected: Source Size: 3.0 KB , Files in Source: 12 , Backup Collection Size: 0 bytes");
    EXPECT_TRUE(SelectionSummaryText({photos, counting, music})
                    .StartsWith("3 jobs selected: Source Size: Checking. , Files in Source: Checking. ,"))
        << "no total while a source is still being counted";
    Job empty = MakeDailyJob("Empty", At(2024, 3, 1, 5));
    empty.SourceSize = 0;
    empty.SourceFileCount = 0;
    EXPECT_EQ(SelectionSummaryText({photos, empty}).AfterFirst(':'), JobSummaryText(photos).AfterFirst(':'))
        << "one summary line, however many jobs it sums up";
}

// ---- List edits

class JobListEditsTest : public ::testing::Test {
protected:
    // The engine holds the request queues it was made with: they are cleared, not replaced.
    JobListEditsTest() { BackupRequestQueues::Get().Clear(); }
    ~JobListEditsTest() override { BackupRequestQueues::Get().Clear(); }
    JobManager& Jobs() { return JobManager::Get(); }
    static bool JobFileExists(const wxString& title)
    {
        return fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath(title)));
    }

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

TEST_F(JobListEditsTest, RenameTitleRules)
{
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Photos", At(2024, 3, 1, 2))));
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Music", At(2024, 3, 1, 2))));
    using R = JobManager::RenameResult;
    struct Case {
        const char* NewTitle;
        R Result;
    };
    const Case cases[] = {
        {"Pho/tos", R::InvalidCharacters}, {"a:b", R::InvalidCharacters}, {"a\"b", R::InvalidCharacters},
        {"", R::Unchanged},                {"Photos", R::Unchanged},     {"Music", R::Taken},
        {" Photos", R::InvalidTitle},      {"..", R::InvalidTitle},      {"photos", R::Renamed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Jobs().CheckRename("Photos", wxString::FromUTF8(c.NewTitle)), c.Result) << c.NewTitle;
    EXPECT_EQ(Jobs().CheckRename("Gone", "Other"), R::Gone);
    // Refused renames change nothing.
    SettingsFileParser::SaveJob(Jobs().GetJob("Photos"));
    EXPECT_EQ(Jobs().RenameJob("Photos", "Music"), R::Taken);
    EXPECT_TRUE(JobFileExists("Photos"));
    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"Photos", "Music"}));
}

TEST_F(JobListEditsTest, RenameCarriesTheJobsDataAndListsItLast)
{
    Job photos = MakeDailyJob("Photos", At(2024, 3, 1, 2));
    photos.SetBackupEntry(At(2024, 3, 2, 2), "/dest/Harbell/Photos/a.zip", "Full", 10, "Local", {});
    ASSERT_TRUE(Jobs().AddJob(photos));
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Music", At(2024, 3, 1, 2))));
    SettingsFileParser::SaveJob(photos);

    // Per-job data of the old title: catalogue, notes, failed runs, tests and logs.
    const Job stored = Jobs().GetJob("Photos");
    WriteFile(ToFsPath(stored.GetBackupsDataFolder() + "backups.xml"), "catalogue");
    WriteFile(ToFsPath(stored.GetNotesFolder() + "notes.xml"), "notes");
    WriteFile(ToFsPath(stored.GetFailedBackupsFolder() + "failed.xml"), "failed");
    const wxString logsFolder = GetFolderOfFile(RecentLogs::GetBackupsFilePath("Photos"));
    RecentLogEntry entry;
    entry.JobTitle = "Photos";
    entry.Began = "2024-03-02-02:00:00";
    entry.File = logsFolder + "run.html";
    ASSERT_TRUE(RecentLogs::AppendBackupEntry(entry));
    entry.BackupFile = "/dest/Harbell/Photos/a.zip";
    entry.File = GetFolderOfFile(RecentLogs::GetTestsFilePath("Photos")) + "test.html";
    ASSERT_TRUE(RecentLogs::AppendTestEntry(entry));

    ASSERT_EQ(Jobs().RenameJob("Photos", "Holiday Photos"), JobManager::RenameResult::Renamed);

    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"Music", "Holiday Photos"}));
    EXPECT_EQ(m_view.Rows, (std::vector<std::string>{"Music", "Holiday Photos"}));
    EXPECT_FALSE(JobFileExists("Photos"));
    EXPECT_TRUE(JobFileExists("Holiday Photos"));
    EXPECT_EQ(Jobs().GetJob("Holiday Photos").Backups.size(), 1u);

    const fs::path data = ToFsPath(GetDataFolder());
    EXPECT_EQ(ReadFile(data / "Backups/Holiday Photos/backups.xml"), "catalogue");
    EXPECT_EQ(ReadFile(data / "Notes/Holiday Photos/notes.xml"), "notes");
    EXPECT_EQ(ReadFile(data / "FailedBackups/Holiday Photos/failed.xml"), "failed");
    for (const char* old : {"Backups/Photos", "Notes/Photos", "FailedBackups/Photos", "BackupTests/Photos"})
        EXPECT_FALSE(fs::exists(data / old)) << old;

    const auto logs = RecentLogs::Load(RecentLogs::GetBackupsFilePath("Holiday Photos"));
    ASSERT_TRUE(logs && logs->size() == 1);
    EXPECT_EQ((*logs)[0].JobTitle, "Holiday Photos");
    EXPECT_EQ((*logs)[0].File, GetFolderOfFile(RecentLogs::GetBackupsFilePath("Holiday Photos")) + "run.html");
    const auto tests = RecentLogs::Load(RecentLogs::GetTestsFilePath("Holiday Photos"));
    ASSERT_TRUE(tests && tests->size() == 1);
    EXPECT_EQ((*tests)[0].JobTitle, "Holiday Photos");
    EXPECT_EQ((*tests)[0].BackupFile, "/dest/Harbell/Photos/a.zip");  // the backup itself stays where it is
    EXPECT_EQ((*tests)[0].File, GetFolderOfFile(RecentLogs::GetTestsFilePath("Holiday Photos")) + "test.html");
}

// The editor on a stored job: Cancel changes nothing; OK replaces the listed job (listed
// last); a new title in the editor renames the job with its data.
TEST_F(JobListEditsTest, EditorReplacesTheJobAndRenamesItWithItsData)
{
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Photos", At(2024, 3, 1, 2))));
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Music", At(2024, 3, 1, 2))));
    SettingsFileParser::SaveJob(Jobs().GetJob("Photos"));
    Job job = Jobs().GetJob("Photos");
    WriteFile(ToFsPath(job.GetNotesFolder() + "notes.xml"), "notes");

    EXPECT_FALSE(Jobs().OpenJobEditor(job)) << "cancelled";
    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"Photos", "Music"}));

    m_prompts.Editor = [](Job& edited) {
        edited.Description = "Edited";
        return true;
    };
    ASSERT_TRUE(Jobs().OpenJobEditor(job, EditorStart::StoredActivities));
    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"Music", "Photos"}));
    EXPECT_EQ(Jobs().GetJob("Photos").Description, "Edited");
    EXPECT_EQ(job.Description, "Edited");

    m_prompts.Editor = [](Job& edited) {
        edited.Title = "Holiday Photos";
        return true;
    };
    ASSERT_TRUE(Jobs().OpenJobEditor(job));
    EXPECT_EQ(job.Title, "Holiday Photos");
    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"Music", "Holiday Photos"}));
    EXPECT_EQ(m_view.Rows, (std::vector<std::string>{"Music", "Holiday Photos"}));
    EXPECT_EQ(Jobs().GetJob("Holiday Photos").Description, "Edited");
    EXPECT_FALSE(JobFileExists("Photos"));
    EXPECT_EQ(ReadFile(ToFsPath(GetNotesFolder() + "Holiday Photos/notes.xml")), "notes");
    EXPECT_FALSE(fs::exists(ToFsPath(GetNotesFolder() + "Photos")));
    EXPECT_EQ(m_prompts.EditorStarts,
              (std::vector<EditorStart>{EditorStart::Stored, EditorStart::StoredActivities, EditorStart::Stored}));

    // A job taken out of the list meanwhile is not brought back.
    Job gone = Jobs().GetJob("Music");
    ASSERT_TRUE(Jobs().DeleteJob("Music"));
    EXPECT_FALSE(Jobs().OpenJobEditor(gone));
    EXPECT_FALSE(Jobs().HasJob("Music"));
}

// A run of the job that ends while the editor is open: what it stored in the listed job
// (its backup, its failed run, the status after it) outlives the edit, renamed or not.
TEST_F(JobListEditsTest, EditorKeepsWhatARunStoredWhileItWasOpen)
{
    for (const wxString& newTitle : {wxString("Photos"), wxString("Holiday Photos")}) {
        SCOPED_TRACE(newTitle.utf8_string());
        Jobs().Reset();
        ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Photos", At(2024, 3, 1, 2))));
        Job running = Jobs().GetJob("Photos");
        Jobs().SetJobStatus(running, JobStatus::Running);
        Job job = Jobs().GetJob("Photos");
        m_prompts.Editor = [&](Job& edited) {
            Job listed = Jobs().GetJob("Photos");
            Jobs().SetBackupEntry(listed, At(2024, 3, 2, 2), "/dest/Harbell/Photos/a.zip", "Full", 10,
                                  kSyncStatusLocal, std::vector<bool>(5, false));
            Jobs().AddRecentLog(listed, "Full Backup Creation", "2024-03-02-03:00:00");
            Jobs().SetJobStatus(listed, JobStatus::Warnings);
            edited.Title = newTitle;
            edited.Description = "Edited";
            return true;
        };
        ASSERT_TRUE(Jobs().OpenJobEditor(job));
        const Job stored = Jobs().GetJob(newTitle);
        EXPECT_EQ(stored.Description, "Edited");
        EXPECT_EQ(stored.Status, JobStatus::Warnings);
        ASSERT_EQ(stored.Backups.size(), 1u);
        EXPECT_EQ(stored.Backups.begin()->second.Path, "/dest/Harbell/Photos/a.zip");
        ASSERT_EQ(stored.FailedBackups.size(), 1u);
        EXPECT_EQ(stored.FailedBackups.front().first, "Full Backup Creation");
    }
}

TEST_F(JobListEditsTest, RenameLeavesAnExistingFolderOfTheNewTitleAlone)
{
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Photos", At(2024, 3, 1, 2))));
    const fs::path data = ToFsPath(GetDataFolder());
    WriteFile(data / "Notes/Photos/notes.xml", "mine");
    WriteFile(data / "Notes/Pictures/notes.xml", "someone else's");
    ASSERT_EQ(Jobs().RenameJob("Photos", "Pictures"), JobManager::RenameResult::Renamed);
    EXPECT_EQ(ReadFile(data / "Notes/Pictures/notes.xml"), "someone else's");
    EXPECT_EQ(ReadFile(data / "Notes/Photos/notes.xml"), "mine");
}

TEST_F(JobListEditsTest, DuplicateOnceThenRefused)
{
    Job photos = MakeDailyJob("Photos", At(2024, 3, 1, 2));
    photos.SetBackupEntry(At(2024, 3, 2, 2), "/dest/a.zip", "Full", 10, "Local", {});
    ASSERT_TRUE(Jobs().AddJob(photos));
    Jobs().RestartTimers();
    const Job stored = Jobs().GetJob("Photos");
    ASSERT_TRUE(stored.Timer);

    ASSERT_TRUE(Jobs().DuplicateJob(stored));
    const Job copy = Jobs().GetJob("Photos - Duplicate");
    EXPECT_TRUE(copy.Backups.empty());
    EXPECT_FALSE(copy.Timer);
    EXPECT_EQ(copy.Status, JobStatus::Scheduled);
    EXPECT_EQ(copy.BackupSchedules.size(), 1u);
    EXPECT_TRUE(JobFileExists("Photos - Duplicate"));
    EXPECT_FALSE(Jobs().DuplicateJob(stored));
    EXPECT_EQ(Jobs().GetJobCount(), 2u);
}

TEST_F(JobListEditsTest, ManualScheduleAndDelete)
{
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Photos", At(2024, 3, 1, 2))));
    Jobs().RestartTimers();
    const auto timer = Jobs().GetJob("Photos").Timer;
    ASSERT_TRUE(timer);

    ASSERT_TRUE(Jobs().MakeJobManual("Photos"));
    Job photos = Jobs().GetJob("Photos");
    EXPECT_EQ(photos.Status, JobStatus::Manual);
    EXPECT_FALSE(photos.BackupSchedules[0].Enabled);
    EXPECT_TRUE(JobFileExists("Photos"));

    // Exactly one schedule: "Schedule" enables it; with two the editor decides.
    ASSERT_TRUE(Jobs().EnableOnlySchedule("Photos"));
    photos = Jobs().GetJob("Photos");
    EXPECT_EQ(photos.Status, JobStatus::Scheduled);
    EXPECT_TRUE(photos.BackupSchedules[0].Enabled);
    Job two = MakeDailyJob("Two", At(2024, 3, 1, 2));
    TestSchedule test;
    test.Title = "weekly test";
    two.AddTestSchedule(test);
    ASSERT_TRUE(Jobs().AddJob(two));
    EXPECT_FALSE(Jobs().EnableOnlySchedule("Two"));
    EXPECT_FALSE(Jobs().MakeJobManual("Gone"));

    // Deleting leaves the job's data; only the file, the entry and the row go.
    WriteFile(ToFsPath(photos.GetNotesFolder() + "notes.xml"), "notes");
    ASSERT_TRUE(Jobs().DeleteJob("Photos"));
    EXPECT_FALSE(Jobs().HasJob("Photos"));
    EXPECT_FALSE(JobFileExists("Photos"));
    EXPECT_EQ(m_view.Rows, (std::vector<std::string>{"Two"}));
    EXPECT_TRUE(fs::exists(ToFsPath(GetNotesFolder() + "Photos/notes.xml")));
    EXPECT_FALSE(Jobs().DeleteJob("Photos"));

    Jobs().DeleteAllJobs();
    EXPECT_EQ(Jobs().GetJobCount(), 0u);
    EXPECT_TRUE(m_view.Rows.empty());
}

TEST_F(JobListEditsTest, NewDescription)
{
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Photos", At(2024, 3, 1, 2))));
    ASSERT_TRUE(Jobs().AddJob(MakeDailyJob("Music", At(2024, 3, 1, 2))));
    EXPECT_FALSE(Jobs().SetJobDescription("Photos", ""));
    EXPECT_FALSE(Jobs().SetJobDescription("Photos", "daily"));
    ASSERT_TRUE(Jobs().SetJobDescription("Photos", "holidays"));
    EXPECT_EQ(Jobs().GetJob("Photos").Description, "holidays");
    EXPECT_EQ(Jobs().GetJobTitles(), (std::vector<wxString>{"Music", "Photos"}));
    EXPECT_TRUE(JobFileExists("Photos"));
}

}  // namespace
