#include "core/foundation/ListHints.h"

#include <wx/intl.h>

namespace {

wxString AddJobText()
{
    return wxGetTranslation("To add a job, click the \"Add Job\" button.");
}

HintDecision JobListHint(const HintState& s)
{
    if (!s.pagePresent)
        return HintDecision::Remove();
    if (s.storedJobCount == 0)
        return HintDecision::Show(AddJobText());
    if (s.rowCount > 0)
        return HintDecision::Remove();
    switch (s.category) {
    case JobCategory::None:
        return HintDecision::Show(AddJobText());
    case JobCategory::Running:
        return HintDecision::Show(wxGetTranslation("Running jobs appear here"));
    case JobCategory::Scheduled:
        return HintDecision::Show(wxGetTranslation("Scheduled jobs appear here"));
    case JobCategory::EventBased:
        return HintDecision::Show(wxGetTranslation("Event Based jobs appear here"));
    case JobCategory::Manual:
        return HintDecision::Show(wxGetTranslation("Manual jobs appear here"));
    case JobCategory::AllJobs:
        break;
    }
    return HintDecision::Keep();
}

// The backup and test lists follow the same rules with their own texts.
HintDecision ItemListHint(const HintState& s, const char* selectText, const char* emptyText)
{
    if (!s.pagePresent)
        return HintDecision::Remove();
    if (s.paneRowCount == 0)
        return HintDecision::Show(AddJobText());
    if (!s.paneRowSelected)
        return HintDecision::Show(wxGetTranslation(selectText));
    if (s.rowCount > 0)
        return HintDecision::Remove();
    if (s.busy)
        return HintDecision::Keep();
    return HintDecision::Show(wxGetTranslation(emptyText));
}

HintDecision EmptyListHint(const HintState& s, const char* text)
{
    if (!s.pagePresent || s.rowCount > 0)
        return HintDecision::Remove();
    return HintDecision::Show(wxGetTranslation(text));
}

HintDecision ReportViewHint(const HintState& s)
{
    if (!s.pagePresent)
        return HintDecision::Remove();
    if (s.paneRowCount == 0)
        return HintDecision::Show(AddJobText());
    if (s.reportSelected)
        return HintDecision::Remove();
    return HintDecision::Show(wxGetTranslation("To view a report, select one from the reports list"));
}

}  // namespace

HintDecision DecideListHint(HintList list, const HintState& state)
{
    switch (list) {
    case HintList::JobList:
        return JobListHint(state);
    case HintList::BackupList:
        return ItemListHint(state, wxTRANSLATE("To view backups, select a job from the list"),
                            wxTRANSLATE("Available backups appear here"));
    case HintList::TestList:
        return ItemListHint(state, wxTRANSLATE("To view tests, select a job from the list"),
                            wxTRANSLATE("Available tests appear here"));
    case HintList::BackupJobPane:
    case HintList::TestJobPane:
    case HintList::ReportsJobList:
        return EmptyListHint(state, wxTRANSLATE("No jobs available"));
    case HintList::ReportView:
        return ReportViewHint(state);
    case HintList::DashboardUpcomingBackups:
        return EmptyListHint(state, wxTRANSLATE("No Upcoming Backups"));
    case HintList::DashboardUpcomingTests:
        return EmptyListHint(state, wxTRANSLATE("No Upcoming Tests"));
    case HintList::DashboardBackupHistory:
        return EmptyListHint(state, wxTRANSLATE("No Recent Backups"));
    case HintList::DashboardNotifications:
        return EmptyListHint(state, wxTRANSLATE("No Notifications"));
    }
    return HintDecision::Remove();
}

wxString GetJobStatusText(int status)
{
    switch (status) {
    case 0:
        return wxGetTranslation("Enabled");
    case 1:
        return wxGetTranslation("Manual");
    case 2:
        return wxGetTranslation("Failed");
    case 3:
        return wxGetTranslation("Running");
    case 4:
        return wxGetTranslation("Scheduled");
    case 5:
        return wxGetTranslation("Warnings");
    case 6:
        return wxGetTranslation("Event Based");
    default:
        return wxString();
    }
}
