#include <gtest/gtest.h>

#include "core/app/DashboardRows.h"
#include "core/app/ShownNotification.h"
#include "core/common/Formatting.h"
#include "tests/support/TestSupport.h"

namespace {

const wxDateTime kNow(15, wxDateTime::Mar, 2024, 12, 0, 0);

Job WithBackups(const wxString& title, std::initializer_list<std::pair<wxDateTime, const char*>> backups)
{
    Job job;
    job.Title = title;
    job.JobDataType = 1;
    for (const auto& [when, type] : backups)
        job.Backups[when].Type = type;
    return job;
}

TEST(DashboardRowsTest, UpcomingListsSplitTestsFromBackupsAndLeaveManualJobsOut)
{
    Job manual = WithBackups("Manual", {});
    Job startup = WithBackups("Startup", {});
    startup.RunOnSystemStartup = true;
    Job tests = WithBackups("Tests", {});
    TestSchedule schedule;
    schedule.Enabled = true;
    schedule.OneTimeBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.StartDateTime = kNow + wxTimeSpan::Hours(2);
    schedule.TestAllAvailable = false;
    schedule.TestMostRecentOnly = false;
    tests.TestSchedules = {schedule};

    const DashboardRows rows = BuildDashboardRows({manual, startup, tests}, {}, kNow);
    ASSERT_EQ(rows.UpcomingBackups.size(), 1u);
    EXPECT_EQ(rows.UpcomingBackups[0][0], (DashboardCell{"CreateBackup", "   Full"}));
    EXPECT_EQ(rows.UpcomingBackups[0][1], (DashboardCell{"AudioJob", "   Startup"}));
    // An event is no date: it has the events' picture, not the clock's.
    EXPECT_EQ(rows.UpcomingBackups[0][2], (DashboardCell{"TimeEvent", "   " + startup.GetNextActivityText(kNow)}));
    ASSERT_EQ(rows.UpcomingTests.size(), 1u);
    EXPECT_EQ(rows.UpcomingTests[0][0], (DashboardCell{"TestBackup", "Test Last"}));
    EXPECT_EQ(rows.UpcomingTests[0][1], (DashboardCell{"AudioJob", "   Tests"}));
}

// The upcoming lists hold what the jobs will start: a one-time run that has been is gone
// from them, and a job it leaves with an event shows that event.
TEST(DashboardRowsTest, AOneTimeRunThatHasBeenIsNoLongerUpcoming)
{
    BackupSchedule once;
    once.Enabled = true;
    once.OneTimeBackupOption = true;
    once.ScheduleType = 0;
    once.StartDateTime = kNow - wxTimeSpan::Hours(1);
    Job passed = WithBackups("Passed", {});
    passed.BackupSchedules = {once};
    Job evented = passed;
    evented.Title = "Evented";
    evented.RunOnSystemStartup = true;
    Job ahead = WithBackups("Ahead", {});
    once.StartDateTime = kNow + wxTimeSpan::Hours(1);
    ahead.BackupSchedules = {once};

    const DashboardRows rows = BuildDashboardRows({passed, evented, ahead}, {}, kNow);
    ASSERT_EQ(rows.UpcomingBackups.size(), 2u);
    EXPECT_EQ(rows.UpcomingBackups[0][1].Text, "   Evented");
    EXPECT_EQ(rows.UpcomingBackups[0][2].Text, "   System Startup");
    EXPECT_EQ(rows.UpcomingBackups[1][1].Text, "   Ahead");
    EXPECT_EQ(rows.UpcomingBackups[1][2].Text, "   " + FormatDateTime(kNow + wxTimeSpan::Hours(1)));
    // The event left by the past run is no date; the run ahead is.
    EXPECT_EQ(rows.UpcomingBackups[0][2].Icon, "TimeEvent");
    EXPECT_EQ(rows.UpcomingBackups[1][2].Icon, "Time");
}

TEST(DashboardRowsTest, HistoryKeepsTheLastTwentyFourHoursBothEndsIncluded)
{
    const Job job = WithBackups("J", {{kNow - wxTimeSpan::Hours(24), "Full"},
                                      {kNow - wxTimeSpan::Hours(24) - wxTimeSpan::Second(), "Incremental"},
                                      {kNow, "Mirror"},
                                      {kNow + wxTimeSpan::Second(), "Differential"},
                                      {kNow - wxTimeSpan::Hours(1), "Odd"}});
    const DashboardRows rows = BuildDashboardRows({job}, {}, kNow);
    ASSERT_EQ(rows.BackupHistory.size(), 3u);
    EXPECT_EQ(rows.BackupHistory[0][0], (DashboardCell{"CreateBackup", "   Full"}));
    EXPECT_EQ(rows.BackupHistory[0][2].Text, "   14/03/2024 - 12:00 PM");
    EXPECT_EQ(rows.BackupHistory[1][0], (DashboardCell{"", "   Odd"}));
    EXPECT_EQ(rows.BackupHistory[2][0], (DashboardCell{"CreateMirrorBackup", "   Mirror"}));
}

TEST(DashboardRowsTest, NotificationsOldestFirstWithTheirStatus)
{
    const std::vector<Notification> notifications = {
        {NotificationType::Error, "failed", "01:00:00PM"},
        {static_cast<NotificationType>(4), "debug", "01:00:01PM"},
        {NotificationType::CloudUpload, "uploaded", "01:00:02PM"},
        {NotificationType::Warning, "careful", "01:00:03PM"},
    };
    const DashboardRows rows = BuildDashboardRows({}, notifications, kNow);
    ASSERT_EQ(rows.Notifications.size(), 3u);
    EXPECT_EQ(rows.Notifications[0], (DashboardRow{{"NotificationError", "Error"}, {"", "failed"}}));
    EXPECT_EQ(rows.Notifications[1], (DashboardRow{{"NotificationCloudUpload", "Success"}, {"", "uploaded"}}));
    EXPECT_EQ(rows.Notifications[2], (DashboardRow{{"NotificationWarning", "Warning"}, {"", "careful"}}));
    EXPECT_TRUE(rows.UpcomingBackups.empty());
    EXPECT_TRUE(rows.BackupHistory.empty());
}

// The history keeps each message as it was composed: in English, in the interface language,
// or (a run's summary around an English activity) in both. Ours show in the interface
// language with their parts (titles, file and service names) as stored; others as stored.
TEST(DashboardRowsTest, NotificationsOfOursShowInTheInterfaceLanguage)
{
    ScopedTranslations german({
        {"Job: \"%s\" %s %s. Time taken: %s.", "Auftrag \xE2\x80\x9E%s\xE2\x80\x9C: %s \xE2\x80\x93 %s. Ben\xC3\xB6tigte Zeit: %s."},
        {"%s Creation", "Erstellung: %s"},
        {"Full Backup", "Vollsicherung"},
        {"Completed Successfully", "Erfolgreich"},
        {"Failed", "Fehlgeschlagen"},
        {"Canceled", "Abgebrochen"},
        {"%s: Upload of \"%s\" canceled.", "%s: Hochladen von \xE2\x80\x9E%s\xE2\x80\x9C abgebrochen."},
        {"Dropbox: File: \"%s\" uploaded successfully.", "Dropbox: Datei \xE2\x80\x9E%s\xE2\x80\x9C hochgeladen."},
        {"Full backup created: \"%s\".", "Vollsicherung erstellt: \xE2\x80\x9E%s\xE2\x80\x9C."},
        {"%d/%m/%Y - %I:%M %p", "%d.%m.%Y, %H:%M"},
    });
    const struct {
        const char* name;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"summary in English", "Job: \"Family Photos\" Full Backup Creation Completed Successfully. Time taken: 1 s.",
         "Auftrag \xE2\x80\x9E" "Family Photos\xE2\x80\x9C: Erstellung: Vollsicherung \xE2\x80\x93 Erfolgreich. "
         "Ben\xC3\xB6tigte Zeit: 1 s."},
        {"summary around an English activity",
         "Auftrag \xE2\x80\x9E" "Music\xE2\x80\x9C: Erstellung: Full Backup \xE2\x80\x93 Fehlgeschlagen. "
         "Ben\xC3\xB6tigte Zeit: 0 s.",
         "Auftrag \xE2\x80\x9E" "Music\xE2\x80\x9C: Erstellung: Vollsicherung \xE2\x80\x93 Fehlgeschlagen. "
         "Ben\xC3\xB6tigte Zeit: 0 s."},
        {"title holding words of the pattern", "Job: \"Failed Backup Creation\" Full Backup Creation Canceled. Time taken: 2 min.",
         "Auftrag \xE2\x80\x9E" "Failed Backup Creation\xE2\x80\x9C: Erstellung: Vollsicherung \xE2\x80\x93 Abgebrochen. "
         "Ben\xC3\xB6tigte Zeit: 2 min."},
        {"unknown run name as stored", "Job: \"Docs\" Snapshot Restore Failed. Time taken: 0 s.",
         "Auftrag \xE2\x80\x9E" "Docs\xE2\x80\x9C: Snapshot Restore \xE2\x80\x93 Fehlgeschlagen. Ben\xC3\xB6tigte Zeit: 0 s."},
        {"unknown completion: not a summary", "Job: \"Docs\" Full Backup Creation Done. Time taken: 0 s.",
         "Job: \"Docs\" Full Backup Creation Done. Time taken: 0 s."},
        {"two parts, service and file", "OneDrive: Upload of \"a b.zip\" canceled.",
         "OneDrive: Hochladen von \xE2\x80\x9E" "a b.zip\xE2\x80\x9C abgebrochen."},
        {"one part", "Dropbox: File: \"x.zip\" uploaded successfully.",
         "Dropbox: Datei \xE2\x80\x9Ex.zip\xE2\x80\x9C hochgeladen."},
        {"a new archive by its shown name", "Full backup created: \"/tmp/t/dest/Music/_fMusic_25-12-2026-07-54-52.zip\".",
         "Vollsicherung erstellt: \xE2\x80\x9EMusic, 25.12.2026, 07:54\xE2\x80\x9C."},
        {"a server's text as stored", "550 Permission denied", "550 Permission denied"},
        {"pattern without its part", "Dropbox: File: \"\" uploaded successfully.",
         "Dropbox: File: \"\" uploaded successfully."},
    };
    std::vector<Notification> notifications;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownNotificationText(wxString::FromUTF8(c.stored)).utf8_string(), c.shown);
        notifications.push_back({NotificationType::Success, wxString::FromUTF8(c.stored), "01:00:00PM"});
    }
    const DashboardRows rows = BuildDashboardRows({}, notifications, kNow);
    ASSERT_EQ(rows.Notifications.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows.Notifications[i][1].Text.utf8_string(), cases[i].shown) << cases[i].name;
}

}  // namespace
