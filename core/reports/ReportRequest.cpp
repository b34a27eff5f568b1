#include "core/reports/ReportRequest.h"

#include <wx/translation.h>

#include "core/common/Formatting.h"
#include "core/reports/ReportBuilder.h"

const std::vector<ReportKindInfo>& ReportKinds()
{
    static const std::vector<ReportKindInfo> kinds = {
        {ReportKind::Activity, wxTRANSLATE("   Backup Activities"), "BackupActivities"},
        {ReportKind::BackupCoverage, wxTRANSLATE("   Backups"), "BackupTrends"},
        {ReportKind::Size, wxTRANSLATE("   Storage Space"), "StorageSpaceReport"},
        {ReportKind::Duration, wxTRANSLATE("   Backup Performance"), "BackupPerformanceReport"},
    };
    return kinds;
}

bool IsReportableJob(const Job& job)
{
    return job.FileComparisonMode != 3 && job.JobDataType != 5 && !job.Title.empty();
}

wxString ReportTitle(const std::vector<wxString>& jobTitles, const wxString& reportName)
{
    if (jobTitles.size() == 1)
        return "\"" + jobTitles.front() + "\" - \"" + reportName + "\"";
    return wxString::Format(_("\"%s\" - Several Jobs"), reportName);
}

wxString BuildReportPage(int kindRow, const std::vector<Job>& jobs, const wxString& title)
{
    const ReportBuilder builder(jobs, title);
    switch (kindRow) {
    case static_cast<int>(ReportKind::Activity): return builder.BuildActivityReport();
    case static_cast<int>(ReportKind::BackupCoverage): return builder.BuildBackupCoverageReport();
    case static_cast<int>(ReportKind::Size): return builder.BuildSizeReport();
    case static_cast<int>(ReportKind::Duration): return builder.BuildDurationReport();
    default: return {};
    }
}

wxString ReportDateRangeText(const wxDateTime& from, const wxDateTime& to)
{
    if (from.IsValid() && to.IsValid())
        return ShownDateRange(from, to);
    return _("ALL TIME");
}
