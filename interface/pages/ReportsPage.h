#pragma once

#include <wx/string.h>

class HarbellFrame;
class wxAuiToolBar;
class wxDataViewListCtrl;
class wxTextCtrl;
class wxWebView;
class wxWindow;

// The Reports page of the main window: the report kinds and the jobs to tick on the left,
// the report built from them in the web view on the right under its date range, and the
// hints over the empty job pane and the blank page. The frame stays ReportManager's view
// and hands the pages it is given to this one. GUI thread only; owned by the frame,
// whose controls it fills.
class ReportsPage {
public:
    explicit ReportsPage(HarbellFrame& frame);
    ReportsPage(const ReportsPage&) = delete;
    ReportsPage& operator=(const ReportsPage&) = delete;

    // The list of report kinds and the blank page, at the start.
    void Init();
    // The page shown afresh: every job listed and ticked, the range of ReportManager.
    void Show();
    // Shows the page with only that job ticked and its row selected (the first row when
    // it is not listed).
    void SelectJob(const wxString& title);
    // A report of the selected kind for the ticked jobs: an empty page without a kind,
    // nothing without a reportable job.
    void Build();
    // The report browser loads the page the report viewer wrote.
    void LoadFile(const wxString& path);
    void LoadHtml(const wxString& html);
    bool IsBlankShown() const { return m_BlankShown; }

    // Control events (the frame forwards them).
    void OnDateRange();
    void UpdateViewHint();
    void UpdateJobPaneHint();

private:
    void ShowPage(const wxString& page);

    HarbellFrame& m_Frame;
    wxDataViewListCtrl* const m_KindList;
    wxDataViewListCtrl* const m_JobList;
    wxTextCtrl* const m_DateRangeText;
    wxAuiToolBar* const m_DateRangeToolbar;
    wxWindow* const m_RightPane;
    wxWebView* const m_View;  // null when no web view back end is available
    bool m_BlankShown = true;
};
