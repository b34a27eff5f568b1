#include <gtest/gtest.h>

#include "core/reports/ReportRequest.h"
#include "core/reports/ReportManager.h"

namespace {

TEST(ReportRequestTest, TitlesAndRangeTexts)
{
    EXPECT_EQ(ReportTitle({"Photos"}, "Backups"), "\"Photos\" - \"Backups\"");
    EXPECT_EQ(ReportTitle({"Photos", "Music"}, "Backups"), "\"Backups\" - Several Jobs");
    EXPECT_EQ(ReportDateRangeText(wxDateTime(), wxDateTime()), "ALL TIME");
    EXPECT_EQ(ReportDateRangeText(wxDateTime(1, wxDateTime::Mar, 2024), wxDateTime()), "ALL TIME");
    EXPECT_EQ(ReportDateRangeText(wxDateTime(1, wxDateTime::Mar, 2024), wxDateTime(5, wxDateTime::Apr, 2024)),
              wxString::FromUTF8("01/03/2024 \xE2\x80\x93 05/04/2024"));
    ASSERT_EQ(ReportKinds().size(), 4u);
    EXPECT_STREQ(ReportKinds()[3].Text, "   Backup Performance");
    EXPECT_EQ(BuildReportPage(7, {Job()}, "T"), wxString());
}

TEST(ReportRequestTest, OnlySetUpJobsAreReported)
{
    Job job;
    job.Title = "J";
    job.FileComparisonMode = 0;
    job.JobDataType = 1;
    EXPECT_TRUE(IsReportableJob(job));  // a manual job has a next activity
    Job unchosen = job;
    unchosen.FileComparisonMode = 3;
    EXPECT_FALSE(IsReportableJob(unchosen));
    Job untyped = job;
    untyped.JobDataType = 5;
    EXPECT_FALSE(IsReportableJob(untyped));
    Job untitled = job;
    untitled.Title.clear();
    EXPECT_FALSE(IsReportableJob(untitled));
}

// A job whose only schedule names no backup kind has no next activity, yet its backups are
// in every report: in the coverage chart's datasets and in the activity counts, its mirror
// backup in the Mirror row.
TEST(ReportRequestTest, AJobWithBackupsIsReportedWhateverItsSchedules)
{
    Job job;
    job.Title = "Documents";
    job.FileComparisonMode = 0;
    job.JobDataType = 3;
    BackupSchedule schedule;
    schedule.Title = "Every evening";
    schedule.Enabled = true;
    schedule.DailyBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.StartDateTime = wxDateTime(1, wxDateTime::Mar, 2030, 18);
    job.AddBackupSchedule(schedule);
    ASSERT_EQ(job.GetNextActivityType(), ActivityType::None);
    job.Backups[wxDateTime(18, wxDateTime::Dec, 2026, 8)] = BackupEntry{"/backups/Documents/Full.zip", "Full"};
    job.Backups[wxDateTime(18, wxDateTime::Dec, 2026, 9)] = BackupEntry{"/backups/Documents/Mirror", "Mirror"};
    Job other = job;
    other.Title = "Music";
    other.BackupSchedules.clear();
    other.Backups.erase(other.Backups.rbegin()->first);
    // The ticked jobs as the Reports page hands them to the builder.
    std::vector<Job> reported;
    for (const Job& ticked : {job, other})
        if (IsReportableJob(ticked))
            reported.push_back(ticked);

    ReportManager::Get().Reset();
    ReportManager::Get().SetDateRange(wxDateTime(), wxDateTime());
    const std::string coverage(BuildReportPage(static_cast<int>(ReportKind::BackupCoverage), reported, "B")
                                   .utf8_str());
    EXPECT_NE(coverage.find("title : \"Documents\""), std::string::npos);
    EXPECT_NE(coverage.find("title : \"Music\""), std::string::npos);
    const std::string activity(BuildReportPage(static_cast<int>(ReportKind::Activity), reported, "A").utf8_str());
    EXPECT_NE(activity.find("Mirror</td>\n    <td class='text-right' nowrap>1</td>"), std::string::npos) << activity;
    EXPECT_NE(activity.find("Full</td>\n    <td class='text-right' nowrap>2</td>"), std::string::npos);
    ReportManager::Get().Reset();
}

}  // namespace
