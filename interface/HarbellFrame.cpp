#include "interface/HarbellFrame.h"

#include <wx/accel.h>
#include <wx/msgdlg.h>
#include <wx/richtooltip.h>
#include <wx/webview.h>

#include "core/app/AppStartup.h"
#include "core/app/Server.h"
#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/SnapshotEngine.h"
#include "core/restore/TestEngine.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/AppFrameBitmaps.h"
#include "interface/HarbStatusBar.h"
#include "interface/RunningActivity.h"
#include "interface/SchemeColours.h"
#include "interface/TaskBarIcon.h"

namespace {

constexpr int kRowHeight = 50;
const wxString kTitlePrefix = "   ";

// The frame, when it exists: deliveries from other threads look it up when they run, so
// nothing reaches a window that is gone.
HarbellFrame* LiveFrame()
{
    return dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame());
}

ConfigManager& Settings()
{
    return ConfigManager::Get();
}

wxBitmap JobIcon(int jobDataType)
{
    static const char* const kIcons[] = {"ImageJob", "AudioJob", "VideoJob", "DocumentsJob", "OtherJob"};
    if (jobDataType < 0 || jobDataType > 4)
        return wxNullBitmap;
    return LoadAppFrameBitmap(kIcons[jobDataType]);
}

wxIcon ToIcon(const wxBitmap& bitmap)
{
    wxIcon icon;
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}

wxVariant IconText(const wxString& text, const wxBitmap& bitmap)
{
    wxVariant value;
    value << wxDataViewIconText(text, ToIcon(bitmap));
    return value;
}

wxString RowTitle(const wxString& text)
{
    return text.Mid(kTitlePrefix.length());
}

wxString CellText(wxDataViewListCtrl* list, int row, int column)
{
    wxVariant value;
    list->GetValue(value, row, column);
    if (value.GetType() == "wxDataViewIconText") {
        wxDataViewIconText iconText;
        iconText << value;
        return iconText.GetText();
    }
    return value.GetString();
}

struct Shortcut {
    int Flags;
    int Key;
    int Id;
};

// The frame-wide keyboard shortcuts; each sends the menu command of its button or menu entry.
const Shortcut kShortcuts[] = {
    {wxACCEL_CTRL, 'N', 7006},          {wxACCEL_CTRL, 'B', 7014},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'B', 7015}, {wxACCEL_CTRL | wxACCEL_ALT, 'M', 7017},
    {wxACCEL_CTRL | wxACCEL_ALT, 'F', 7018},   {wxACCEL_CTRL, 'T', ID_RIBBON_MINIMIZE_TO_TRAY},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'X', 7008}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'I', 7007},
    {wxACCEL_CTRL, 'E', 7024},          {wxACCEL_CTRL | wxACCEL_SHIFT, 'D', 7025},
    {wxACCEL_CTRL, 'R', 7026},          {wxACCEL_NORMAL, WXK_DELETE, 7027},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'R', 7029}, {wxACCEL_CTRL | wxACCEL_ALT, 'E', 7030},
    {wxACCEL_CTRL | wxACCEL_ALT, 'O', 7031},   {wxACCEL_ALT, '1', 7034},
    {wxACCEL_ALT, '2', 7042},           {wxACCEL_ALT, '3', 7043},
    {wxACCEL_ALT, '4', 7045},           {wxACCEL_ALT, '5', 7047},
    {wxACCEL_ALT, '6', 7049},           {wxACCEL_CTRL, WXK_F2, 7054},
    {wxACCEL_CTRL, WXK_F3, 7055},       {wxACCEL_CTRL, WXK_F4, 7057},
    {wxACCEL_CTRL, WXK_F5, 7059},       {wxACCEL_CTRL, 'L', ID_RIBBON_VIEW_NOTIFICATIONS},
    {wxACCEL_CTRL, WXK_F7, ID_RIBBON_COLUMN_SETTINGS}, {wxACCEL_CTRL, WXK_F8, ID_RIBBON_KEYBOARD_SHORTCUTS},
    {wxACCEL_SHIFT, 'S', ID_RIBBON_SILENT_MODE},       {wxACCEL_CTRL, 'O', ID_RIBBON_OPTIONS},
    {wxACCEL_NORMAL, WXK_F1, ID_RIBBON_HELP},          {wxACCEL_CTRL, 'A', 7076},
};
static_assert(std::size(kShortcuts) == 32);

}  // namespace

HarbellFrame::HarbellFrame(wxWindow* parent)
    : AppFrameBase(nullptr, wxID_ANY, _("Harbell"), wxDefaultPosition, wxSize(1068, 938),
                   wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_Pump(this)
{
    InterfaceManager::Get().SetMainFrame(this);
    Bind(wxEVT_ICONIZE, &HarbellFrame::OnIconize, this);
    FinishLayout();
    BuildInterface();
    if (auto* frame = LiveFrame())
        frame->ShowJobManagerPage();
    const int jobsPage = m_MainListbook->FindPage(m_JobsPanel);
    if (jobsPage != wxNOT_FOUND)
        m_MainListbook->SetSelection(jobsPage);
}

HarbellFrame::~HarbellFrame()
{
    // Nothing delivered from a worker may reach the window from here on.
    m_Pump.DetachWindow();
    JobListView::Install(nullptr);
    AppStartup::Shutdown();
    ConfigManager::Get().Save();
    InterfaceManager::Get().SetTaskbar(nullptr);
    InterfaceManager::Get().SetStatusbar(nullptr);
    InterfaceManager::Get().SetMainFrame(nullptr);
    InterfaceManager::Destroy();
    m_pMainTimer->Stop();
    m_pShadowCopyTimer->Stop();
    delete m_taskBarIcon;
    m_taskBarIcon = nullptr;
}

// ---- Assembly and appearance ------------------------------------------------------

void HarbellFrame::FinishLayout()
{
    for (wxSplitterWindow* splitter : {m_JobsSplitter, m_BackupsSplitter, m_TestsSplitter, m_ReportsSplitter})
        if (splitter->IsSplit())
            splitter->Unsplit(splitter->GetWindow1());
    m_RibbonBar->SetActivePage(m_HomeRibbonPage);
    if (!m_statusBar) {
        m_statusBar = new HarbStatusBar(this);
        m_statusBar->SetBackgroundColour(wxColour(255, 255, 255));
        SetStatusBar(m_statusBar);
        if (m_StatusBar) {
            m_StatusBar->Destroy();
            m_StatusBar = nullptr;
        }
    }
    ApplyColumnWidths();
}

void HarbellFrame::ApplyColumnWidths()
{
    auto width = [](const char* key, bool zeroStays) {
        long value = Settings().GetLongSetting(key, 100);
        if (value == 0 && !zeroStays)
            value = 100;
        return static_cast<int>(value);
    };
    auto apply = [&](wxDataViewListCtrl* list, std::initializer_list<const char*> keys, bool firstStays) {
        int column = 0;
        for (const char* key : keys) {
            if (column < static_cast<int>(list->GetColumnCount()))
                list->GetColumn(column)->SetWidth(width(key, firstStays && column == 0));
            ++column;
        }
    };
    apply(m_UpcomingBackupsList,
          {SettingKey::UpcomingBackupsTypeColumnWidth, SettingKey::UpcomingBackupsJobColumnWidth,
           SettingKey::UpcomingBackupsWhenColumnWidth},
          false);
    apply(m_UpcomingTestsList,
          {SettingKey::UpcomingTestsTypeColumnWidth, SettingKey::UpcomingTestsJobColumnWidth,
           SettingKey::UpcomingTestsWhenColumnWidth},
          false);
    apply(m_BackupHistoryList,
          {SettingKey::BackupHistoryTypeColumnWidth, SettingKey::BackupHistoryJobColumnWidth,
           SettingKey::BackupHistoryPerformedOnColumnWidth},
          false);
    apply(m_NotificationsList,
          {SettingKey::DashboardNotificationsStatusColumnWidth, SettingKey::DashboardNotificationsMessageColumnWidth},
          false);
    apply(m_JobList,
          {SettingKey::TitleColumnWidth, SettingKey::DescriptionColumnWidth, SettingKey::NextActivityColumnWidth,
           SettingKey::NextActivityTypeColumnWidth, SettingKey::ActiveScheduleColumnWidth,
           SettingKey::StatusColumnWidth},
          true);
    apply(m_BackupList,
          {SettingKey::BackupTypesColumnWidth, SettingKey::BackupCreatedColumnWidth, SettingKey::BackupFileColumnWidth,
           SettingKey::BackupNotesColumnWidth},
          true);
    apply(m_TestList,
          {SettingKey::BackupTestTypeColumnWidth, SettingKey::BackupTestCreatedColumnWidth,
           SettingKey::BackupTestLogFileColumnWidth, SettingKey::BackupTestDurationColumnWidth,
           SettingKey::BackupTestStatusColumnWidth},
          true);

    InterfaceManager& ui = InterfaceManager::Get();
    ui.AddJobManagerViewControl(m_JobList);
    ui.AddJobManagerLeftPaneControl(m_JobsLeftPaneList);
    ui.AddBackupManagerViewControl(m_BackupList);
    ui.AddBackupManagerLeftPaneControl(m_BackupsLeftPaneList);
    ui.AddTestManagerViewControl(m_TestList);
    ui.AddTestManagerLeftPaneControl(m_TestsLeftPaneList);
    ApplyColumnVisibility();
}

void HarbellFrame::ApplyColumnVisibility()
{
    const std::pair<const char*, bool> keys[] = {
        {SettingKey::TitleColumnVisible, true},          {SettingKey::DescriptionColumnVisible, true},
        {SettingKey::NextActivityColumnVisible, false},  {SettingKey::NextActivityTypeColumnVisible, true},
        {SettingKey::ActiveScheduleColumnVisible, true}, {SettingKey::StatusColumnVisible, true}};
    int column = 0;
    for (const auto& [key, shownByDefault] : keys)
        m_JobList->GetColumn(column++)->SetHidden(!Settings().GetBoolSetting(key, shownByDefault));
}

void HarbellFrame::BuildInterface()
{
    InstallKeyboardShortcuts();
    ::ApplyColorScheme(Settings().GetLongSetting(SettingKey::ColorScheme, 1),
                       Settings().GetLongSetting(SettingKey::ColorSchemeAccent, 4));
    m_RibbonBar->SetWindowStyleFlag(m_RibbonBar->GetWindowStyleFlag() & ~wxRIBBON_BAR_SHOW_HELP_BUTTON);
    for (wxDataViewListCtrl* list : {m_UpcomingBackupsList, m_UpcomingTestsList, m_BackupHistoryList,
                                     m_NotificationsList, m_JobList, m_BackupsLeftPaneList, m_BackupList,
                                     m_TestsLeftPaneList, m_TestList, m_ReportsList, m_ReportJobsList})
        list->SetRowHeight(kRowHeight);
    m_JobsLeftPaneList->SetRowHeight(kRowHeight);

    Bind(wxEVT_MENU, &HarbellFrame::OnMenuCommand, this, ID_RIBBON_MINIMIZE_TO_TRAY);
    Bind(wxEVT_MENU, &HarbellFrame::OnMenuCommand, this, ID_RIBBON_SILENT_MODE);
    Bind(wxEVT_MENU, &HarbellFrame::OnMenuCommand, this, ID_RIBBON_VIEW_NOTIFICATIONS);

    m_taskBarIcon = new TaskBarIcon(this);
    InterfaceManager::Get().SetTaskbar(m_taskBarIcon);
    m_taskBarIcon->SetTooltip("Harbell");

    // The job category pane: the one "All Jobs" row until the category pane fills it.
    m_JobsLeftPaneList->DeleteAllItems();
    wxVector<wxVariant> row;
    row.push_back(IconText(kTitlePrefix + _("All Jobs"), LoadAppFrameBitmap("OtherJob")));
    m_JobsLeftPaneList->AppendItem(row);

    InterfaceManager& ui = InterfaceManager::Get();
    ui.AddDashboardUpcomingBackupsViewControl(m_UpcomingBackupsList);
    ui.AddDashboardUpcomingBackupTestsViewControl(m_UpcomingTestsList);
    ui.AddDashboardBackupHistoryViewControl(m_BackupHistoryList);
    ui.AddDashboardNotificationsViewControl(m_NotificationsList);
    ui.AddReportsManagerLeftPaneControl1(m_ReportsList);
    ui.AddReportsManagerLeftPaneControl2(m_ReportJobsList);
    if (m_ReportView)
        ui.AddReportsWindow(m_ReportView);

    JobListView::Install(this);
    ApplyLeftPaneSettings();
}

void HarbellFrame::InstallKeyboardShortcuts()
{
    std::vector<wxAcceleratorEntry> entries;
    for (const Shortcut& shortcut : kShortcuts)
        entries.emplace_back(shortcut.Flags, shortcut.Key, shortcut.Id);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void HarbellFrame::ApplyRibbonColours(long scheme, const wxColour& primary, const wxColour& secondary)
{
    if (scheme == 0 || scheme == 1) {
        wxRibbonArtProvider* art = m_RibbonBar->GetArtProvider();
        wxColour oldPrimary, oldSecondary, tertiary;
        art->GetColourScheme(&oldPrimary, &oldSecondary, &tertiary);
        art->SetColourScheme(primary, secondary, tertiary);
    }
    m_RibbonBar->Refresh(true);
}

void HarbellFrame::ApplyColorScheme()
{
    for (wxWindow* button : {static_cast<wxWindow*>(m_TestsPrevButton), static_cast<wxWindow*>(m_TestsNextButton),
                             static_cast<wxWindow*>(m_BackupsPrevButton), static_cast<wxWindow*>(m_BackupsNextButton)})
        ApplyAccentBackground(button);
    for (wxWindow* window : std::initializer_list<wxWindow*>{
             m_DashboardPanel, m_JobsLeftPane, m_BackupsLeftPane, m_TestsLeftPane, m_ReportsLeftPane, m_MainListbook,
             m_JobsRightPane, m_BackupsRightPane, m_TestsRightPane, m_ReportsRightPane, m_statusBar, m_BackupsToolbar,
             m_BackupsDateRangeToolbar, m_TestsDateRangeToolbar})
        ApplySchemeBackground(window);
    for (wxBannerWindow* banner : {m_BackupsLeftPaneBanner, m_TestsLeftPaneBanner, m_ReportsBanner, m_ReportJobsBanner,
                                   m_UpcomingBackupsBanner, m_UpcomingTestsBanner, m_BackupHistoryBanner,
                                   m_NotificationsBanner})
        ApplySchemeToBanner(banner);
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_BackupsToolbar, m_BackupsDateRangeToolbar,
                                                             m_TestsDateRangeToolbar, this})
        window->Refresh();
}

void HarbellFrame::ApplySplitter(wxSplitterWindow* splitter, wxWindow* left, wxWindow* right, const char* shownKey,
                                 const char* sashKey, long defaultSash)
{
    const bool shown = Settings().GetBoolSetting(shownKey, true);
    const long sash = Settings().GetLongSetting(sashKey, defaultSash);
    m_ApplicationSettingsButtonBar->ToggleButton(ID_RIBBON_LEFT_PANE, shown);
    if (shown) {
        if (splitter->IsSplit())
            splitter->SetSashPosition(static_cast<int>(sash));
        else
            splitter->SplitVertically(left, right, static_cast<int>(sash));
    } else if (splitter->IsSplit()) {
        splitter->Unsplit(left);
    } else {
        splitter->Initialize(right);
    }
}

void HarbellFrame::ApplyLeftPaneSettings()
{
    ApplySplitter(m_JobsSplitter, m_JobsLeftPane, m_JobsRightPane, SettingKey::ShowLeftPaneJobs,
                  SettingKey::JobsSplitterPos, 306);
    ApplySplitter(m_BackupsSplitter, m_BackupsLeftPane, m_BackupsRightPane, SettingKey::ShowLeftPaneBackups,
                  SettingKey::BackupsSplitterPos, 306);
    ApplySplitter(m_TestsSplitter, m_TestsLeftPane, m_TestsRightPane, SettingKey::ShowLeftPaneTests,
                  SettingKey::TestsSplitterPos, 306);
    ApplySplitter(m_ReportsSplitter, m_ReportsLeftPane, m_ReportsRightPane, SettingKey::ShowLeftPaneReports,
                  SettingKey::ReportsSplitterPos, 400);
}

bool HarbellFrame::ApplyViewLeftPane(wxWindow* page, bool toggle)
{
    struct View {
        wxWindow* Page;
        wxSplitterWindow* Splitter;
        wxWindow* Left;
        wxWindow* Right;
        const char* ShownKey;
        const char* SashKey;
        long DefaultSash;
    };
    const View views[] = {
        {m_JobsPanel, m_JobsSplitter, m_JobsLeftPane, m_JobsRightPane, SettingKey::ShowLeftPaneJobs,
         SettingKey::JobsSplitterPos, 306},
        {m_BackupsPanel, m_BackupsSplitter, m_BackupsLeftPane, m_BackupsRightPane, SettingKey::ShowLeftPaneBackups,
         SettingKey::BackupsSplitterPos, 306},
        {m_TestsPanel, m_TestsSplitter, m_TestsLeftPane, m_TestsRightPane, SettingKey::ShowLeftPaneTests,
         SettingKey::TestsSplitterPos, 306},
        {m_ReportsPanel, m_ReportsSplitter, m_ReportsLeftPane, m_ReportsRightPane, SettingKey::ShowLeftPaneReports,
         SettingKey::ReportsSplitterPos, 400}};
    for (const View& view : views) {
        if (!page || view.Page != page)
            continue;
        if (toggle)
            Settings().SetSetting(view.ShownKey, !Settings().GetBoolSetting(view.ShownKey, true));
        ApplySplitter(view.Splitter, view.Left, view.Right, view.ShownKey, view.SashKey, view.DefaultSash);
        return true;
    }
    return false;
}

void HarbellFrame::ToggleLeftPane()
{
    ApplyViewLeftPane(m_MainListbook->GetCurrentPage(), true);
}

void HarbellFrame::OnRibbonPageChanged(wxRibbonBarEvent& event)
{
    if (event.GetPage() == m_ToolsRibbonPage)
        m_PreferencesButtonBar->ToggleButton(ID_RIBBON_SILENT_MODE,
                                             Settings().GetBoolSetting(SettingKey::SilentMode, false));
    else if (event.GetPage() == m_HelpRibbonPage)
        ApplyViewLeftPane(m_MainListbook->GetCurrentPage(), false);
}

// ---- Views and page switching ----------------------------------------------------

void HarbellFrame::OnMainListbookPageChanged(wxListbookEvent& event)
{
    wxWindow* page = m_MainListbook->GetCurrentPage();
    if (page == m_DashboardPanel) {
        m_ApplicationSettingsButtonBar->ToggleButton(ID_RIBBON_LEFT_PANE, false);
        RefreshDashboard();
    } else if (page == m_JobsPanel) {
        ShowJobManagerPage();
    } else if (page == m_BackupsPanel) {
        ShowBackupManagerPage();
    } else if (page == m_TestsPanel) {
        ShowTestManagerPage();
    } else if (page == m_ReportsPanel) {
        ShowReportManagerPage();
    }
}

void HarbellFrame::RefreshDashboard()
{
    // The notifications card lists the run's notifications, newest first.
    m_NotificationsList->Freeze();
    m_NotificationsList->DeleteAllItems();
    const auto notifications = Logger::Get().GetNotifications();
    for (auto it = notifications.rbegin(); it != notifications.rend(); ++it) {
        wxString status;
        switch (it->Kind) {
        case NotificationType::Success: status = _("Success"); break;
        case NotificationType::Warning: status = _("Warning"); break;
        case NotificationType::Error: status = _("Error"); break;
        case NotificationType::CloudUpload: status = _("Upload"); break;
        }
        wxVector<wxVariant> row;
        row.push_back(IconText(status, wxNullBitmap));
        row.push_back(wxVariant(it->Time + "  " + it->Message));
        m_NotificationsList->AppendItem(row);
    }
    m_NotificationsList->Thaw();
}

void HarbellFrame::FillJobPane(wxDataViewListCtrl* list, bool withCheckBox)
{
    list->Freeze();
    list->DeleteAllItems();
    for (const Job& job : JobManager::Get().GetJobs()) {
        wxVector<wxVariant> row;
        if (withCheckBox)
            row.push_back(wxVariant(true));
        row.push_back(IconText(kTitlePrefix + job.Title, JobIcon(job.JobDataType)));
        list->AppendItem(row);
    }
    list->Thaw();
}

void HarbellFrame::ShowJobManagerPage()
{
    m_BackupsLeftPaneList->UnselectAll();
    m_BackupList->DeleteAllItems();
    m_TestsLeftPaneList->UnselectAll();
    m_TestList->DeleteAllItems();
    ApplyViewLeftPane(m_JobsPanel, false);
}

void HarbellFrame::ShowBackupManagerPage()
{
    m_JobList->UnselectAll();
    m_TestsLeftPaneList->UnselectAll();
    m_TestList->DeleteAllItems();
    m_BackupsLeftPaneList->DeleteAllItems();
    m_BackupList->DeleteAllItems();
    FillJobPane(m_BackupsLeftPaneList, false);
    ApplyViewLeftPane(m_BackupsPanel, false);
    m_BackupsCurrentPageText->SetLabel("1");
    m_BackupsPageCountText->SetLabel("1");
    m_BackupsDateRangeText->SetValue("ALL TIME");
    m_BackupsDateRangeToolbar->Refresh();
}

void HarbellFrame::ShowTestManagerPage()
{
    m_JobList->UnselectAll();
    m_BackupsLeftPaneList->UnselectAll();
    m_BackupList->DeleteAllItems();
    m_TestsLeftPaneList->DeleteAllItems();
    m_TestList->DeleteAllItems();
    FillJobPane(m_TestsLeftPaneList, false);
    ApplyViewLeftPane(m_TestsPanel, false);
    m_TestsCurrentPageText->SetLabel("1");
    m_TestsPageCountText->SetLabel("1");
    m_TestsDateRangeText->SetValue("ALL TIME");
}

void HarbellFrame::ShowReportManagerPage()
{
    FillJobPane(m_ReportJobsList, true);
    ApplyViewLeftPane(m_ReportsPanel, false);
    m_ReportsDateRangeText->SetValue("ALL TIME");
    m_ReportsDateRangeToolbar->Refresh();
}

int HarbellFrame::FindJobRow(wxDataViewListCtrl* list, const wxString& title, int titleColumn) const
{
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (RowTitle(CellText(list, row, titleColumn)) == title)
            return row;
    return wxNOT_FOUND;
}

wxString HarbellFrame::SelectedJobTitle(wxDataViewListCtrl* list, int titleColumn) const
{
    const int row = list->GetSelectedRow();
    return row == wxNOT_FOUND ? wxString() : RowTitle(CellText(list, row, titleColumn));
}

void HarbellFrame::SelectJobInJobManagerList(const wxString& jobTitle)
{
    const int page = m_MainListbook->FindPage(m_JobsPanel);
    if (page != wxNOT_FOUND) {
        m_MainListbook->SetSelection(page);
        const int row = FindJobRow(m_JobList, jobTitle, 0);
        if (row != wxNOT_FOUND)
            m_JobList->SelectRow(row);
        else if (m_JobList->GetItemCount() > 0)
            m_JobList->SelectRow(0);
    }
}

void HarbellFrame::SelectJobInBackupManagerLeftPane(const wxString& jobTitle)
{
    const int page = m_MainListbook->FindPage(m_BackupsPanel);
    if (page == wxNOT_FOUND)
        return;
    m_MainListbook->SetSelection(page);
    const int row = FindJobRow(m_BackupsLeftPaneList, jobTitle, 0);
    if (row != wxNOT_FOUND)
        m_BackupsLeftPaneList->SelectRow(row);
    else if (m_BackupsLeftPaneList->GetItemCount() > 0)
        m_BackupsLeftPaneList->SelectRow(0);
}

void HarbellFrame::SelectJobInTestManagerLeftPane(const wxString& jobTitle)
{
    const int page = m_MainListbook->FindPage(m_TestsPanel);
    if (page == wxNOT_FOUND)
        return;
    m_MainListbook->SetSelection(page);
    const int row = FindJobRow(m_TestsLeftPaneList, jobTitle, 0);
    if (row != wxNOT_FOUND)
        m_TestsLeftPaneList->SelectRow(row);
    else if (m_TestsLeftPaneList->GetItemCount() > 0)
        m_TestsLeftPaneList->SelectRow(0);
}

void HarbellFrame::SelectJobInReportsLeftPane(const wxString& jobTitle)
{
    const int page = m_MainListbook->FindPage(m_ReportsPanel);
    if (page == wxNOT_FOUND)
        return;
    m_MainListbook->SetSelection(page);
    int found = wxNOT_FOUND;
    for (int row = 0; row < m_ReportJobsList->GetItemCount(); ++row) {
        if (RowTitle(CellText(m_ReportJobsList, row, 1)) == jobTitle) {
            if (found == wxNOT_FOUND)
                found = row;
        } else {
            m_ReportJobsList->SetToggleValue(false, row, 0);
        }
    }
    if (found != wxNOT_FOUND)
        m_ReportJobsList->SelectRow(found);
    else if (m_ReportJobsList->GetItemCount() > 0)
        m_ReportJobsList->SelectRow(0);
}

void HarbellFrame::ShowNoSelection(wxWindow* target, const wxString& message)
{
    wxRichToolTip tip(_("No Selection:"), message);
    tip.SetIcon(wxICON_WARNING);
    tip.ShowFor(target);
}

void HarbellFrame::ShowSelectedJobView(void (HarbellFrame::*show)(), const wxString& noSelectionMessage,
                                       void (HarbellFrame::*select)(const wxString&))
{
    const wxString title = SelectedJobTitle(m_JobList, 0);
    if (title.empty() || !AppStartup::IsUsableJob(JobManager::Get().GetJob(title))) {
        SelectJobInJobManagerList(wxString());
        m_JobList->UnselectAll();
        ShowNoSelection(m_JobList, noSelectionMessage);
        return;
    }
    (this->*select)(title);
    (void)show;
}

void HarbellFrame::OnRibbonViewBackups(wxRibbonButtonBarEvent& event)
{
    ShowSelectedJobView(&HarbellFrame::ShowBackupManagerPage, _("Please select a job to view it's backups."),
                        &HarbellFrame::SelectJobInBackupManagerLeftPane);
    const wxString title = SelectedJobTitle(m_BackupsLeftPaneList, 0);
    if (!title.empty())
        FillBackupList(JobManager::Get().GetJob(title));
}

void HarbellFrame::OnRibbonViewTests(wxRibbonButtonBarEvent& event)
{
    ShowSelectedJobView(&HarbellFrame::ShowTestManagerPage, _("Please select a job to view it's tests."),
                        &HarbellFrame::SelectJobInTestManagerLeftPane);
}

void HarbellFrame::OnRibbonViewReports(wxRibbonButtonBarEvent& event)
{
    ShowSelectedJobView(&HarbellFrame::ShowReportManagerPage, _("Please select a job to view it's reports."),
                        &HarbellFrame::SelectJobInReportsLeftPane);
}

// ---- Backups page ------------------------------------------------------------------

void HarbellFrame::OnBackupsLeftPaneSelectionChanged(wxDataViewEvent& event)
{
    const wxString title = SelectedJobTitle(m_BackupsLeftPaneList, 0);
    m_BackupList->DeleteAllItems();
    if (!title.empty())
        FillBackupList(JobManager::Get().GetJob(title));
}

void HarbellFrame::FillBackupList(const Job& job)
{
    m_BackupList->Freeze();
    m_BackupList->DeleteAllItems();
    for (const auto& [created, entry] : job.Backups) {
        const char* picture = entry.Type == "Mirror" ? "BackupTypeMirror"
                              : entry.Type == "Full" ? "BackupTypeFull"
                                                     : "BackupTypeChange";
        wxVector<wxVariant> row;
        row.push_back(IconText(wxGetTranslation(entry.Type), LoadAppFrameBitmap(picture)));
        row.push_back(wxVariant(FormatDateTime(created)));
        row.push_back(wxVariant(GetLastPathComponent(entry.Path)));
        row.push_back(wxVariant(job.FindBackupNote(FormatDateTime(created)).Note));
        row.push_back(IconText(entry.SyncStatus, wxNullBitmap));
        m_BackupList->AppendItem(row);
    }
    m_BackupList->Thaw();
}

void HarbellFrame::StartBackupListRefresh(const wxString& jobTitle)
{
    // The job pane's selection is read here, on the GUI thread, before any refill starts.
    const wxString selected = SelectedJobTitle(m_BackupsLeftPaneList, 0);
    if (selected.empty() || selected != jobTitle)
        return;
    FillBackupList(JobManager::Get().GetJob(jobTitle));
}

// ---- Job list (JobListView) ----------------------------------------------------------

void HarbellFrame::AddJobListRow(const Job& job)
{
    wxVector<wxVariant> row;
    row.push_back(IconText(kTitlePrefix + job.Title, JobIcon(job.JobDataType)));
    row.push_back(wxVariant(job.Description));
    row.push_back(wxVariant(job.GetNextActivityText()));
    row.push_back(wxVariant(ActivityTypeName(job.GetNextActivityType())));
    row.push_back(wxVariant(job.GetActiveScheduleTitle()));
    row.push_back(wxVariant(GetJobStatusText(static_cast<int>(job.Status))));
    m_JobList->AppendItem(row);
    m_JobSummaryText->SetLabel(wxString::Format(_("Total Jobs: %d"), m_JobList->GetItemCount()));
}

void HarbellFrame::AddJobRow(const Job& job)
{
    GuiDispatcher::Get().Run([job] {
        if (HarbellFrame* frame = LiveFrame())
            frame->AddJobListRow(job);
    });
}

void HarbellFrame::SetJobCellText(const wxString& text, const wxString& jobTitle, int column)
{
    const int row = FindJobRow(m_JobList, jobTitle, 0);
    if (row == wxNOT_FOUND || column < 0 || column >= static_cast<int>(m_JobList->GetColumnCount()))
        return;
    if (column == 0)
        m_JobList->SetValue(IconText(text, wxNullBitmap), row, column);
    else
        m_JobList->SetTextValue(text, row, column);
}

void HarbellFrame::SetJobCellText(const wxString& text, const Job& job, int column)
{
    GuiDispatcher::Get().Run([text, title = job.Title, column] {
        if (HarbellFrame* frame = LiveFrame())
            frame->SetJobCellText(text, title, column);
    });
}

void HarbellFrame::ShowJobStatus(const Job& job, JobStatus status)
{
    InterfaceManager::Get().SetJobStatusText(job.Title, static_cast<int>(status));
}

void HarbellFrame::UpdateJobListHint() {}

void HarbellFrame::RefreshJobList()
{
    GuiDispatcher::Get().Run([] {
        HarbellFrame* frame = LiveFrame();
        if (!frame)
            return;
        frame->m_JobList->DeleteAllItems();
        for (const Job& job : JobManager::Get().GetJobs())
            frame->AddJobListRow(job);
        JobManager::Get().RestartTimers();
    });
}

// ---- Pump, timers, closing -------------------------------------------------------------

void HarbellFrame::OnMainTimer(wxTimerEvent& event)
{
    m_Pump.Tick();
}

void HarbellFrame::OnCheckForPendingShadowCopies(wxTimerEvent& event)
{
    m_Pump.CheckPendingShadowCopies();
}

void HarbellFrame::ShowPowerActionDialog(PowerAction action)
{
    // The power-action countdown window is not part of the program yet: nothing is done
    // without the user's countdown.
    HB_LOG_DEBUG(wxString::Format("Power action %d dropped: no countdown window", static_cast<int>(action)));
}

void HarbellFrame::ShowUpdatesDialog(const UpdateInfo& update)
{
    HB_LOG_DEBUG("Update offer dropped: no updates window");
}

void HarbellFrame::OnClose(wxCloseEvent& event)
{
    ConfirmExit();
}

void HarbellFrame::ConfirmExit()
{
    if (const std::optional<RunningActivity> running = FindRunningActivity()) {
        wxMessageDialog dialog(this, _("Please wait for the following activities to complete:"), " ",
                               wxOK | wxICON_EXCLAMATION | wxCENTRE);
        dialog.SetExtendedMessage(wxString::Format(
            _("There is a %s operation(s) active. Please wait for it to complete."), RunningActivityWord(*running)));
        dialog.ShowModal();
        return;
    }
    Server::Stop();
    Destroy();
}

void HarbellFrame::OnPowerResume()
{
    AppStartup::HandlePowerResume();
}

void HarbellFrame::HideToTray()
{
    if (m_taskBarIcon && m_taskBarIcon->IsShownInTray())
        Hide();
    else
        Iconize(true);
}

// ---- Ribbon commands of this window ------------------------------------------------

void HarbellFrame::OnMenuCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_RIBBON_MINIMIZE_TO_TRAY: HideToTray(); break;
    case ID_RIBBON_VIEW_NOTIFICATIONS: Logger::Get().ShowNotifications(); break;
    case ID_RIBBON_SILENT_MODE: {
        const bool silent = !Settings().GetBoolSetting(SettingKey::SilentMode, false);
        Settings().SetSetting(SettingKey::SilentMode, silent);
        m_PreferencesButtonBar->ToggleButton(ID_RIBBON_SILENT_MODE, silent);
        break;
    }
    default: event.Skip();
    }
}

void HarbellFrame::OnRibbonNotifications(wxRibbonButtonBarEvent& event)
{
    Logger::Get().ShowNotifications();
}

void HarbellFrame::OnRibbonToggleSilentMode(wxRibbonButtonBarEvent& event)
{
    Settings().SetSetting(SettingKey::SilentMode, event.IsChecked());
}

void HarbellFrame::OnRibbonMinimizeToTray(wxRibbonButtonBarEvent& event)
{
    HideToTray();
}

void HarbellFrame::OnRibbonExit(wxRibbonButtonBarEvent& event)
{
    ConfirmExit();
}

void HarbellFrame::OnRibbonToggleLeftPane(wxRibbonButtonBarEvent& event)
{
    ToggleLeftPane();
}
