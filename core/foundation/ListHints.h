#pragma once

#include <wx/string.h>

// The texts shown over empty lists of the main window, and the job status texts.
// Pure functions: the main window gathers the state of a list and its page, asks which
// hint applies, and creates, replaces or removes the hint window itself.

enum class HintList {
    JobList,                   // Jobs page, job list
    BackupList,                // Backups page, backup list
    BackupJobPane,             // Backups page, job pane
    TestList,                  // Tests page, test list
    TestJobPane,               // Tests page, job pane
    ReportView,                // Reports page, report view
    ReportsJobList,            // Reports page, job list
    DashboardUpcomingBackups,
    DashboardUpcomingTests,
    DashboardBackupHistory,
    DashboardNotifications,
};

// The Jobs page's categories; None when no category is selected.
enum class JobCategory { None, AllJobs, Running, Scheduled, EventBased, Manual };

// What the decision reads. Only the fields of the list concerned matter.
struct HintState {
    bool pagePresent = true;    // the list's page is one of the main window's book pages
    int storedJobCount = 0;     // jobs in the job list (JobList only)
    int rowCount = 0;           // rows of the list itself
    int paneRowCount = 0;       // rows of the page's job pane (BackupList, TestList) or job list (ReportView)
    bool paneRowSelected = false;     // a row of the job pane is selected (BackupList, TestList)
    bool reportSelected = false;      // a row of the list of reports is selected (ReportView)
    JobCategory category = JobCategory::None;  // JobList
    bool busy = false;          // the list is being refilled in the background (BackupList, TestList)
};

struct HintDecision {
    enum class Action { Remove, Show, Keep };
    Action action = Action::Remove;
    wxString text;  // translated; set for Show only

    static HintDecision Remove() { return {}; }
    static HintDecision Keep() { return {Action::Keep, {}}; }
    static HintDecision Show(const wxString& text) { return {Action::Show, text}; }
};

// The hint a list shows in the given state: remove it, show a text, or leave it as it is.
HintDecision DecideListHint(HintList list, const HintState& state);

// Translated text of a job status: 0 "Enabled", 1 "Manual", 2 "Failed", 3 "Running",
// 4 "Scheduled", 5 "Warnings", 6 "Event Based"; empty for other values.
wxString GetJobStatusText(int status);
