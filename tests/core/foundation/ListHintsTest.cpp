#include <gtest/gtest.h>

#include <functional>

#include "core/foundation/ListHints.h"

namespace {

const char* const kAddJob = "To add a job, click the \"Add Job\" button.";
constexpr auto Remove = HintDecision::Action::Remove;
constexpr auto Show = HintDecision::Action::Show;
constexpr auto Keep = HintDecision::Action::Keep;

HintState State(std::function<void(HintState&)> change)
{
    HintState state;
    change(state);
    return state;
}

}  // namespace

TEST(ListHints, DecisionTable)
{
    struct Case {
        const char* name;
        HintList list;
        HintState state;
        HintDecision::Action action;
        const char* text;
    };
    using S = HintState;
    const Case cases[] = {
        // Job list: no job at all wins over any category.
        {"jobs: page missing", HintList::JobList, State([](S& s) { s.pagePresent = false; }), Remove, ""},
        {"jobs: none stored, Running", HintList::JobList,
         State([](S& s) { s.category = JobCategory::Running; }), Show, kAddJob},
        {"jobs: rows shown", HintList::JobList,
         State([](S& s) { s.storedJobCount = 3; s.rowCount = 3; s.category = JobCategory::Running; }), Remove, ""},
        {"jobs: no category", HintList::JobList, State([](S& s) { s.storedJobCount = 3; }), Show, kAddJob},
        {"jobs: Running empty", HintList::JobList,
         State([](S& s) { s.storedJobCount = 3; s.category = JobCategory::Running; }), Show,
         "Running jobs appear here"},
        {"jobs: Scheduled empty", HintList::JobList,
         State([](S& s) { s.storedJobCount = 3; s.category = JobCategory::Scheduled; }), Show,
         "Scheduled jobs appear here"},
        {"jobs: Event Based empty", HintList::JobList,
         State([](S& s) { s.storedJobCount = 3; s.category = JobCategory::EventBased; }), Show,
         "Event Based jobs appear here"},
        {"jobs: Manual empty", HintList::JobList,
         State([](S& s) { s.storedJobCount = 3; s.category = JobCategory::Manual; }), Show,
         "Manual jobs appear here"},
        {"jobs: All Jobs while filling", HintList::JobList,
         State([](S& s) { s.storedJobCount = 3; s.category = JobCategory::AllJobs; }), Keep, ""},
        // Backup list.
        {"backups: page missing", HintList::BackupList, State([](S& s) { s.pagePresent = false; }), Remove, ""},
        {"backups: no jobs", HintList::BackupList, State([](S&) {}), Show, kAddJob},
        {"backups: no job selected", HintList::BackupList, State([](S& s) { s.paneRowCount = 2; }), Show,
         "To view backups, select a job from the list"},
        {"backups: rows", HintList::BackupList,
         State([](S& s) { s.paneRowCount = 2; s.paneRowSelected = true; s.rowCount = 1; s.busy = true; }), Remove,
         ""},
        {"backups: still loading", HintList::BackupList,
         State([](S& s) { s.paneRowCount = 2; s.paneRowSelected = true; s.busy = true; }), Keep, ""},
        {"backups: loaded, none", HintList::BackupList,
         State([](S& s) { s.paneRowCount = 2; s.paneRowSelected = true; }), Show, "Available backups appear here"},
        // Test list.
        {"tests: no jobs", HintList::TestList, State([](S&) {}), Show, kAddJob},
        {"tests: no job selected", HintList::TestList, State([](S& s) { s.paneRowCount = 1; }), Show,
         "To view tests, select a job from the list"},
        {"tests: still loading", HintList::TestList,
         State([](S& s) { s.paneRowCount = 1; s.paneRowSelected = true; s.busy = true; }), Keep, ""},
        {"tests: loaded, none", HintList::TestList,
         State([](S& s) { s.paneRowCount = 1; s.paneRowSelected = true; }), Show, "Available tests appear here"},
        // Job panes.
        {"backup pane: empty", HintList::BackupJobPane, State([](S&) {}), Show, "No jobs available"},
        {"backup pane: rows", HintList::BackupJobPane, State([](S& s) { s.rowCount = 1; }), Remove, ""},
        {"test pane: page missing", HintList::TestJobPane, State([](S& s) { s.pagePresent = false; }), Remove, ""},
        {"test pane: empty", HintList::TestJobPane, State([](S&) {}), Show, "No jobs available"},
        {"reports jobs: empty", HintList::ReportsJobList, State([](S&) {}), Show, "No jobs available"},
        // Report view.
        {"report: page missing", HintList::ReportView, State([](S& s) { s.pagePresent = false; }), Remove, ""},
        {"report: no jobs", HintList::ReportView, State([](S& s) { s.reportSelected = true; }), Show, kAddJob},
        {"report: selected", HintList::ReportView,
         State([](S& s) { s.paneRowCount = 1; s.reportSelected = true; }), Remove, ""},
        {"report: none selected", HintList::ReportView, State([](S& s) { s.paneRowCount = 1; }), Show,
         "To view a report, select one from the reports list"},
        // Dashboard.
        {"upcoming backups", HintList::DashboardUpcomingBackups, State([](S&) {}), Show, "No Upcoming Backups"},
        {"upcoming tests", HintList::DashboardUpcomingTests, State([](S&) {}), Show, "No Upcoming Tests"},
        {"history", HintList::DashboardBackupHistory, State([](S&) {}), Show, "No Recent Backups"},
        {"notifications", HintList::DashboardNotifications, State([](S&) {}), Show, "No Notifications"},
        {"notifications: rows", HintList::DashboardNotifications, State([](S& s) { s.rowCount = 4; }), Remove, ""},
        {"history: page missing", HintList::DashboardBackupHistory, State([](S& s) { s.pagePresent = false; }),
         Remove, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HintDecision d = DecideListHint(c.list, c.state);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.text.utf8_string(), c.text);
    }
}

TEST(ListHints, JobStatusTexts)
{
    const char* const expected[] = {"Enabled", "Manual", "Failed", "Running", "Scheduled", "Warnings", "Event Based"};
    for (int status = 0; status < 7; ++status)
        EXPECT_EQ(GetJobStatusText(status).utf8_string(), expected[status]);
    EXPECT_TRUE(GetJobStatusText(7).empty());
    EXPECT_TRUE(GetJobStatusText(-1).empty());
}
