#include <gtest/gtest.h>

#include "core/reports/ReportRequest.h"

namespace {

TEST(ReportRequestTest, TitlesAndRangeTexts)
{
    EXPECT_EQ(ReportTitle({"Photos"}, "Backups"), "\"Photos\" - \"Backups\"");
    EXPECT_EQ(ReportTitle({"Photos", "Music"}, "Backups"), "\"Backups\" - Several Jobs");
    EXPECT_EQ(ReportDateRangeText(wxDateTime(), wxDateTime()), "ALL TIME");
    EXPECT_EQ(ReportDateRangeText(wxDateTime(1, wxDateTime::Mar, 2024), wxDateTime()), "ALL TIME");
    EXPECT_EQ(ReportDateRangeText(wxDateTime(1, wxDateTime::Mar, 2024), wxDateTime(5, wxDateTime::Apr, 2024)),
              "01/03/2024 - 05/04/2024");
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

}  // namespace
