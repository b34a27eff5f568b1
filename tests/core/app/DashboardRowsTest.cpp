#include <gtest/gtest.h>

#include "core/app/DashboardRows.h"
#include "core/common/Formatting.h"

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
    EXPECT_EQ(rows.UpcomingBackups[0][2], (DashboardCell{"Time", "   " + startup.GetNextActivityText(kNow)}));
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

}  // namespace
