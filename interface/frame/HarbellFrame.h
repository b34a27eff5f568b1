#pragma once

#include <map>
#include <set>
#include <memory>
#include <vector>

#include <wx/colour.h>

#include "core/app/MainThreadPump.h"
#include "core/app/PumpWindow.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/MainWindowView.h"
#include "core/jobs/JobCommands.h"
#include "core/jobs/JobListView.h"
#include "core/reports/ReportManager.h"
#include "interface/app/WindowJobPrompts.h"
#include "interface/common/ListParts.h"
#include "interface/editors/JobWindows.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/pages/DashboardPage.h"
#include "interface/pages/JobsPage.h"
#include "interface/pages/ReportsPage.h"

class BackupsPage;
class HarbEmptyWindowInfoText;
class HarbStatusBar;
class Job;
class TaskBarIcon;
class TestsPage;

// The program's main window: the layout of AppFrameBase with the ribbon, the page book
// and the routing of the commands. Each page's filling, selection, menus and commands live
// in its page class (interface/pages/), to which the frame's handlers forward; the frame
// keeps what the pages share: the column fitting, the hints over empty lists, the left
// panes and the job panes. It registers itself, its status bar, its tray icon, its lists
// and its report view with InterfaceManager, shows the job list through JobListView, and
// drives the main-thread pump from its 5-second timer and the pending shadow-copy
// deletion from its 30-second timer. Closing goes through ConfirmExit: refused while an
// activity runs.
//
// GUI thread only. Exactly one exists; HarbellApp creates it hidden and shows it.
class HbToolbarArt;
class HarbellFrame final : public AppFrameBase,
                           public MainWindowView,
                           public PumpWindow,
                           public JobListView,
                           public ReportView {
public:
    static constexpr int kRowHeight = 50;  // of every list of the pages

    WindowJobPrompts& GetJobPrompts() { return *m_JobPrompts; }
    explicit HarbellFrame(wxWindow* parent = nullptr);
    ~HarbellFrame() override;

    // Sets one cell of the job's row in the Jobs page's list; nothing when it has no row.
    void SetJobCellText(const wxString& text, const wxString& jobTitle, int column);

    // MainWindowView
    void ShowJobStatusText(const wxString& jobTitle, const wxString& text) override;
    void StartBackupListRefresh(const wxString& jobTitle) override;
    void StartTestListRefresh(const wxString& jobTitle) override;
    void ShowBackupManagerPage() override;
    void SelectJobInBackupManagerLeftPane(const wxString& jobTitle) override;

    // PumpWindow
    void ShowPowerActionDialog(PowerAction action) override;
    void ShowUpdatesDialog(const UpdateInfo& update) override;

    // JobListView (any thread: the window work is handed to the GUI thread)
    void AddJobRow(const Job& job) override;
    void ShowNextActivity(const Job& job, const wxString& activity, const wxString& activityType) override;
    void ShowJobStatus(const Job& job, JobStatus status) override;
    void RemoveJobRow(const wxString& title) override;
    void UpdateJobListHint() override;
    void RefreshJobList() override;
    void ShowJobSourceInfo(const wxString& title) override;

    // Commands: one handler per command id, shared by the ribbon button, the menu entry
    // and the keyboard shortcut. Checks the id's selection rule, then acts, or hands the
    // command to the page it belongs to.
    void RunCommand(int id);
    // The job list's selection (JobsPage).
    int GetSelectedJobRow() const { return m_JobsPage->GetSelectedRow(); }
    Job GetSelectedJob() const { return m_JobsPage->GetSelectedJob(); }
    std::vector<Job> GetSelectedJobs() const { return m_JobsPage->GetSelectedJobs(); }
    // The job the backup and restore commands act on: on the Backups page the job picked
    // in that page's own job list, elsewhere (or with none picked there) GetSelectedJob.
    Job GetCommandJob() const;
    void FillJobCategoryPane() { m_JobsPage->FillCategoryPane(); }
    void UpdateJobSummary() { m_JobsPage->UpdateSummary(); }
    void ShowNotifications();
    // The windows of later issues (job editor, wizard, history, properties, settings...).
    void SetJobWindows(JobWindows* windows) { m_pJobWindows = windows ? windows : &m_NoJobWindows; }

    // Views and page switching.
    void ShowJobManagerPage();
    void ShowTestManagerPage();
    void ShowReportManagerPage() { m_ReportsPage->Show(); }
    void RefreshDashboard() { m_DashboardPage->Refresh(); }
    void ApplyLeftPaneSettings();
    void SelectJobInJobManagerList(const wxString& jobTitle) { m_JobsPage->SelectJob(jobTitle); }
    void SelectJobInTestManagerLeftPane(const wxString& jobTitle);
    void SelectJobInReportsLeftPane(const wxString& jobTitle) { m_ReportsPage->SelectJob(jobTitle); }

    // Reports page (ReportsPage): the report list and the blank page at start; a report of
    // the selected kind for the ticked jobs.
    void InitReportsPane() { m_ReportsPage->Init(); }
    void BuildReport() { m_ReportsPage->Build(); }
    // ReportView: the report browser loads the page the report viewer wrote.
    void LoadReportFile(const wxString& path) override { m_ReportsPage->LoadFile(path); }
    void LoadReportHtml(const wxString& html) override { m_ReportsPage->LoadHtml(html); }
    wxWebView* GetReportView() const { return m_ReportView; }
    wxDataViewListCtrl* GetReportsList() const { return m_ReportsList; }
    wxDataViewListCtrl* GetUpcomingBackupsList() const { return m_UpcomingBackupsList; }
    wxDataViewListCtrl* GetUpcomingTestsList() const { return m_UpcomingTestsList; }
    wxDataViewListCtrl* GetBackupHistoryList() const { return m_BackupHistoryList; }

    // Assembly and appearance.
    void FinishLayout();
    void BuildInterface();
    void ApplyColorScheme();
    void ApplyRibbonColours(long scheme, const wxColour& primary, const wxColour& secondary);
    void ApplyColumnWidths();
    void ApplyColumnVisibility();
    // The window's geometry, list column widths, job-list column visibility and sash
    // positions into the settings (not to disk); run first when the window is destroyed.
    void SaveLayout();
    // Applies the interface settings: stay on top, alternating row colours of the job,
    // backup and test lists, and each view's left pane.
    void ReapplyInterfaceSettings();
    void ToggleLeftPane();
    // Opens a help page or the user guide in the desktop's browser; says so when it cannot.
    void OpenHelpAddress(const std::string& address);
    void InstallKeyboardShortcuts();
    void OnShortcutKey(wxKeyEvent& event);

    // Closing: refused with a message while an activity runs, otherwise final.
    void ConfirmExit();
    // Resume from sleep: a full backup of every job that asks for one.
    void OnPowerResume();
    // Hides the window to the tray, or iconizes it where the desktop has no tray (a
    // hidden window could not be reached again).
    void HideToTray();

    // Tools page commands: settings to and from a file of the user's choice, and the backup
    // selected on the Backups page encrypted or decrypted.
    void ExportSettings();
    void ImportSettings();
    void ConvertSelectedBackup(bool encrypt);
    // The file of the row selected in the backup list; empty without one.
    wxString GetSelectedBackupPath() const;

    // Backup import (HarbellFrameTests.cpp): for the job selected on the Jobs page (ribbon)
    // or in the Backups page's job pane (its menu command 7050).
    static constexpr int kImportBackupsCommand = 7050;
    void ImportBackupsForSelectedJob();
    void ImportBackupsForBackupsPaneJob();
    JobsPage* GetJobsPage() const { return m_JobsPage.get(); }
    TestsPage* GetTestsPage() const { return m_TestsPage.get(); }
    ReportsPage* GetReportsPage() const { return m_ReportsPage.get(); }
    DashboardPage* GetDashboardPage() const { return m_DashboardPage.get(); }
    // Whether `list` waits to be fitted once it is on screen and laid out.
    bool IsFitPending(const wxDataViewListCtrl* list) const;
    wxDataViewListCtrl* GetTestList() const { return m_TestList; }
    JobWindows& GetJobWindows() const { return *m_pJobWindows; }

    HarbStatusBar* GetHarbStatusBar() const { return m_statusBar; }
    TaskBarIcon* GetTaskBarIcon() const { return m_taskBarIcon; }
    MainThreadPump& GetPump() { return m_Pump; }
    wxTimer* GetMainTimer() const { return m_pMainTimer; }  // drives the pump
    wxListbook* GetMainListbook() const { return m_MainListbook; }
    wxRibbonBar* GetRibbonBar() const { return m_RibbonBar; }
    wxDataViewListCtrl* GetJobList() const { return m_JobList; }
    wxDataViewListCtrl* GetJobsLeftPaneList() const { return m_JobsLeftPaneList; }
    wxDataViewListCtrl* GetBackupList() const { return m_BackupList; }
    wxDataViewListCtrl* GetBackupsLeftPaneList() const { return m_BackupsLeftPaneList; }
    wxDataViewListCtrl* GetTestsLeftPaneList() const { return m_TestsLeftPaneList; }
    wxDataViewListCtrl* GetReportJobsList() const { return m_ReportJobsList; }
    wxDataViewListCtrl* GetNotificationsList() const { return m_NotificationsList; }
    wxWindow* GetPage(int index) const { return m_MainListbook->GetPage(index); }
    // Backups, Backups date range, Tests date range, Reports date range.
    std::vector<wxAuiToolBar*> GetPageToolbars() const
    {
        return {m_BackupsToolbar, m_BackupsDateRangeToolbar, m_TestsDateRangeToolbar, m_ReportsDateRangeToolbar};
    }

protected:
    void OnClose(wxCloseEvent& event) override;
    void OnRibbonPageChanged(wxRibbonBarEvent& event) override;
    void OnRibbonAddJob(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonEditJob(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonDeleteJob(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonRenameJob(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonGoToSource(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonRushActivity(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonGoToDestination(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonViewBackups(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonViewTests(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonViewReports(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonViewHistory(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonNotifications(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonJobProperties(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonCreateBackup(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonCreateMirrorBackup(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonCreateSmartBackup(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonRestoreFile(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonRestoreMostRecent(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonToggleSilentMode(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonOpenSettings(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonMinimizeToTray(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonExit(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonImportJobs(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonExportJobs(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonColumnSettings(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonKeyboardShortcuts(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonToggleLeftPane(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonAbout(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonNewsletter(wxRibbonButtonBarEvent& event) override;
    void OnRibbonUserSupport(wxRibbonButtonBarEvent& event) override;
    void OnRibbonFaq(wxRibbonButtonBarEvent& event) override;
    void OnRibbonSubmitFeedback(wxRibbonButtonBarEvent& event) override;
    void OnRibbonHelp(wxRibbonButtonBarEvent& event) override { RunCommand(event.GetId()); }
    void OnRibbonManageCloudStorageAccounts(wxRibbonButtonBarEvent& event) override;
    // Tools page commands (HarbellFrameTools.cpp).
    void OnRibbonExportSettings(wxRibbonButtonBarEvent& event) override { ExportSettings(); }
    void OnRibbonImportSettings(wxRibbonButtonBarEvent& event) override { ImportSettings(); }
    void OnRibbonEncryptBackup(wxRibbonButtonBarEvent& event) override { ConvertSelectedBackup(true); }
    void OnRibbonDecryptBackup(wxRibbonButtonBarEvent& event) override { ConvertSelectedBackup(false); }
    void OnMainListbookPageChanged(wxListbookEvent& event) override;
    // Jobs page (JobsPage).
    void OnJobsLeftPaneSelectionChanged(wxDataViewEvent& event) override { m_JobsPage->OnCategorySelected(); }
    void OnJobListSelectionChanged(wxDataViewEvent& event) override { UpdateJobSummary(); }
    void OnJobListUpdateUI(wxUpdateUIEvent& event) override { m_JobsPage->UpdateHint(); }
    void OnJobListSize(wxSizeEvent& event) override
    {
        event.Skip();
        m_JobsPage->UpdateHint();
    }
    void OnJobListContextMenu(wxDataViewEvent& event) override { m_JobsPage->OnContextMenu(); }
    void OnJobListHeaderRightClick(wxDataViewEvent& event) override { RunCommand(ID_RIBBON_COLUMN_SETTINGS); }
    void OnJobListItemActivated(wxDataViewEvent& event) override;
    void OnJobsLeftPaneItemActivated(wxDataViewEvent& event) override {}
    void OnJobListStartEditing(wxDataViewEvent& event) override {}
    void OnJobListEditingDone(wxDataViewEvent& event) override {}
    void OnBackupsSplitterSashChanged(wxSplitterEvent& event) override {}
    void OnBackupsLeftPaneSelectionChanged(wxDataViewEvent& event) override;
    void OnBackupListColumnSorted(wxDataViewEvent& event) override {}
    void OnTestsSplitterSashChanged(wxSplitterEvent& event) override {}
    void OnTestListColumnSorted(wxDataViewEvent& event) override {}
    // Tests page (HarbellFrameTests.cpp).
    void OnTestsLeftPaneSelectionChanged(wxDataViewEvent& event) override;
    void OnTestsLeftPaneContextMenu(wxDataViewEvent& event) override;
    void OnTestsLeftPaneUpdateUI(wxUpdateUIEvent& event) override;
    void OnTestListUpdateUI(wxUpdateUIEvent& event) override;
    void OnTestListSize(wxSizeEvent& event) override;
    void OnTestsDateRange(wxCommandEvent& event) override;
    void OnTestListItemActivated(wxDataViewEvent& event) override;
    void OnTestListContextMenu(wxDataViewEvent& event) override;
    void OnTestsPrevPage(wxCommandEvent& event) override;
    void OnTestsNextPage(wxCommandEvent& event) override;
    void OnRibbonImportBackups(wxRibbonButtonBarEvent& event) override;
    // Reports page (ReportsPage).
    void OnBuildReport(wxDataViewEvent& event) override { BuildReport(); }
    void OnReportJobsValueChanged(wxDataViewEvent& event) override { BuildReport(); }
    void OnReportsListUpdateUI(wxUpdateUIEvent& event) override { m_ReportsPage->UpdateViewHint(); }
    void OnReportsLeftPaneUpdateUI(wxUpdateUIEvent& event) override { m_ReportsPage->UpdateJobPaneHint(); }
    void OnReportsDateRange(wxCommandEvent& event) override { m_ReportsPage->OnDateRange(); }
    // Dashboard page (DashboardPage): each list's hint follows its size and rows.
    void OnUpcomingBackupsSize(wxSizeEvent& event) override;
    void OnUpcomingBackupsUpdateUI(wxUpdateUIEvent& event) override;
    void OnUpcomingTestsSize(wxSizeEvent& event) override;
    void OnUpcomingTestsUpdateUI(wxUpdateUIEvent& event) override;
    void OnBackupHistorySize(wxSizeEvent& event) override;
    void OnBackupHistoryUpdateUI(wxUpdateUIEvent& event) override;
    void OnNotificationsListSize(wxSizeEvent& event) override;
    void OnNotificationsListUpdateUI(wxUpdateUIEvent& event) override;
    void OnCheckForPendingShadowCopies(wxTimerEvent& event) override;
    void OnMainTimer(wxTimerEvent& event) override;

private:
    // The pages work on the frame's controls and share its column fitting and hints.
    friend class BackupsPage;
    friend class DashboardPage;
    friend class JobsPage;
    friend class ReportsPage;
    friend class TestsPage;
    // The settings keys of each list's stored column widths, in column order; FirstStays:
    // a stored 0 of the first column is kept.
    struct ListWidthKeys {
        wxDataViewListCtrl* List;
        std::vector<const char*> Keys;
        bool FirstStays;
    };
    std::vector<ListWidthKeys> GetListWidthKeys() const;
    // Fits `list`'s columns from `widths` (and what its cells show) at the first idle time it
    // is on screen with its real width: at start-up the lists are sized several times before
    // the window is first shown, and a page's list only gets its width when the page shows.
    // Later resizes are the user's.
    void FitColumnsWhenShown(wxDataViewListCtrl* list, std::vector<int> widths,
                             std::vector<ColumnContent> contents = {});
    void OnListsShown(wxIdleEvent& event);
    // Fits one of the lists above to what its rows show now, or to `contents` (by column),
    // from the widths its columns have now, when it is on screen.
    void FitToRows(wxDataViewListCtrl* list);
    // A pager's buttons are enabled only while they lead to another page: not back from the
    // first page, not on from the last, and not at all while `idle` is false. A list of one
    // page shows no pager.
    static void EnablePager(wxButton* previous, wxButton* next, wxStaticText* current, wxStaticText* separator,
                            wxStaticText* count, bool idle);
    void FitToContents(wxDataViewListCtrl* list, std::vector<ColumnContent> contents);
    // Moves the sash of the Backups or Tests page left of its stored place while the page's
    // `list` needs the room for `contents` (by column), down to what the job pane's titles
    // need, unless the user has moved that sash.
    // Lines the pages up: the headers of their lists at one height, each job pane's foot level
    // with its list's.
    void LineUpPages();
    void FitJobPaneSash(wxDataViewListCtrl* list, const std::vector<ColumnContent>& contents);
    std::vector<int> CurrentColumnWidths(wxDataViewListCtrl* list) const;
    void OnIconize(wxIconizeEvent& event) {}
    void OnMenuCommand(wxCommandEvent& event) { RunCommand(event.GetId()); }
    // The commands that belong to no page; the others go to the page they act on.
    void RunJobCommand(JobCommand command);
    bool Confirm(const wxString& question, const char* settingKey);
    void ShowTipOver(wxWindow* window, const wxString& title, const wxString& message);
    void FlashWindow();
    void CreateBackupForSelectedJob();
    void RestoreFileForSelectedJob();
    void SelectAllInCurrentList();
    void ShowSelectedJobBackups();
    void ToggleSilentMode();
    // The pages' job lists: lookups, and the jobs listed with their pictures (and a ticked
    // box first when `withCheckBox`).
    int FindJobRow(wxDataViewListCtrl* list, const wxString& title, int titleColumn) const;
    wxString SelectedJobTitle(wxDataViewListCtrl* list, int titleColumn) const;
    void FillJobPane(wxDataViewListCtrl* list, bool withCheckBox);
    void ApplySplitter(wxSplitterWindow* splitter, wxWindow* left, wxWindow* right, const char* shownKey,
                       const char* sashKey, long defaultSash);
    // Applies the left-pane settings of the view on `page` (after flipping its shown key
    // when `toggle`); false when the page has no left pane.
    bool ApplyViewLeftPane(wxWindow* page, bool toggle);

    // Shows, replaces or removes the hint over `list` as `hint` decides, centred.
    void ApplyListHint(wxWindow* list, HintList which, const HintState& state);
    void ShowListHint(wxWindow* list, HintList which, const HintDecision& decision);
    // Centres the hint over its list's client area; repaints when `changed` or when it moved.
    void LayoutListHint(HarbEmptyWindowInfoText* hint, bool reportsHint, bool changed);
    static bool IsReportsHint(HintList which);  // the Reports page's hints sit on white
    // The hint of a list that only says that it is empty.
    void UpdateEmptyListHint(wxDataViewListCtrl* list, HintList which);

    HarbStatusBar* m_statusBar = nullptr;
    std::map<wxWindow*, HarbEmptyWindowInfoText*> m_ListHints;  // hints over empty lists, by list
    struct PendingFit {
        wxDataViewListCtrl* List;
        std::vector<int> Widths;
        std::vector<ColumnContent> Contents;
    };
    std::vector<PendingFit> m_PendingFits;
    std::set<wxSplitterWindow*> m_SashesMoved;  // grabbed by the user since the window opened
    std::map<wxSplitterWindow*, int> m_FittedSashes;  // left of their stored place for their lists
    TaskBarIcon* m_taskBarIcon = nullptr;
    // Art of the Backups, Backups date-range and Tests date-range toolbars, which own them.
    std::vector<HbToolbarArt*> m_toolbarArts;
    MainThreadPump m_Pump;
    JobWindows m_NoJobWindows;
    JobWindows* m_pJobWindows = &m_NoJobWindows;
    std::unique_ptr<WindowJobPrompts> m_JobPrompts;
    // The Dashboard, Jobs and Reports pages are made first in the constructor, so that
    // every handler finds its page.
    std::unique_ptr<DashboardPage> m_DashboardPage;
    std::unique_ptr<JobsPage> m_JobsPage;
    std::unique_ptr<ReportsPage> m_ReportsPage;
    std::unique_ptr<BackupsPage> m_BackupsPage;
    std::unique_ptr<TestsPage> m_TestsPage;
};
