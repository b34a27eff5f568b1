#include <gtest/gtest.h>

#include "core/jobs/AddJobWizardModel.h"
#include "tests/support/TestSupport.h"

namespace {

// A job as a wizard leaves it after Basics and Sources passed.
Job BuiltJob(bool withSchedule)
{
    Job job;
    if (withSchedule)
        AddJobWizardModel::AddDefaultSchedule(job, wxDateTime(15, wxDateTime::Mar, 2026, 8, 0, 0));
    AddJobWizardModel::LeaveBasics(job, "Photos", "", 0);
    job.AddSource(SourceKind::Folder, "/home/ann/pictures/");
    return job;
}

}  // namespace

TEST(AddJobWizardModel, DefaultScheduleRunsDailyAtHalfPastTen)
{
    const BackupSchedule schedule = AddJobWizardModel::DefaultSchedule(wxDateTime(15, wxDateTime::Mar, 2026, 8, 0, 0));
    EXPECT_EQ(schedule.Title, "Daily Full Backup");
    EXPECT_EQ(schedule.Description, "This runs a daily full backup.");
    EXPECT_TRUE(schedule.Enabled && schedule.DailyBackupOption && schedule.OnceFrequency);
    EXPECT_FALSE(schedule.OneTimeBackupOption || schedule.WeeklyBackupOption || schedule.MonthlyBackupOption ||
                 schedule.RepeatedFrequency);
    EXPECT_EQ(schedule.DailyRepeatDays, 1);
    EXPECT_EQ(schedule.StartDateTime, wxDateTime(15, wxDateTime::Mar, 2026, 10, 30, 30));
    EXPECT_EQ(schedule.IntervalTime, (TimeOfDay{5, 30, 30}));
    EXPECT_EQ(schedule.JobDays, (std::vector<wxString>{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                                       "Saturday", "Sunday"}));
    EXPECT_EQ(schedule.MonthlyListOfMonths, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(schedule.ScheduleType, 0);
    EXPECT_FALSE(schedule.MirrorOnlyChanges || schedule.KeepMultipleMirrorBackups);

    Job job;
    job.RunOnDeviceConnected = true;
    AddJobWizardModel::AddDefaultSchedule(job, wxDateTime::Now());
    ASSERT_EQ(job.BackupSchedules.size(), 1u);
    EXPECT_TRUE(job.BackupSchedules[0].Enabled);
    EXPECT_FALSE(job.RunOnDeviceConnected);
    EXPECT_EQ(job.Status, JobStatus::Scheduled);
}

// The schedule a first run writes takes the interface language's words and is the active one.
TEST(AddJobWizardModel, DefaultScheduleIsWrittenInTheInterfaceLanguage)
{
    const ScopedTranslations german({{"Daily Full Backup", "T\xC3\xA4gliche Vollsicherung"},
                                     {"This runs a daily full backup.", "Dies f\xC3\xBChrt t\xC3\xA4glich eine Vollsicherung aus."}});
    Job job;
    job.Status = JobStatus::Manual;
    AddJobWizardModel::AddDefaultSchedule(job, wxDateTime(15, wxDateTime::Mar, 2026, 8, 0, 0));
    ASSERT_EQ(job.BackupSchedules.size(), 1u);
    EXPECT_EQ(job.BackupSchedules[0].Title, wxString::FromUTF8("T\xC3\xA4gliche Vollsicherung"));
    EXPECT_EQ(job.BackupSchedules[0].Description, wxString::FromUTF8("Dies f\xC3\xBChrt t\xC3\xA4glich eine Vollsicherung aus."));
    EXPECT_TRUE(job.BackupSchedules[0].Enabled);
    EXPECT_EQ(job.Status, JobStatus::Scheduled) << "the translated schedule is the one made active";
}

// The wizard's Basics page applies the job editor's title rule.
TEST(AddJobWizardModel, BasicsPageRefusals)
{
    struct Case {
        const char* title;
        int type;
        const char* message;  // empty: passes
        EditorTarget target;
    };
    const Case cases[] = {
        {"", 0, "Please provide a unique title for this job.", EditorTarget::Title},
        {"a/b", 0, "A job title can't contain these characters: /:?*\"<>| .", EditorTarget::Title},
        {"a|b", 0, "A job title can't contain these characters: /:?*\"<>| .", EditorTarget::Title},
        {"Music", 0, "This title already belongs to another job.", EditorTarget::Title},
        {"Photos", 5, "Please select the files you'd like to backup.", EditorTarget::JobType},
        {"Photos", 2, "", EditorTarget::Title},
    };
    for (const Case& c : cases) {
        const auto prompt = AddJobWizardModel::CheckBasics(c.title, c.type, {"Music", "Mail"});
        SCOPED_TRACE(c.title);
        if (!*c.message) {
            EXPECT_FALSE(prompt.has_value());
            continue;
        }
        ASSERT_TRUE(prompt.has_value());
        EXPECT_EQ(prompt->Message, c.message);
        EXPECT_EQ(prompt->Target, c.target);
    }
    // Titles that would name the wrong files: refused by the rule, with its own words.
    for (const char* title : {"..", ".", " Photos", "Photos ", "a\\b", "a\tb"})
        EXPECT_TRUE(AddJobWizardModel::CheckBasics(title, 0, {}).has_value()) << title;
}

TEST(AddJobWizardModel, LeavingBasicsAndFinishingWriteTheJob)
{
    Job job;
    EXPECT_EQ(job.FileComparisonMode, 3);
    AddJobWizardModel::LeaveBasics(job, "Photos", "Holidays", 3);
    EXPECT_EQ(job.Title, "Photos");
    EXPECT_EQ(job.Description, "Holidays");
    EXPECT_EQ(job.JobDataType, 3);
    EXPECT_EQ(job.FileComparisonMode, 0);
    const std::pair<const char*, const char*> folders[] = {{"", ""}, {"/media/usb", "/media/usb/"}, {"/", "/"},
                                                           {"/media/usb/", "/media/usb/"}};
    for (const auto& [typed, stored] : folders) {
        AddJobWizardModel::Finish(job, typed);
        EXPECT_EQ(job.BackupLocation, stored);
    }
}

// "Advanced" carries what every page holds as it stands, checked or not.
TEST(AddJobWizardModel, AdvancedCarriesEveryPagesFields)
{
    struct Case {
        const char* name;
        const char* title;
        const char* description;
        int type;
        const char* folder;
        const char* location;
    };
    const Case kCases[] = {
        {"every page filled", "Photos", "Holidays", 0, "/media/usb", "/media/usb/"},
        {"destination typed, basics changed after Next", "Photos 2", "", 3, "/media/usb/", "/media/usb/"},
        {"only a title typed", "Half", "", 5, "", ""},
        {"a title the editor will refuse", "a/b", "x", 1, "/media", "/media/"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Job job = BuiltJob(true);
        AddJobWizardModel::Advance(job, c.title, c.description, c.type, c.folder);
        EXPECT_EQ(job.Title, c.title);
        EXPECT_EQ(job.Description, c.description);
        EXPECT_EQ(job.JobDataType, c.type);
        EXPECT_EQ(job.BackupLocation, c.location);
        ASSERT_EQ(job.BackupSources.size(), 1u) << "the sources stay";
        EXPECT_EQ(job.BackupSchedules.size(), 1u) << "the first run's schedule stays";
        EXPECT_FALSE(AddJobWizardModel::ShouldStore(job, WizardEnd::Advanced)) << "the editor stores it, or nothing";
    }
}

// Only Finish hands back a job to store; Cancel and "Advanced" never store a half-built one.
TEST(AddJobWizardModel, OnlyAFinishedWizardStoresItsJob)
{
    struct Case {
        const char* name;
        Job job;
        WizardEnd end;
        bool store;
    };
    Job untouched;
    Job noSources = BuiltJob(true);
    noSources.BackupSources.clear();
    const Case cases[] = {
        {"finished, scheduled", BuiltJob(true), WizardEnd::Finished, true},
        {"finished, manual", BuiltJob(false), WizardEnd::Finished, true},
        {"cancelled after Basics", BuiltJob(true), WizardEnd::Cancelled, false},
        {"advanced after Basics", BuiltJob(true), WizardEnd::Advanced, false},
        {"cancelled untouched", untouched, WizardEnd::Cancelled, false},
        {"finished untouched", untouched, WizardEnd::Finished, false},
        {"finished without sources", noSources, WizardEnd::Finished, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddJobWizardModel::ShouldStore(c.job, c.end), c.store) << c.name;
}
