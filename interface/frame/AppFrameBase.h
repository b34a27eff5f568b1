#pragma once

#include <functional>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/bannerwindow.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/listbook.h>
#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

class wxWebView;

// Command ids of the main window's ribbon buttons and toolbar tools.
enum AppFrameId {
    ID_REPORT_VIEW = 10001,
    ID_REPORTS_DATE_RANGE = 10002,
    ID_BACKUPS_TOOL_DELETE = 10003,
    ID_BACKUPS_TOOL_TEST = 10004,
    ID_RIBBON_SUBMIT_FEEDBACK = 10005,
    ID_RIBBON_COLUMN_SETTINGS = 10006,
    ID_RIBBON_FAQ = 10007,
    ID_RIBBON_NEWSLETTER = 10008,
    ID_RIBBON_USER_SUPPORT = 10009,
    ID_RIBBON_CLOUD_ACCOUNTS = 10010,
    ID_RIBBON_ENCRYPT_BACKUP = 10011,
    ID_RIBBON_ABOUT = 10012,
    ID_RIBBON_EXPORT_SETTINGS = 10013,
    ID_RIBBON_EXPORT_JOBS = 10014,
    ID_RIBBON_IMPORT_BACKUPS = 10015,
    ID_RIBBON_IMPORT_JOBS = 10016,
    ID_RIBBON_MINIMIZE_TO_TRAY = 10017,
    ID_RIBBON_KEYBOARD_SHORTCUTS = 10018,
    ID_RIBBON_OPTIONS = 10019,
    ID_RIBBON_TEST_BACKUP = 10020,
    ID_BACKUPS_DATE_RANGE = 10021,
    ID_RIBBON_RESTORE_MOST_RECENT = 10022,
    ID_RIBBON_RESTORE_FILE = 10023,
    ID_BACKUPS_TOOL_EDIT_NOTES = 10024,
    ID_RIBBON_RESTORE_BACKUP = 10025,
    ID_RIBBON_DELETE_ALL_BACKUPS = 10026,
    ID_RIBBON_IMPORT_SETTINGS = 10027,
    ID_RIBBON_LOCATE_BACKUP = 10028,
    ID_BACKUPS_TOOL_DELETE_ALL = 10029,
    ID_RIBBON_DELETE_BACKUP = 10030,
    ID_RIBBON_SMART_BACKUP = 10031,
    ID_RIBBON_MIRROR_BACKUP = 10032,
    ID_TESTS_DATE_RANGE = 10033,
    ID_RIBBON_DECRYPT_BACKUP = 10034,
    ID_RIBBON_FULL_BACKUP = 10035,
    ID_RIBBON_QUIT = 10038,
    ID_RIBBON_VIEW_PROPERTIES = 10039,
    ID_RIBBON_EDIT_BACKUP_NOTES = 10040,
    ID_RIBBON_VIEW_NOTIFICATIONS = 10041,
    ID_RIBBON_VIEW_HISTORY = 10042,
    ID_RIBBON_VIEW_REPORTS = 10043,
    ID_BACKUPS_TOOL_LOCATE = 10044,
    ID_RIBBON_SILENT_MODE = 10045,
    ID_RIBBON_REFRESH_BACKUPS = 10046,
    ID_RIBBON_VIEW_BACKUPS = 10047,
    ID_RIBBON_OPEN_DESTINATION = 10048,
    ID_RIBBON_RUSH = 10049,
    ID_RIBBON_OPEN_SOURCE = 10050,
    ID_RIBBON_RENAME_JOB = 10051,
    ID_RIBBON_DELETE_JOB = 10052,
    ID_RIBBON_HELP = 10053,
    ID_RIBBON_LEFT_PANE = 10054,
    ID_RIBBON_EDIT_JOB = 10055,
    ID_RIBBON_VIEW_TESTS = 10056,
    ID_RIBBON_ADD_JOB = 10057,
};

// The main window's layout: the frame with its icons, the ribbon with its four pages,
// the page book with the pages Dashboard, Jobs, Backups, Tests and Reports and every
// control on them, the 30-second and 5-second timers and the status bar. It holds no
// application state and reads no setting; every event of its controls reaches one
// virtual handler, whose default lets the event continue. HarbellFrame overrides them.
//
// GUI thread only. The constructor leaves the window hidden, with "Help" as the
// active ribbon page; the destructor disconnects every handler and stops both timers
// before any child window is destroyed.
class AppFrameBase : public wxFrame {
public:
    AppFrameBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(1068, 938),
                 long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    ~AppFrameBase() override;

protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnRibbonPageChanged(wxRibbonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonAddJob(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonEditJob(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonDeleteJob(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonRenameJob(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonGoToSource(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonRushActivity(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonGoToDestination(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonViewBackups(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonViewTests(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonViewReports(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonViewHistory(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonNotifications(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonJobProperties(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonCreateBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonCreateMirrorBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonCreateSmartBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonEditBackupNotes(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonRefreshBackups(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonLocateBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonDeleteBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonDeleteAllBackups(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonRestoreBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonRestoreFile(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonRestoreMostRecent(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonTestBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonToggleSilentMode(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonOpenSettings(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonMinimizeToTray(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonExit(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonImportJobs(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonImportSettings(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonImportBackups(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonExportJobs(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonExportSettings(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonEncryptBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonDecryptBackup(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonManageCloudStorageAccounts(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonUserSupport(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonNewsletter(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonFaq(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonColumnSettings(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonKeyboardShortcuts(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonToggleLeftPane(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonSubmitFeedback(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonHelp(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnRibbonAbout(wxRibbonButtonBarEvent& event) { event.Skip(); }
    virtual void OnMainListbookPageChanged(wxListbookEvent& event) { event.Skip(); }
    virtual void OnMainListbookPageChanging(wxListbookEvent& event) { event.Skip(); }
    virtual void OnUpcomingBackupsSize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnUpcomingBackupsUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnUpcomingTestsSize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnUpcomingTestsUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnBackupHistorySize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnBackupHistoryUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnNotificationsListSize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnNotificationsListUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnJobsLeftPaneSelectionChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnJobsLeftPaneItemActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnJobListSize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnJobListUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnJobListSelectionChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnJobListContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnJobListHeaderRightClick(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnJobListItemActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnJobListStartEditing(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnJobListEditingDone(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnBackupsSplitterSashChanged(wxSplitterEvent& event) { event.Skip(); }
    virtual void OnBackupsLeftPaneSelectionChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnBackupsLeftPaneUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnBackupsLeftPaneContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnBackupMenuEditNotes(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupMenuTest(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupMenuLocate(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupMenuDelete(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupMenuDeleteAll(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupsDateRange(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupListSize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnBackupListUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnBackupListSelectionChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnBackupListItemActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnBackupListContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnBackupListColumnSorted(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnBackupsPrevPage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupsNextPage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTestsSplitterSashChanged(wxSplitterEvent& event) { event.Skip(); }
    virtual void OnTestsLeftPaneSelectionChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnTestsLeftPaneUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnTestsLeftPaneItemCollapsed(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnTestsLeftPaneContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnTestsDateRange(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTestListUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnTestListSize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnTestListSelectionChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnTestListItemActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnTestListContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnTestListColumnSorted(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnTestsPrevPage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTestsNextPage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnReportsListUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnBuildReport(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnReportJobsValueChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnReportsLeftPaneUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnReportsDateRange(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCheckForPendingShadowCopies(wxTimerEvent& event) { event.Skip(); }
    virtual void OnMainTimer(wxTimerEvent& event) { event.Skip(); }

    wxRibbonBar* m_RibbonBar = nullptr;
    wxRibbonPage* m_HomeRibbonPage = nullptr;
    wxRibbonPage* m_BackupsRibbonPage = nullptr;
    wxRibbonPage* m_ToolsRibbonPage = nullptr;
    wxRibbonPage* m_HelpRibbonPage = nullptr;
    wxRibbonButtonBar* m_CreateJobButtonBar = nullptr;
    wxRibbonButtonBar* m_OrganizeJobsButtonBar = nullptr;
    wxRibbonButtonBar* m_JobToolsButtonBar = nullptr;
    wxRibbonButtonBar* m_ShortcutsButtonBar = nullptr;
    wxRibbonButtonBar* m_CreateBackupButtonBar = nullptr;
    wxRibbonButtonBar* m_OrganizeBackupsButtonBar = nullptr;
    wxRibbonButtonBar* m_BackupToolsButtonBar = nullptr;
    wxRibbonButtonBar* m_PreferencesButtonBar = nullptr;
    wxRibbonButtonBar* m_ImportButtonBar = nullptr;
    wxRibbonButtonBar* m_ExportButtonBar = nullptr;
    wxRibbonButtonBar* m_EncryptionButtonBar = nullptr;
    wxRibbonButtonBar* m_AccountManagementButtonBar = nullptr;
    wxRibbonButtonBar* m_OnlineSupportButtonBar = nullptr;
    wxRibbonButtonBar* m_QuickHelpButtonBar = nullptr;
    wxRibbonButtonBar* m_ApplicationSettingsButtonBar = nullptr;
    wxRibbonButtonBar* m_AboutButtonBar = nullptr;

    wxListbook* m_MainListbook = nullptr;
    wxPanel* m_DashboardPanel = nullptr;
    wxPanel* m_JobsPanel = nullptr;
    wxPanel* m_BackupsPanel = nullptr;
    wxPanel* m_TestsPanel = nullptr;
    wxPanel* m_ReportsPanel = nullptr;

    wxBannerWindow* m_UpcomingBackupsBanner = nullptr;
    wxBannerWindow* m_UpcomingTestsBanner = nullptr;
    wxBannerWindow* m_BackupHistoryBanner = nullptr;
    wxBannerWindow* m_NotificationsBanner = nullptr;
    wxDataViewListCtrl* m_UpcomingBackupsList = nullptr;
    wxDataViewListCtrl* m_UpcomingTestsList = nullptr;
    wxDataViewListCtrl* m_BackupHistoryList = nullptr;
    wxDataViewListCtrl* m_NotificationsList = nullptr;

    wxSplitterWindow* m_JobsSplitter = nullptr;
    wxPanel* m_JobsLeftPane = nullptr;
    wxPanel* m_JobsRightPane = nullptr;
    wxDataViewListCtrl* m_JobsLeftPaneList = nullptr;
    wxDataViewListCtrl* m_JobList = nullptr;
    wxStaticText* m_JobSummaryText = nullptr;

    wxSplitterWindow* m_BackupsSplitter = nullptr;
    wxPanel* m_BackupsLeftPane = nullptr;
    wxPanel* m_BackupsRightPane = nullptr;
    wxBannerWindow* m_BackupsLeftPaneBanner = nullptr;
    wxDataViewListCtrl* m_BackupsLeftPaneList = nullptr;
    wxAuiToolBar* m_BackupsToolbar = nullptr;
    wxAuiToolBar* m_BackupsDateRangeToolbar = nullptr;
    wxTextCtrl* m_BackupsDateRangeText = nullptr;
    wxDataViewListCtrl* m_BackupList = nullptr;
    wxButton* m_BackupsPrevButton = nullptr;
    wxButton* m_BackupsNextButton = nullptr;
    wxStaticText* m_BackupsCurrentPageText = nullptr;
    wxStaticText* m_BackupsPageSeparatorText = nullptr;
    wxStaticText* m_BackupsPageCountText = nullptr;
    wxStaticText* m_BackupSummaryText = nullptr;

    wxSplitterWindow* m_TestsSplitter = nullptr;
    wxPanel* m_TestsLeftPane = nullptr;
    wxPanel* m_TestsRightPane = nullptr;
    wxBannerWindow* m_TestsLeftPaneBanner = nullptr;
    wxDataViewListCtrl* m_TestsLeftPaneList = nullptr;
    wxTextCtrl* m_TestsDateRangeText = nullptr;
    wxAuiToolBar* m_TestsDateRangeToolbar = nullptr;
    wxDataViewListCtrl* m_TestList = nullptr;
    wxButton* m_TestsPrevButton = nullptr;
    wxButton* m_TestsNextButton = nullptr;
    wxStaticText* m_TestsCurrentPageText = nullptr;
    wxStaticText* m_TestsPageSeparatorText = nullptr;
    wxStaticText* m_TestsPageCountText = nullptr;

    wxSplitterWindow* m_ReportsSplitter = nullptr;
    wxPanel* m_ReportsLeftPane = nullptr;
    wxPanel* m_ReportsRightPane = nullptr;
    wxBannerWindow* m_ReportsBanner = nullptr;
    wxDataViewListCtrl* m_ReportsList = nullptr;
    wxBannerWindow* m_ReportJobsBanner = nullptr;
    wxDataViewListCtrl* m_ReportJobsList = nullptr;
    wxTextCtrl* m_ReportsDateRangeText = nullptr;
    wxAuiToolBar* m_ReportsDateRangeToolbar = nullptr;
    wxWebView* m_ReportView = nullptr;  // null when no web view back end is available

    wxTimer* m_pShadowCopyTimer = nullptr;
    wxTimer* m_pMainTimer = nullptr;
    wxStatusBar* m_StatusBar = nullptr;

private:
    void BuildRibbon();
    void BuildDashboardPage();
    void BuildJobsPage();
    void BuildBackupsPage();
    void BuildTestsPage();
    void BuildReportsPage();
    void AddPage(wxPanel* page, const wxString& label, const wxString& picture);
    void ConnectHandlers();

    // Binds `handler` to `source` and remembers how to unbind it again.
    template <class Event, class Source>
    void Link(Source* source, const wxEventTypeTag<Event>& type, void (AppFrameBase::*handler)(Event&),
                 int id = wxID_ANY)
    {
        source->Bind(type, handler, this, id);
        m_Disconnects.push_back([source, type, handler, id, this] { source->Unbind(type, handler, this, id); });
    }

    std::vector<std::function<void()>> m_Disconnects;
};
