#pragma once

#include <utility>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "core/jobs/Job.h"

class HarbellFrame;
class wxDataViewEvent;
class wxCommandEvent;
class wxMenu;

// The Tests page of the main window: the jobs on the left, the test records of the
// selected one on the right, ten to a page, in the date range of TestManager, with their
// menus and commands. Refills are built on a worker from a copy of the job and delivered
// to the GUI thread; a delivery older than the last one asked for, or for a job no longer
// selected, is dropped. GUI thread only; the controls are the frame's.
class TestsPage {
public:
    // Menu command ids.
    enum : int {
        kOpen = 7054, kTestAgain = 7055, kRefresh = 7056, kDelete = 7057, kDeleteSelected = 7058,
        kDeleteAll = 7059, kViewDetails = 7060, kViewBackups = 7061, kViewReports = 7062, kTestSelectedAgain = 7066,
    };

    explicit TestsPage(HarbellFrame& frame);

    // Control events (the frame forwards them).
    void OnJobSelectionChanged();
    void OnJobContextMenu(const wxPoint& at);
    void OnTestContextMenu(const wxPoint& at);
    void OnDateRange();
    void OnPreviousPage();
    void OnNextPage();

    // The hints over the empty job pane and test list (their update-interface and size events).
    void UpdateHints();

    // The commands.
    void OpenTestRecord();
    void RerunTest();
    void RerunSelectedTests();
    void Refresh();
    void DeleteTestRecord();
    void DeleteSelectedTestRecords();
    void DeleteAllTestRecords();
    void ViewJobElsewhere(int command);
    // The ribbon's Test while this page shows a job: the picked tests are tested again;
    // with no test picked, the Backups page opens on the job's backups to pick one from.
    // True when a test was started; false when it is left to the Backups page.
    bool TestPickedAgain();

    // Refills the list from a copy of `job`, on a worker; nothing unless it is the job
    // selected in the left pane.
    void StartTestListRefresh(const Job& job);
    // The menu for `selectedTests` selected rows (-1: the job pane's); the caller owns it.
    wxMenu* CreateMenu(int selectedTests) const;
    // Refills asked for and delivered so far.
    unsigned GetRequestedFills() const { return m_Requested; }
    unsigned GetDeliveredFills() const { return m_Delivered; }

    // "ALL TIME", or TestManager's range as its two days.
    static wxString RangeText();

    wxString GetSelectedJobTitle() const;
    Job GetSelectedJob() const;

private:
    struct Row {
        wxString Execution, Began, File, Duration, Status;
    };
    void Deliver(unsigned ticket, const wxString& title, int pageCount, std::vector<Row> rows);
    void RunMenu(wxMenu* menu, const wxPoint& at);
    void OnMenu(wxCommandEvent& event);
    int SelectedTestRow() const;  // the row when exactly one is selected
    std::vector<int> SelectedTestRows() const;
    void PromptNoSelection(const char* message);
    bool Confirm(const char* question) const;
    int PageNumber() const;
    void SetPageNumber(int page);
    void UpdatePager();  // the pager buttons enabled as the page texts say
    static bool Usable(const Job& job);

    HarbellFrame& m_Frame;
    unsigned m_Requested = 0;
    unsigned m_Delivered = 0;
};
