#pragma once

#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

// What the Reports page asks for: the report kinds of its list, which ticked jobs a report
// covers and the title it gets. Pure.

enum class ReportKind { Activity = 0, BackupCoverage = 1, Size = 2, Duration = 3 };

struct ReportKindInfo {
    ReportKind Kind;
    const char* Text;     // the list row's text (three blanks, then the report's name)
    const char* Picture;  // the list row's picture
};
const std::vector<ReportKindInfo>& ReportKinds();

// A job can be reported on when it is set up: a comparison mode and a data type chosen and
// a title. Its schedules do not count: a report shows the backups made, and a job whose
// schedules name no backup kind (no next activity) still has them.
bool IsReportableJob(const Job& job);

// One job: "\"<title>\" - \"<report>\""; several: "\"<report>\" - Several Jobs".
wxString ReportTitle(const std::vector<wxString>& jobTitles, const wxString& reportName);

// "<start> - <end>" (FormatDate of each) when both are valid, otherwise "ALL TIME".
wxString ReportDateRangeText(const wxDateTime& from, const wxDateTime& to);

// The page of the kind for these jobs (the blank text for a kind outside the list).
wxString BuildReportPage(int kindRow, const std::vector<Job>& jobs, const wxString& title);
