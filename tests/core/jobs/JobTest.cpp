#include <gtest/gtest.h>

#include "core/jobs/Job.h"
#include "core/jobs/JobTimer.h"
#include "core/jobs/JobTitle.h"
#include "tests/core/jobs/JobsTestSupport.h"

namespace {

class JobTest : public ::testing::Test {
protected:
    ScopedTimeZone m_zone{"Europe/Berlin"};
    FakeClock m_clock{At(2024, 3, 5, 12, 0, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
};

BackupSchedule Active(int type, const wxDateTime& start, const wxString& title = "s")
{
    BackupSchedule s;
    s.Title = title;
    s.Enabled = true;
    s.DailyBackupOption = true;
    s.OnceFrequency = true;
    s.StartDateTime = start;
    s.ScheduleType = type;
    return s;
}

TestSchedule ActiveTest(const wxDateTime& start, const wxString& title = "t")
{
    TestSchedule s;
    s.Title = title;
    s.Enabled = true;
    s.DailyBackupOption = true;
    s.OnceFrequency = true;
    s.StartDateTime = start;
    return s;
}

BackupSchedule OneTimeAt(const wxDateTime& start)
{
    BackupSchedule schedule = Active(0, start, "once");
    schedule.DailyBackupOption = false;
    schedule.OneTimeBackupOption = true;
    return schedule;
}

Job Valid(const wxString& title = "Photos")
{
    Job job;
    job.Title = title;
    job.JobDataType = 0;
    job.FileComparisonMode = 0;
    return job;
}

TEST_F(JobTest, DefaultJobIsInvalidWithItsDefaults)
{
    const Job job;
    EXPECT_EQ(job.JobDataType, 5);
    EXPECT_EQ(job.FileComparisonMode, 3);
    EXPECT_EQ(job.ArchiveCompressionLevel, 5);
    EXPECT_EQ(job.Status, JobStatus::Scheduled);
    EXPECT_TRUE(job.Dropbox.Enabled && job.pCloud.Enabled && job.GoogleDrive.Enabled && job.OneDrive.Enabled);
    EXPECT_TRUE(job.Dropbox.DisplayName.empty());
    EXPECT_FALSE(job.FTP.Enabled);
    EXPECT_EQ(job.FTP.RemotePort, 0);
    EXPECT_EQ(job.FTP.LogonType, 1);
    EXPECT_FALSE(job.Timer);
    EXPECT_FALSE(job.IsValid());
    EXPECT_EQ(job.GetJobDataTypeText(), "Other");
    EXPECT_EQ(GetSourceKindText(static_cast<SourceKind>(3)), "");
}

TEST_F(JobTest, CollectionsKeepTheirInvariants)
{
    Job job;
    EXPECT_FALSE(job.AddSource(SourceKind::Unknown, "/a"));
    EXPECT_FALSE(job.AddSource(SourceKind::File, ""));
    EXPECT_TRUE(job.AddSource(SourceKind::Folder, "/data/A"));
    EXPECT_FALSE(job.AddSource(SourceKind::File, "/data/A")) << "same path, other kind";
    EXPECT_TRUE(job.AddSource(SourceKind::Folder, "/data/a")) << "case counts";
    EXPECT_TRUE(job.AddSource(SourceKind::File, "/data/f.txt"));
    job.RemoveFileSources();
    ASSERT_EQ(job.BackupSources.size(), 2u);
    job.RemoveSource("/data/A");
    ASSERT_EQ(job.BackupSources.size(), 1u);
    EXPECT_EQ(job.BackupSources[0].Path, "/data/a");

    EXPECT_TRUE(job.AddExcludedFile("/x"));
    EXPECT_FALSE(job.AddExcludedFile("/x"));
    EXPECT_EQ(job.ExcludedFiles.size(), 1u);

    BackupAction run{BackupActionType::RunCommand, "Notify", "/bin/true", ""};
    BackupAction same = run;
    same.CommandText = "/bin/false";
    EXPECT_TRUE(job.AddPreBackupAction(run));
    EXPECT_FALSE(job.AddPreBackupAction(same));
    EXPECT_TRUE(job.RemovePreBackupAction(same));
    EXPECT_TRUE(job.PreBackupActions.empty());

    job.AddStorageDevice({true, "USB", "/media/usb", "1234"});
    job.AddStorageDevice({false, "Renamed", "/media/usb2", "1234"});
    ASSERT_EQ(job.StorageDevices.size(), 1u);
    EXPECT_EQ(job.StorageDevices[0].DeviceLabel, "Renamed");
    EXPECT_FALSE(job.StorageDevices[0].BackupToDevice);

    job.AddBackupNote({"01/03/2024 - 10:00 AM", wxInvalidDateTime, "/b/1.zip", "first"});
    job.SetBackupNote({"02/03/2024 - 10:00 AM", At(2024, 3, 2), "/b/2.zip", ""});
    ASSERT_EQ(job.BackupNotes.size(), 2u) << "an empty note text is accepted";
    job.SetBackupNote({"02/03/2024 - 10:00 AM", At(2024, 3, 3), "/b/2.zip", "changed"});
    ASSERT_EQ(job.BackupNotes.size(), 2u);
    EXPECT_EQ(job.FindBackupNote("02/03/2024 - 10:00 AM").Note, "changed");
    EXPECT_EQ(job.FindBackupNote("02/03/2024 - 10:00 AM").File, "/b/2.zip");
    EXPECT_FALSE(job.FindBackupNote("none").LastSaved.IsValid());
    // Another backup made in the same minute has its own note.
    job.SetBackupNote({"02/03/2024 - 10:00 AM", At(2024, 3, 3), "/b/3.zip", "third"});
    ASSERT_EQ(job.BackupNotes.size(), 3u);
    EXPECT_EQ(job.FindNoteOfBackup("/b/2.zip").Note, "changed");
    EXPECT_EQ(job.FindNoteOfBackup("/b/3.zip").Note, "third");
    EXPECT_TRUE(job.FindNoteOfBackup("/b/4.zip").Note.empty());

    const BackupSchedule s = Active(0, At(2024, 3, 1, 2));
    BackupSchedule renamed = s;
    renamed.Title = "other";
    job.AddBackupSchedule(s);
    job.AddBackupSchedule(renamed);
    EXPECT_EQ(job.BackupSchedules.size(), 1u);

    job.SetBackupEntry(At(2024, 3, 1), "/b/1.zip", "Full", 10, "Local", {false, false, false, false, false});
    job.SetBackupSyncStatus("/b/1.zip", StorageService::FTP);
    job.SetBackupSyncStatus("/b/1.zip", static_cast<StorageService>(6));
    job.SetBackupSyncStatus("/none", StorageService::Dropbox);
    const BackupEntry& entry = job.Backups.begin()->second;
    EXPECT_EQ(entry.SyncStatus, "Remote");
    EXPECT_TRUE(entry.UploadedToFTP);
    EXPECT_FALSE(entry.UploadedToDropbox || entry.UploadedToPCloud || entry.UploadedToGoogleDrive ||
                 entry.UploadedToOneDrive);
    EXPECT_EQ(job.GetBackupDate("/b/1.zip"), At(2024, 3, 1));
    EXPECT_FALSE(job.GetBackupDate("/none").IsValid());

    BackupTestRecord record;
    job.SetBackupTestRecord(record);
    EXPECT_TRUE(job.BackupTests.empty()) << "a record without a start time is ignored";
    record.Began = At(2024, 3, 2);
    record.BackupFile = "/b/1.zip";
    record.File = "/logs/1";
    job.SetBackupTestRecord(record);
    record.File = "/logs/2";
    job.SetBackupTestRecord(record);
    ASSERT_EQ(job.BackupTests.size(), 1u);
    EXPECT_EQ(job.GetTestedBackupFile("/logs/2"), "/b/1.zip");

    job.AddRecentLog("Full Backup Creation", "");
    job.AddRecentLog("Full Backup Creation", "2024-03-01-10:00:00");
    EXPECT_EQ(job.FailedBackups.size(), 1u);
}

TEST_F(JobTest, AssignmentBakesInTheDestinationAndCopiesShareTheTimer)
{
    Job source = Valid();
    source.TemporaryBackupLocation = "/mnt/once";
    source.Timer = std::make_shared<JobTimer>(source);
    const Job copy(source);
    EXPECT_EQ(copy.BackupLocation, "/mnt/once/") << "a copy made either way is the same job";
    EXPECT_EQ(copy.TemporaryBackupLocation, "/mnt/once/");
    Job assigned;
    assigned = source;
    EXPECT_EQ(assigned.BackupLocation, "/mnt/once/");
    EXPECT_EQ(assigned.TemporaryBackupLocation, "/mnt/once/");
    EXPECT_EQ(assigned.Timer, source.Timer);
    EXPECT_EQ(copy.Timer, source.Timer);
}

TEST_F(JobTest, PlanningTable)
{
    const wxDateTime now = m_clock.Now();
    struct Case {
        const char* name;
        std::function<void(Job&)> setup;
        ActivityType type;
        const char* text;
        JobStatus loaded;
        bool valid;
    };
    const Case cases[] = {
        {"no schedule and no flag is manual", [](Job&) {}, ActivityType::Manual, "Manual", JobStatus::Manual, true},
        {"power resumed with a schedule", [](Job& j) { j.RunOnPowerResumed = true; j.AddBackupSchedule(Active(2, At(2024, 3, 1, 2))); },
         ActivityType::Incremental, "06/03/2024 - 02:00 AM", JobStatus::Scheduled, true},  // the schedule keeps running
        {"power resumed beside an inactive schedule", [](Job& j) { j.RunOnPowerResumed = true; auto s = Active(2, At(2024, 3, 1, 2)); s.Enabled = false; j.AddBackupSchedule(s); },
         ActivityType::Full, "Power Resumes", JobStatus::EventBased, true},
        {"system startup only", [](Job& j) { j.RunOnSystemStartup = true; }, ActivityType::Full, "System Startup",
         JobStatus::EventBased, true},
        {"device connected only", [](Job& j) { j.RunOnDeviceConnected = true; }, ActivityType::Full, "Event Based",
         JobStatus::EventBased, true},
        {"mirror schedule", [](Job& j) { j.AddBackupSchedule(Active(3, At(2024, 3, 1, 14))); }, ActivityType::Mirror,
         "05/03/2024 - 02:00 PM", JobStatus::Scheduled, true},
        {"schedule without a type", [](Job& j) { j.AddBackupSchedule(Active(4, At(2024, 3, 1, 14))); },
         ActivityType::None, "Not Scheduled", JobStatus::Scheduled, false},
        {"test schedule", [](Job& j) { j.AddTestSchedule(ActiveTest(At(2024, 3, 1, 0, 30))); }, ActivityType::Test,
         "06/03/2024 - 12:30 AM", JobStatus::Scheduled, true},
        {"disabled schedule is manual", [](Job& j) { auto s = Active(0, At(2024, 3, 1, 14)); s.Enabled = false; j.AddBackupSchedule(s); },
         ActivityType::Manual, "Manual", JobStatus::Manual, true},
        {"title with a separator", [](Job& j) { j.Title = "a/b"; }, ActivityType::Manual, "Manual", JobStatus::Manual,
         false},
        // A one-time run that has been starts nothing more: the job shows as manual, or as
        // event based when an event still starts it.
        {"one-time run ahead", [](Job& j) { j.AddBackupSchedule(OneTimeAt(At(2024, 3, 6, 8))); }, ActivityType::Full,
         "06/03/2024 - 08:00 AM", JobStatus::Scheduled, true},
        {"one-time run passed", [](Job& j) { j.AddBackupSchedule(OneTimeAt(At(2024, 3, 5, 8))); }, ActivityType::Full,
         "Not Scheduled", JobStatus::Manual, true},
        {"one-time run passed, system startup",
         [](Job& j) { j.RunOnSystemStartup = true; j.AddBackupSchedule(OneTimeAt(At(2024, 3, 5, 8))); },
         ActivityType::Full, "System Startup", JobStatus::EventBased, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = Valid();
        c.setup(job);
        EXPECT_EQ(job.GetNextActivityType(now), c.type);
        EXPECT_EQ(job.GetNextActivityText(now), c.text);
        EXPECT_EQ(job.GetLoadedStatus(), c.loaded);
        EXPECT_EQ(job.IsValid(), c.valid);
    }
}

// The next activity comes from one schedule: the one whose run is due first, with
// its own kind of backup.
TEST_F(JobTest, NextActivityTimeAndTypeComeFromTheSameSchedule)
{
    const wxDateTime now = At(2024, 3, 5, 12, 0, 0);
    Job job = Valid();
    job.AddBackupSchedule(Active(0, At(2024, 3, 1, 23), "full at 23"));
    job.AddBackupSchedule(Active(2, At(2024, 3, 1, 14), "incremental at 14"));
    job.AddTestSchedule(ActiveTest(At(2024, 3, 1, 18)));
    EXPECT_EQ(job.GetNextActivityType(now), ActivityType::Incremental);
    EXPECT_EQ(job.GetNextActivityTime(now), At(2024, 3, 5, 14));
    EXPECT_EQ(job.GetSecondsToNextActivity(now), 2 * 3600);

    const wxDateTime evening = At(2024, 3, 5, 15, 0, 0);
    EXPECT_EQ(job.GetNextActivityType(evening), ActivityType::Test);
    EXPECT_EQ(job.GetNextActivityTime(evening), At(2024, 3, 5, 18));

    // A one-time run in the past does not hide the runs still ahead.
    BackupSchedule once = Active(1, At(2024, 3, 1, 8), "once");
    once.DailyBackupOption = false;
    once.OneTimeBackupOption = true;
    Job withPast = Valid();
    withPast.AddBackupSchedule(once);
    EXPECT_EQ(withPast.GetNextActivityType(now), ActivityType::Differential);
    EXPECT_LT(withPast.GetSecondsToNextActivity(now), 0) << "a past one-time run arms no timer";
    withPast.AddBackupSchedule(Active(0, At(2024, 3, 1, 20)));
    EXPECT_EQ(withPast.GetNextActivityType(now), ActivityType::Full);
    EXPECT_EQ(withPast.GetNextActivityTime(now), At(2024, 3, 5, 20));

    EXPECT_EQ(Valid().GetSecondsToNextActivity(now), 0) << "no active schedule";
}

TEST_F(JobTest, ActivateScheduleEnablesTheBackupScheduleFirst)
{
    Job job = Valid();
    BackupSchedule b = Active(0, At(2024, 3, 1, 9), "Nightly");
    b.Enabled = false;
    TestSchedule t = ActiveTest(At(2024, 3, 1, 9), "Nightly");
    t.Enabled = false;
    job.AddBackupSchedule(b);
    job.AddTestSchedule(t);
    job.Status = JobStatus::Manual;
    EXPECT_FALSE(job.ActivateSchedule("nightly"));
    EXPECT_EQ(job.Status, JobStatus::Manual);
    EXPECT_TRUE(job.ActivateSchedule("Nightly"));
    EXPECT_TRUE(job.BackupSchedules[0].Enabled);
    EXPECT_FALSE(job.TestSchedules[0].Enabled);
    EXPECT_EQ(job.Status, JobStatus::Scheduled);
    EXPECT_EQ(job.GetActiveScheduleTitle(), "Nightly");
    EXPECT_EQ(job.GetActiveFullSchedule().Title, "Nightly");
    EXPECT_EQ(job.GetActiveMirrorSchedule().ScheduleType, 4);
    EXPECT_TRUE(job.GetActiveTestSchedule().TestMostRecentOnly);
}

// The job list's "Active Schedule": a one-time schedule whose time has passed runs no more
// and is not shown; repeating schedules are.
TEST(Job, ActiveScheduleTitleLeavesOutAOneTimeScheduleThatHasRun)
{
    const wxDateTime now = At(2026, 5, 10, 12);
    struct Case {
        const char* name;
        std::vector<BackupSchedule> schedules;
        const char* shown;
    };
    BackupSchedule inactive = OneTimeAt(At(2026, 5, 11, 9));
    inactive.Enabled = false;
    BackupSchedule daily = Active(0, At(2026, 1, 1, 9), "Nightly");
    BackupSchedule ranOnce = OneTimeAt(At(2026, 5, 9, 9));
    ranOnce.Title = "Once on Saturday";
    BackupSchedule comingOnce = OneTimeAt(At(2026, 5, 11, 9));
    comingOnce.Title = "Once on Monday";
    const Case kCases[] = {
        {"a one-time schedule still to come", {comingOnce}, "Once on Monday"},
        {"a one-time schedule that has run", {ranOnce}, "Not Scheduled"},
        {"a daily schedule that began earlier", {daily}, "Nightly"},
        {"a run one-time schedule before a daily one", {ranOnce, daily}, "Nightly"},
        {"an inactive schedule", {inactive}, "Not Scheduled"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Job job = Valid();
        for (const BackupSchedule& schedule : c.schedules)
            job.AddBackupSchedule(schedule);
        EXPECT_EQ(job.GetActiveScheduleTitle(now), c.shown);
    }
}

TEST(JobTitleRule, Table)
{
    struct Case {
        wxString title;
        JobTitleProblem problem;
    };
    const Case cases[] = {
        {"Photos 2024", JobTitleProblem::None},
        {wxString::FromUTF8("Fotos – Überblick: alles"), JobTitleProblem::None},
        {"a:b*c?", JobTitleProblem::None},
        {"", JobTitleProblem::Empty},
        {".", JobTitleProblem::DotName},
        {"..", JobTitleProblem::DotName},
        {"...", JobTitleProblem::None},
        {"../etc", JobTitleProblem::Separator},
        {"a\\b", JobTitleProblem::Separator},
        {"line\nbreak", JobTitleProblem::ControlCharacter},
        {wxString("nul") + wxUniChar(0x7F), JobTitleProblem::ControlCharacter},
        {" leading", JobTitleProblem::OuterBlank},
        {"trailing ", JobTitleProblem::OuterBlank},
        {wxString(wxUniChar(0xA0)) + "nbsp", JobTitleProblem::OuterBlank},
        {wxString('x', kMaxJobTitleLength), JobTitleProblem::None},
        {wxString('x', kMaxJobTitleLength + 1), JobTitleProblem::TooLong},
        {wxString(wxUniChar(0x20AC), 100), JobTitleProblem::TooLong},  // 300 UTF-8 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.utf8_string());
        EXPECT_EQ(CheckJobTitle(c.title), c.problem);
        EXPECT_EQ(JobTitleProblemText(c.problem).empty(), c.problem == JobTitleProblem::None);
    }
}

}  // namespace
