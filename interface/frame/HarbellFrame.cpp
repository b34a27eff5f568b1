#include "interface/frame/HarbellFrame.h"
#include "interface/common/DialogParts.h"
#include "interface/common/JobListColumns.h"
#include "interface/pages/TestsPage.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/busyinfo.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/richtooltip.h>
#include <wx/settings.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "core/app/AnalyticsManager.h"
#include "core/app/AppStartup.h"
#include "core/app/HelpPages.h"
#include "core/app/Newsletter.h"
#include "core/app/Server.h"
#include "core/backup/BackupEngine.h"
#include "core/common/Constants.h"
#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/jobs/JobTitle.h"
#include "core/remote/ServicesManager.h"
#include "core/reports/ReportRequest.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/SnapshotEngine.h"
#include "core/restore/TestEngine.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/JobListColumns.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/KeyboardShortcuts.h"
#include "interface/app/RunningActivity.h"
#include "interface/app/TaskBarIcon.h"
#include "interface/app/WindowPrompts.h"
#include "interface/app/ViewHandles.h"
#include "interface/app/WindowLayout.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/CustomRibbonArt.h"
#include "interface/art/CustomToolbarArt.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/HarbEmptyWindowInfoText.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/common/ListParts.h"
#include "interface/common/PathFileDialog.h"
#include "interface/editors/PowerActionDialog.h"
#include "interface/frame/HarbStatusBar.h"
#include "interface/pages/BackupsPage.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/UpdatesDialog.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

namespace {

constexpr int kRowHeight = 50;

// Whether rushing the job starts anything (what StartActivity starts): a manual job has
// no next activity.
bool HasActivityToRush(const Job& job)
{
    switch (job.GetNextActivityType()) {
    case ActivityType::Full:
    case ActivityType::Differential:
    case ActivityType::Incremental:
    case ActivityType::Mirror:
    case ActivityType::Test: return true;
    default: return false;
    }
}

const std::initializer_list<const char*> kJobColumnWidthKeys = {
    SettingKey::TitleColumnWidth,           SettingKey::DescriptionColumnWidth,
    SettingKey::NextActivityColumnWidth,    SettingKey::NextActivityTypeColumnWidth,
    SettingKey::ActiveScheduleColumnWidth,  SettingKey::StatusColumnWidth};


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

wxBitmap Picture(const wxString& name)
{
    return name.empty() ? wxNullBitmap : LoadAppFrameBitmap(name);
}

int StoredColumnWidth(const char* key, bool zeroStays)
{
    long value = Settings().GetLongSetting(key, 100);
    if (value == 0 && !zeroStays)
        value = 100;
    return static_cast<int>(value);
}

// What the cells of the backup and test lists show at their widest, by column: the type
// beside its picture (after the lists' indent), the date, then `others`.
std::vector<ColumnContent> WidestCells(const std::vector<wxString>& types, const char* picture,
                                       const std::vector<ColumnContent>& others)
{
    std::vector<ColumnContent> contents(2);
    for (const wxString& type : types)
        contents[0].Texts.push_back(kTitlePrefix + type);
    contents[0].IconWidth = Picture(picture).GetWidth();
    contents[1].Texts.push_back(FormatDateTime(wxDateTime(28, wxDateTime::Dec, 2026, 22, 58)));
    contents.insert(contents.end(), others.begin(), others.end());
    return contents;
}

std::vector<ColumnContent> WithFits(std::vector<ColumnContent> contents, const std::vector<CellFit>& fits)
{
    contents.resize(std::max(contents.size(), fits.size()));
    for (size_t column = 0; column < fits.size(); ++column)
        contents[column].Fit = fits[column];
    return contents;
}

// How each main-window list's columns fit, by column: dates, numbers, types and states
// whole; titles, notes and messages ending in an ellipsis, paths with one in the middle.
std::vector<CellFit> ColumnFits(const HarbellFrame& frame, wxDataViewListCtrl* list)
{
    using enum CellFit;
    if (list == frame.GetJobList())
        return {CutEnd, CutEnd, Whole, Whole, CutEnd, Whole};
    if (list == frame.GetBackupList())
        return {Whole, Whole, CutMiddle, CutEnd, Whole};
    if (list == frame.GetTestList())
        return {CutEnd, Whole, CutMiddle, Whole, CutEnd};  // five columns beside the job pane
    if (list == frame.GetNotificationsList())
        return {Whole, CutEnd};
    return {Whole, CutEnd, Whole};  // the dashboard's upcoming activities and history
}

wxBitmap JobIcon(int jobDataType)
{
    return Picture(JobIconName(jobDataType));
}

// A job's picture in the job list: a running job shows that it runs.
wxBitmap JobRowIcon(int jobDataType, bool running)
{
    return running ? Picture("RunningJobs") : JobIcon(jobDataType);
}

// The page the report browser shows until the first report is built.
const wxString kBlankReportPage = "<html><head></head><body></body></html>";

wxString RowTitle(const wxString& text)
{
    return text.Mid(kTitlePrefix.length());
}


}  // namespace

HarbellFrame::HarbellFrame(wxWindow* parent)
    : AppFrameBase(nullptr, wxID_ANY, _("Harbell"), wxDefaultPosition, wxSize(1068, 938),
                   wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_Pump(this)
{
    InterfaceManager::Get().SetMainFrame(this);
    AnalyticsManager::Get().SendScreenview("Main Screen");
    Bind(wxEVT_ICONIZE, &HarbellFrame::OnIconize, this);
    FinishLayout();
    BuildInterface();
    m_TestsPage = std::make_unique<TestsPage>(*this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ImportBackupsForBackupsPaneJob(); }, kImportBackupsCommand);
    if (auto* frame = LiveFrame())
        frame->ShowJobManagerPage();
    const int jobsPage = m_MainListbook->FindPage(m_JobsPanel);
    if (jobsPage != wxNOT_FOUND)
        m_MainListbook->SetSelection(jobsPage);
}

HarbellFrame::~HarbellFrame()
{
    SaveLayout();
    ServicesManager::Get().CloseSessions();
    // Nothing delivered from a worker may reach the window from here on.
    m_Pump.DetachWindow();
    m_BackupsPage.reset();
    JobListView::Install(nullptr);
    JobPrompts::Install(nullptr);
    m_JobPrompts.reset();
    if (ReportManager::Get().GetView() == this)
        ReportManager::Get().SetView(nullptr);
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

std::vector<HarbellFrame::ListWidthKeys> HarbellFrame::GetListWidthKeys() const
{
    return {
        {m_UpcomingBackupsList,
         {SettingKey::UpcomingBackupsTypeColumnWidth, SettingKey::UpcomingBackupsJobColumnWidth,
          SettingKey::UpcomingBackupsWhenColumnWidth},
         false},
        {m_UpcomingTestsList,
         {SettingKey::UpcomingTestsTypeColumnWidth, SettingKey::UpcomingTestsJobColumnWidth,
          SettingKey::UpcomingTestsWhenColumnWidth},
         false},
        {m_BackupHistoryList,
         {SettingKey::BackupHistoryTypeColumnWidth, SettingKey::BackupHistoryJobColumnWidth,
          SettingKey::BackupHistoryPerformedOnColumnWidth},
         false},
        {m_NotificationsList,
         {SettingKey::DashboardNotificationsStatusColumnWidth, SettingKey::DashboardNotificationsMessageColumnWidth},
         false},
        {m_JobList, kJobColumnWidthKeys, true},
        // The backup list's fifth column, the location, is not stored.
        {m_BackupList,
         {SettingKey::BackupTypesColumnWidth, SettingKey::BackupCreatedColumnWidth,
          SettingKey::BackupFileColumnWidth, SettingKey::BackupNotesColumnWidth},
         true},
        {m_TestList,
         {SettingKey::BackupTestTypeColumnWidth, SettingKey::BackupTestCreatedColumnWidth,
          SettingKey::BackupTestLogFileColumnWidth, SettingKey::BackupTestDurationColumnWidth,
          SettingKey::BackupTestStatusColumnWidth},
         true}};
}

// Every width is read with default 100; a stored 0 becomes 100, except where the first
// column keeps it.
void HarbellFrame::ApplyColumnWidths()
{
    m_PendingFits.clear();
    for (const ListWidthKeys& list : GetListWidthKeys()) {
        std::vector<int> widths;
        for (const char* key : list.Keys) {
            const int column = static_cast<int>(widths.size());
            widths.push_back(StoredColumnWidth(key, list.FirstStays && column == 0));
            if (column < static_cast<int>(list.List->GetColumnCount()))
                list.List->GetColumn(column)->SetWidth(widths.back());
        }
        const std::vector<CellFit> fits = ColumnFits(*this, list.List);
        if (list.List == m_JobList)
            FitColumnsWhenShown(m_JobList, widths, WithFits(ListContents(m_JobList, fits), fits));
        else if (list.List == m_BackupList)
            FitColumnsWhenShown(m_BackupList, widths,
                                WithFits(WidestCells({"Full", "Incremental", "Differential", "Mirror"},
                                                     "BackupTypeFull", {{}, {{_("No Notes Saved")}}, {{_("Local")}}}),
                                         fits));
        else if (list.List == m_TestList)
            FitColumnsWhenShown(m_TestList, widths,
                                WithFits(WidestCells({wxGetTranslation("Full Backup Test"),
                                                      wxGetTranslation("Differential Backup Test"),
                                                      wxGetTranslation("Incremental Backup Test")},
                                                     "ZipBackup",
                                                     {{}, {{"00:00:00"}}, {{wxGetTranslation("Completed Successfully")}}}),
                                         fits));
    }

    InterfaceManager& ui = InterfaceManager::Get();
    ui.AddJobManagerViewControl(HandleOf(m_JobList));
    ui.AddJobManagerLeftPaneControl(HandleOf(m_JobsLeftPaneList));
    ui.AddBackupManagerViewControl(HandleOf(m_BackupList));
    ui.AddBackupManagerLeftPaneControl(HandleOf(m_BackupsLeftPaneList));
    ui.AddTestManagerViewControl(HandleOf(m_TestList));
    ui.AddTestManagerLeftPaneControl(HandleOf(m_TestsLeftPaneList));
    ApplyColumnVisibility();
}

void HarbellFrame::FitColumnsWhenShown(wxDataViewListCtrl* list, std::vector<int> widths,
                                       std::vector<ColumnContent> contents)
{
    m_PendingFits.push_back({list, std::move(widths), std::move(contents)});
    Unbind(wxEVT_IDLE, &HarbellFrame::OnListsShown, this);
    Bind(wxEVT_IDLE, &HarbellFrame::OnListsShown, this);
}

void HarbellFrame::OnListsShown(wxIdleEvent& event)
{
    event.Skip();
    std::erase_if(m_PendingFits, [](const PendingFit& fit) {
        return fit.List->IsShownOnScreen() && FitListColumns(fit.List, fit.Widths, fit.Contents);
    });
    if (m_PendingFits.empty())
        Unbind(wxEVT_IDLE, &HarbellFrame::OnListsShown, this);
}

void HarbellFrame::FitDashboardList(wxDataViewListCtrl* list, const std::vector<DashboardRow>& rows)
{
    if (rows.empty())
        return;
    std::vector<ColumnContent> contents(list->GetColumnCount());
    std::map<wxString, int> iconWidths;
    for (const DashboardRow& cells : rows)
        for (size_t c = 0; c < cells.size() && c < contents.size(); ++c) {
            contents[c].Texts.push_back(cells[c].Text);
            auto [icon, added] = iconWidths.try_emplace(cells[c].Icon, 0);
            if (added && !cells[c].Icon.empty())
                icon->second = Picture(cells[c].Icon).GetWidth();
            contents[c].IconWidth = std::max(contents[c].IconWidth, icon->second);
        }
    std::erase_if(m_PendingFits, [list](const PendingFit& fit) { return fit.List == list; });
    FitColumnsWhenShown(list, CurrentColumnWidths(list), WithFits(std::move(contents), ColumnFits(*this, list)));
}

void HarbellFrame::FitToRows(wxDataViewListCtrl* list)
{
    std::erase_if(m_PendingFits, [list](const PendingFit& fit) { return fit.List == list; });
    const std::vector<CellFit> fits = ColumnFits(*this, list);
    FitColumnsWhenShown(list, CurrentColumnWidths(list), WithFits(ListContents(list, fits), fits));
}

// The widths the columns have now (the user may have changed them); a list not yet drawn
// reports none and keeps the stored ones.
std::vector<int> HarbellFrame::CurrentColumnWidths(wxDataViewListCtrl* list) const
{
    std::vector<int> widths;
    for (const ListWidthKeys& stored : GetListWidthKeys())
        if (stored.List == list)
            for (const char* key : stored.Keys) {
                if (widths.size() >= list->GetColumnCount())
                    break;
                const int width = list->GetColumn(static_cast<unsigned>(widths.size()))->GetWidth();
                widths.push_back(width > 0 ? width : StoredColumnWidth(key, false));
            }
    return widths;
}

void HarbellFrame::ApplyColumnVisibility()
{
    int column = 0;
    for (const JobListColumn& shown : kJobListColumns)
        m_JobList->GetColumn(column++)->SetHidden(!Settings().GetBoolSetting(shown.VisibleKey, shown.VisibleByDefault));
}

// The layout goes to the settings only; the caller saves them to disk.
void HarbellFrame::SaveLayout()
{
    ConfigManager& config = Settings();
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    config.SetSetting(SettingKey::IsMax, IsMaximized());
    config.SetLongSetting(SettingKey::WindowPosX,
                          StoredWindowCoordinate(position.x, wxSystemSettings::GetMetric(wxSYS_SCREEN_X)));
    config.SetLongSetting(SettingKey::WindowPosY,
                          StoredWindowCoordinate(position.y, wxSystemSettings::GetMetric(wxSYS_SCREEN_Y)));
    config.SetLongSetting(SettingKey::WindowSizeX, size.x);
    config.SetLongSetting(SettingKey::WindowSizeY, size.y);

    for (const ListWidthKeys& list : GetListWidthKeys()) {
        int column = 0;
        for (const char* key : list.Keys) {
            if (column < static_cast<int>(list.List->GetColumnCount())) {
                // A list never laid out reports no width: its stored width stays.
                const int width = list.List->GetColumn(column)->GetWidth();
                if (width > 0)
                    config.SetLongSetting(key, StoredListColumnWidth(width));
            }
            ++column;
        }
    }
    int column = 0;
    for (const JobListColumn& shown : kJobListColumns)
        config.SetSetting(shown.VisibleKey, !m_JobList->GetColumn(column++)->IsHidden());

    // The left-pane flags are the settings themselves (the Left Pane button and a settings
    // import write them), so a view not shown since an import keeps its imported flag.
    const std::pair<wxSplitterWindow*, const char*> sashes[] = {{m_JobsSplitter, SettingKey::JobsSplitterPos},
                                                                {m_BackupsSplitter, SettingKey::BackupsSplitterPos},
                                                                {m_TestsSplitter, SettingKey::TestsSplitterPos},
                                                                {m_ReportsSplitter, SettingKey::ReportsSplitterPos}};
    for (const auto& [splitter, key] : sashes)
        if (splitter->IsSplit())
            config.SetLongSetting(key, splitter->GetSashPosition());
}

void HarbellFrame::ReapplyInterfaceSettings()
{
    long style = GetWindowStyleFlag() & ~wxSTAY_ON_TOP;
    if (Settings().GetBoolSetting(SettingKey::AlwaysOnTop, false))
        style |= wxSTAY_ON_TOP;
    SetWindowStyleFlag(style);
    const bool rowLines = Settings().GetBoolSetting(SettingKey::MarkOddEvenRows, true);
    for (wxDataViewListCtrl* list : {m_JobList, m_BackupList, m_TestList}) {
        const long listStyle = list->GetWindowStyleFlag() & ~wxDV_ROW_LINES;
        list->SetWindowStyleFlag(rowLines ? listStyle | wxDV_ROW_LINES : listStyle);
    }
    ApplyLeftPaneSettings();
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

    // The Reports view's date-range toolbar keeps the toolkit's art.
    for (wxAuiToolBar* toolbar : {m_BackupsToolbar, m_BackupsDateRangeToolbar, m_TestsDateRangeToolbar}) {
        auto* art = new HbToolbarArt;
        art->SetColorScheme(CurrentSchemeColour());
        toolbar->SetArtProvider(art);
        toolbar->Realize();  // tools measured by the new art
        m_toolbarArts.push_back(art);
    }

    // Every command id reaches RunCommand, whether from a menu entry or a shortcut.
    for (const JobCommandInfo& command : JobCommandTable())
        Bind(wxEVT_MENU, &HarbellFrame::OnMenuCommand, this, command.Id);

    m_taskBarIcon = new TaskBarIcon(this);
    InterfaceManager::Get().SetTaskbar(m_taskBarIcon);
    m_taskBarIcon->SetTooltip("Harbell");

    FillJobCategoryPane();

    InterfaceManager& ui = InterfaceManager::Get();
    ui.AddDashboardUpcomingBackupsViewControl(HandleOf(m_UpcomingBackupsList));
    ui.AddDashboardUpcomingBackupTestsViewControl(HandleOf(m_UpcomingTestsList));
    ui.AddDashboardBackupHistoryViewControl(HandleOf(m_BackupHistoryList));
    ui.AddDashboardNotificationsViewControl(HandleOf(m_NotificationsList));
    ui.AddReportsManagerLeftPaneControl1(HandleOf(m_ReportsList));
    ui.AddReportsManagerLeftPaneControl2(HandleOf(m_ReportJobsList));
    if (m_ReportView)
        ui.AddReportsWindow(HandleOf(m_ReportView));

    JobListView::Install(this);
    m_BackupsPage = std::make_unique<BackupsPage>(*this);
    // The one job editor, reused for every new or edited job.
    m_JobPrompts = std::make_unique<WindowJobPrompts>(this);
    JobPrompts::Install(m_JobPrompts.get());
    ReapplyInterfaceSettings();
    InitReportsPane();
}

void HarbellFrame::InstallKeyboardShortcuts()
{
    // An accelerator takes its key before the focused control sees it, so the keys a text
    // field uses itself go through OnShortcutKey, which leaves them to a focused field.
    std::vector<wxAcceleratorEntry> entries;
    for (const KeyboardShortcut& shortcut : kKeyboardShortcuts)
        if (!IsTextFieldKey(shortcut))
            entries.emplace_back(shortcut.Flags, shortcut.Key, shortcut.Id);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
    Bind(wxEVT_CHAR_HOOK, &HarbellFrame::OnShortcutKey, this);
}

void HarbellFrame::OnShortcutKey(wxKeyEvent& event)
{
    const int id = TextFieldKeyCommand(event.GetModifiers(), event.GetKeyCode());
    if (id == wxID_NONE || IsTextField(wxWindow::FindFocus())) {
        event.Skip();
        return;
    }
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void HarbellFrame::ApplyRibbonColours(long scheme, const wxColour& primary, const wxColour& secondary)
{
    if (scheme == 0 || scheme == 1) {
        // The bar owns its provider from here on and deletes the one it had.
        if (!dynamic_cast<HarbellRibbonArtProvider*>(m_RibbonBar->GetArtProvider())) {
            m_RibbonBar->SetArtProvider(new HarbellRibbonArtProvider);
            m_RibbonBar->Realize();
        }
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
    for (HbToolbarArt* art : m_toolbarArts)
        art->SetColorScheme(CurrentSchemeColour());
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_BackupsToolbar, m_BackupsDateRangeToolbar,
                                                             m_TestsDateRangeToolbar, this})
        window->Refresh();
}

void HarbellFrame::ApplySplitter(wxSplitterWindow* splitter, wxWindow* left, wxWindow* right, const char* shownKey,
                                 const char* sashKey, long defaultSash)
{
    const bool shown = Settings().GetBoolSetting(shownKey, true);
    const long sash = Settings().GetLongSetting(sashKey, defaultSash);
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
    // The Left Pane button shows the flag of the view on screen (off on the Dashboard).
    if (!ApplyViewLeftPane(m_MainListbook->GetCurrentPage(), false))
        m_ApplicationSettingsButtonBar->ToggleButton(ID_RIBBON_LEFT_PANE, false);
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
        m_ApplicationSettingsButtonBar->ToggleButton(ID_RIBBON_LEFT_PANE,
                                                     Settings().GetBoolSetting(view.ShownKey, true));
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

void HarbellFrame::OnRibbonNewsletter(wxRibbonButtonBarEvent& event)
{
    AnalyticsManager::Get().SendEvent("Ribbon Open App Newsletter", "Usage");
    if (NewsletterOptions::DefaultAddress().empty()) {
        wxMessageBox(_(NoNewsletterAddressText), "Harbell", wxOK | wxICON_INFORMATION | wxCENTRE, this);
        return;
    }
    m_pJobWindows->ShowNewsletterSignup();
}

void HarbellFrame::OnRibbonUserSupport(wxRibbonButtonBarEvent&)
{
    AnalyticsManager::Get().SendEvent("Ribbon User Support", "Usage");
    OpenHelpAddress(SupportAddress());
}

void HarbellFrame::OnRibbonFaq(wxRibbonButtonBarEvent&)
{
    AnalyticsManager::Get().SendEvent("Ribbon Frequently Asked Question", "Usage");
    OpenHelpAddress(GuideAddress(GuideSection::Questions));
}

void HarbellFrame::OnRibbonSubmitFeedback(wxRibbonButtonBarEvent&)
{
    AnalyticsManager::Get().SendEvent("Ribbon Submit Feedback", "Usage");
    OpenHelpAddress(FeedbackAddress());
}

void HarbellFrame::OpenHelpAddress(const std::string& address)
{
    const bool guide = address.rfind("file:", 0) == 0;
    if (guide && !wxFileName::FileExists(FromFsBytes(GuideFile()))) {
        wxMessageBox(wxString::Format(_("The user guide is missing: %s was not found. Reinstall Harbell to restore it."),
                                      FromFsBytes(GuideFile())),
                     "Harbell", wxOK | wxICON_WARNING | wxCENTRE, this);
        return;
    }
    bool opened = false;
    {
        wxBusyCursor busy;
        opened = Launcher::Get().Open(address);
    }
    if (!opened)
        wxMessageBox(wxString::Format(_("Harbell could not open %s. Check that a web browser is installed and set as "
                                        "the default, or open the address yourself."),
                                      wxString::FromUTF8(address)),
                     "Harbell", wxOK | wxICON_WARNING | wxCENTRE, this);
}

// ---- Views and page switching ----------------------------------------------------

void HarbellFrame::OnMainListbookPageChanged(wxListbookEvent& event)
{
    wxWindow* page = m_MainListbook->GetCurrentPage();
    const std::pair<wxWindow*, const char*> views[] = {{m_DashboardPanel, "Dashboard"},
                                                       {m_JobsPanel, "Job Manager"},
                                                       {m_BackupsPanel, "Backup Manager"},
                                                       {m_TestsPanel, "Test Manager"},
                                                       {m_ReportsPanel, "Report Manager"}};
    for (const auto& [view, name] : views)
        if (page && page == view)
            AnalyticsManager::Get().SendPageview("MainScreen\\", name);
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
    m_ApplicationSettingsButtonBar->ToggleButton(ID_RIBBON_LEFT_PANE, false);
    // Snapshots on the GUI thread; the rows are built on a worker and delivered back. A
    // delivery of an older refresh that arrives after a newer one is dropped.
    const unsigned generation = ++m_DashboardGeneration;
    std::vector<Job> jobs = JobManager::Get().GetJobs();
    const auto history = Logger::Get().GetNotifications();
    std::vector<Notification> notifications(history.begin(), history.end());
    const wxDateTime now = wxDateTime::Now();
    StartDetachedThread("Dashboard rows", [jobs = std::move(jobs), notifications = std::move(notifications), now,
                                           generation] {
        DashboardRows rows = BuildDashboardRows(jobs, notifications, now);
        GuiDispatcher::Get().Post([rows = std::move(rows), generation] {
            HarbellFrame* frame = LiveFrame();
            if (!frame || generation < frame->m_DeliveredDashboardGeneration)
                return;
            frame->m_DeliveredDashboardGeneration = generation;
            const auto fill = [](wxDataViewListCtrl* list, const std::vector<DashboardRow>& listRows, bool lastIsText) {
                list->Freeze();
                list->DeleteAllItems();
                for (const DashboardRow& cells : listRows) {
                    wxVector<wxVariant> row;
                    for (size_t c = 0; c < cells.size(); ++c) {
                        if (lastIsText && c + 1 == cells.size())
                            row.push_back(wxVariant(cells[c].Text));
                        else
                            row.push_back(IconText(cells[c].Text, Picture(cells[c].Icon)));
                    }
                    list->AppendItem(row);
                }
                list->Thaw();
            };
            const struct {
                wxDataViewListCtrl* list;
                const std::vector<DashboardRow>& rows;
                bool lastIsText;
                HintList hint;
            } lists[] = {
                {frame->m_UpcomingBackupsList, rows.UpcomingBackups, false, HintList::DashboardUpcomingBackups},
                {frame->m_UpcomingTestsList, rows.UpcomingTests, false, HintList::DashboardUpcomingTests},
                {frame->m_BackupHistoryList, rows.BackupHistory, false, HintList::DashboardBackupHistory},
                {frame->m_NotificationsList, rows.Notifications, true, HintList::DashboardNotifications},
            };
            for (const auto& shown : lists) {
                fill(shown.list, shown.rows, shown.lastIsText);
                frame->FitDashboardList(shown.list, shown.rows);
                frame->UpdateEmptyListHint(shown.list, shown.hint);
            }
        });
    });
}

void HarbellFrame::UpdateEmptyListHint(wxDataViewListCtrl* list, HintList which)
{
    HintState state;
    state.rowCount = list->GetItemCount();
    ApplyListHint(list, which, state);
}

void HarbellFrame::OnUpcomingBackupsSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateEmptyListHint(m_UpcomingBackupsList, HintList::DashboardUpcomingBackups);
}

void HarbellFrame::OnUpcomingBackupsUpdateUI(wxUpdateUIEvent& event)
{
    UpdateEmptyListHint(m_UpcomingBackupsList, HintList::DashboardUpcomingBackups);
}

void HarbellFrame::OnUpcomingTestsSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateEmptyListHint(m_UpcomingTestsList, HintList::DashboardUpcomingTests);
}

void HarbellFrame::OnUpcomingTestsUpdateUI(wxUpdateUIEvent& event)
{
    UpdateEmptyListHint(m_UpcomingTestsList, HintList::DashboardUpcomingTests);
}

void HarbellFrame::OnBackupHistorySize(wxSizeEvent& event)
{
    event.Skip();
    UpdateEmptyListHint(m_BackupHistoryList, HintList::DashboardBackupHistory);
}

void HarbellFrame::OnBackupHistoryUpdateUI(wxUpdateUIEvent& event)
{
    UpdateEmptyListHint(m_BackupHistoryList, HintList::DashboardBackupHistory);
}

void HarbellFrame::OnNotificationsListSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateEmptyListHint(m_NotificationsList, HintList::DashboardNotifications);
}

void HarbellFrame::OnNotificationsListUpdateUI(wxUpdateUIEvent& event)
{
    UpdateEmptyListHint(m_NotificationsList, HintList::DashboardNotifications);
}

// ---- Reports page ------------------------------------------------------------------

void HarbellFrame::InitReportsPane()
{
    ReportManager::Get().SetView(this);
    ShowReportPage(kBlankReportPage);
    for (const ReportKindInfo& kind : ReportKinds()) {
        wxVector<wxVariant> row;
        row.push_back(IconText(wxGetTranslation(kind.Text), Picture(kind.Picture)));
        m_ReportsList->AppendItem(row);
    }
    m_ReportsList->SetRowHeight(kRowHeight);
    m_ReportsList->Refresh();
}

void HarbellFrame::ShowReportPage(const wxString& page)
{
    m_BlankReportShown = page == kBlankReportPage;
    ReportManager::Get().ShowReport(page);
    UpdateReportViewHint();
}

void HarbellFrame::LoadReportFile(const wxString& path)
{
    if (m_ReportView)
        m_ReportView->LoadURL(wxFileName::FileNameToURL(wxFileName(path)));
}

void HarbellFrame::LoadReportHtml(const wxString& html)
{
    if (m_ReportView)
        m_ReportView->SetPage(html, "");
}

void HarbellFrame::BuildReport()
{
    const int row = m_ReportsList->GetSelectedRow();
    if (row == wxNOT_FOUND) {
        ShowReportPage(wxString());
        return;
    }
    std::vector<Job> jobs;
    std::vector<wxString> titles;
    for (int r = 0; r < m_ReportJobsList->GetItemCount(); ++r) {
        if (!m_ReportJobsList->GetToggleValue(r, 0))
            continue;
        const wxString title = RowTitle(CellText(m_ReportJobsList, r, 1));
        if (!JobManager::Get().HasJob(title))
            continue;
        Job job = JobManager::Get().GetJob(title);
        if (!IsReportableJob(job))
            continue;
        titles.push_back(title);
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        return;
    const wxString reportName = RowTitle(CellText(m_ReportsList, row, 0));
    if (m_ReportView)
        m_ReportView->Disable();
    wxString page;
    {
        wxWindowDisabler disableAll;
        wxBusyInfo busy(wxBusyInfoFlags()
                            .Parent(m_ReportsRightPane)
                            .Title(_("Building Report"))
                            .Text(_("Please wait, building your report."))
                            .Foreground(*wxWHITE)
                            .Background(*wxBLACK)
                            .Transparency(204));
        page = BuildReportPage(row, jobs, ReportTitle(titles, reportName));
    }
    if (m_ReportView)
        m_ReportView->Enable();
    ShowReportPage(page);
}

void HarbellFrame::UpdateReportViewHint()
{
    if (!m_ReportView)
        return;
    HintState state;
    state.paneRowCount = m_ReportJobsList->GetItemCount();
    state.reportSelected = m_ReportsList->GetSelectedRow() != wxNOT_FOUND;
    state.pagePresent = m_MainListbook->FindPage(m_ReportsPanel) != wxNOT_FOUND;
    if (!m_BlankReportShown) {
        ApplyListHint(m_ReportsList, HintList::ReportView, HintState{false});
        return;
    }
    ApplyListHint(m_ReportsList, HintList::ReportView, state);
}

void HarbellFrame::OnReportsListUpdateUI(wxUpdateUIEvent& event)
{
    UpdateReportViewHint();
}

void HarbellFrame::OnReportsLeftPaneUpdateUI(wxUpdateUIEvent& event)
{
    UpdateEmptyListHint(m_ReportJobsList, HintList::ReportsJobList);
}

void HarbellFrame::OnReportsDateRange(wxCommandEvent& event)
{
    ReportManager& reports = ReportManager::Get();
    wxDateTime from = reports.GetRangeStart(), to = reports.GetRangeEnd();
    if (m_pJobWindows->ChooseDateRange(from, to))
        reports.SetDateRange(from, to);
    m_ReportsDateRangeText->SetValue(ReportDateRangeText(reports.GetRangeStart(), reports.GetRangeEnd()));
    m_ReportsDateRangeToolbar->Refresh();
    BuildReport();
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
    FillJobPane(m_BackupsLeftPaneList, false);
    ApplyViewLeftPane(m_BackupsPanel, false);
    if (m_BackupsPage)
        m_BackupsPage->Reset();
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
    m_TestsDateRangeText->SetValue(TestsPage::RangeText());
}

void HarbellFrame::ShowReportManagerPage()
{
    FillJobPane(m_ReportJobsList, true);
    ApplyViewLeftPane(m_ReportsPanel, false);
    m_ReportsDateRangeText->SetValue(
        ReportDateRangeText(ReportManager::Get().GetRangeStart(), ReportManager::Get().GetRangeEnd()));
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

// ---- Backups page ------------------------------------------------------------------

void HarbellFrame::OnBackupsLeftPaneSelectionChanged(wxDataViewEvent& event)
{
    if (m_BackupsPage)  // gone while the window is destroyed
        m_BackupsPage->OnJobSelected();
}

void HarbellFrame::StartBackupListRefresh(const wxString& jobTitle)
{
    // The job pane's selection is read on the GUI thread; the rows are built off it.
    if (m_BackupsPage)
        m_BackupsPage->RefreshJob(jobTitle);
}

// ---- Job list (JobListView) ----------------------------------------------------------

void HarbellFrame::AddJobListRow(const Job& job)
{
    wxVector<wxVariant> row;
    row.push_back(IconText(kTitlePrefix + job.Title, JobRowIcon(job.JobDataType, job.Status == JobStatus::Running)));
    row.push_back(wxVariant(job.Description));
    const wxDateTime now = Clock::Get().Now();
    row.push_back(wxVariant(job.GetNextActivityText(now)));
    row.push_back(wxVariant(ActivityTypeName(job.GetUpcomingActivityType(now))));
    row.push_back(wxVariant(job.GetActiveScheduleTitle()));
    row.push_back(wxVariant(GetJobStatusText(static_cast<int>(job.Status))));
    m_JobList->AppendItem(row);
    FitToRows(m_JobList);
    m_JobSummaryText->SetLabel(wxString::Format(_("Total Jobs: %d"), m_JobList->GetItemCount()));
    UpdateJobListHint();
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
    if (column == kJobStatusColumn) {
        // The title's picture follows the state, so a running job stands out from idle ones.
        wxVariant value;
        m_JobList->GetValue(value, row, 0);
        wxDataViewIconText title;
        title << value;
        const bool running = text == GetJobStatusText(static_cast<int>(JobStatus::Running));
        const Job job = JobManager::Get().GetJob(jobTitle);
        title.SetBitmapBundle(wxBitmapBundle(JobRowIcon(job.JobDataType, running)));
        wxVariant updated;
        updated << title;
        m_JobList->SetValue(updated, row, 0);
    }
}

void HarbellFrame::ShowJobStatusText(const wxString& jobTitle, const wxString& text)
{
    SetJobCellText(text, jobTitle, kJobStatusColumn);
}

void HarbellFrame::ShowNextActivity(const Job& job, const wxString& activity, const wxString& activityType)
{
    GuiDispatcher::Get().Run([activity, activityType, title = job.Title] {
        if (HarbellFrame* frame = LiveFrame()) {
            frame->SetJobCellText(activityType, title, kNextActivityTypeColumn);
            frame->SetJobCellText(activity, title, kNextActivityColumn);
        }
    });
}

void HarbellFrame::ShowJobStatus(const Job& job, JobStatus status)
{
    InterfaceManager::Get().SetJobStatusText(job.Title, static_cast<int>(status));
}

void HarbellFrame::UpdateJobListHint()
{
    GuiDispatcher::Get().Run([] {
        if (HarbellFrame* frame = LiveFrame())
            frame->ApplyJobListHint();
    });
}

void HarbellFrame::ApplyJobListHint()
{
    HintState state;
    state.storedJobCount = static_cast<int>(JobManager::Get().GetJobCount());
    state.rowCount = m_JobList->GetItemCount();
    state.category = m_JobsLeftPaneList->GetSelectedItemsCount() == 1 ? GetSelectedCategory() : JobCategory::None;
    ApplyListHint(m_JobList, HintList::JobList, state);
}

void HarbellFrame::ApplyListHint(wxWindow* list, HintList which, const HintState& state)
{
    ShowListHint(list, which, DecideListHint(which, state));
}

void HarbellFrame::ShowListHint(wxWindow* list, HintList which, const HintDecision& decision)
{
    if (decision.action == HintDecision::Action::Keep)
        return;
    const auto found = m_ListHints.find(list);
    HarbEmptyWindowInfoText* hint = found == m_ListHints.end() ? nullptr : found->second;
    if (decision.action == HintDecision::Action::Remove) {
        if (hint) {
            m_ListHints.erase(found);
            hint->Destroy();
        }
        return;
    }
    const bool rightToLeft = GetLayoutDirection() == wxLayout_RightToLeft;
    bool changed = false;
    if (!hint) {
        hint = new HarbEmptyWindowInfoText(list, decision.text);
        if (IsReportsHint(which))
            hint->SetBackgroundColour(*wxWHITE);
        if (!rightToLeft)
            hint->SetDoubleBuffered(true);
        m_ListHints[list] = hint;
        changed = true;
    } else if (hint->GetText() != decision.text) {
        hint->SetText(decision.text);
        changed = true;
    }
    LayoutListHint(hint, IsReportsHint(which), changed);
}

bool HarbellFrame::IsReportsHint(HintList which)
{
    return which == HintList::ReportView || which == HintList::ReportsJobList;
}

void HarbellFrame::LayoutListHint(HarbEmptyWindowInfoText* hint, bool reportsHint, bool changed)
{
    changed = hint->CentreOverControl() || changed;
    // Repainted only on a change: the update-interface handlers run this at every idle time.
    if (!changed || !hint->IsShown())
        return;
    const bool rightToLeft = GetLayoutDirection() == wxLayout_RightToLeft;
    hint->Raise();
    hint->Refresh(!rightToLeft);
    if (!reportsHint && !rightToLeft)
        hint->Update();
}

void HarbellFrame::RefreshJobList()
{
    GuiDispatcher::Get().Run([] {
        HarbellFrame* frame = LiveFrame();
        if (!frame)
            return;
        JobManager::Get().RestartTimers();
        for (const Job& job : JobManager::Get().GetJobs())
            JobManager::Get().LoadJobInfo(job);
        frame->ListJobs(frame->GetSelectedCategory());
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
    PowerActionDialog dialog(this, action);
    dialog.ShowModal();
}

void HarbellFrame::ShowUpdatesDialog(const UpdateInfo& update)
{
    UpdatesDialog dialog(update);
    dialog.ShowModal();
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

// ---- Job list: selection, categories, summary ---------------------------------------

int HarbellFrame::GetSelectedJobRow() const
{
    return m_JobList->GetSelectedItemsCount() == 1 ? m_JobList->GetSelectedRow() : wxNOT_FOUND;
}

Job HarbellFrame::GetSelectedJob() const
{
    const int row = GetSelectedJobRow();
    if (row == wxNOT_FOUND)
        return Job();
    return JobManager::Get().GetJob(RowTitle(CellText(m_JobList, row, 0)));
}

Job HarbellFrame::GetCommandJob() const
{
    if (m_BackupsPage && m_MainListbook->GetCurrentPage() == m_BackupsPanel) {
        const wxString title = m_BackupsPage->GetSelectedJobTitle();
        if (!title.empty())
            return JobManager::Get().GetJob(title);
    }
    return GetSelectedJob();
}

std::vector<Job> HarbellFrame::GetSelectedJobs() const
{
    std::vector<Job> jobs;
    for (int row = 0; row < m_JobList->GetItemCount(); ++row)
        if (m_JobList->IsRowSelected(row))
            jobs.push_back(JobManager::Get().GetJob(RowTitle(CellText(m_JobList, row, 0))));
    return jobs;
}

JobCategory HarbellFrame::GetSelectedCategory() const
{
    if (m_JobsLeftPaneList->GetSelectedItemsCount() != 1)
        return JobCategory::AllJobs;
    return JobCategoryOfRow(m_JobsLeftPaneList->GetSelectedRow());
}

void HarbellFrame::FillJobCategoryPane()
{
    m_JobsLeftPaneList->DeleteAllItems();
    for (const JobCategoryRow& category : JobCategoryRows()) {
        wxVector<wxVariant> row;
        row.push_back(IconText(wxGetTranslation(category.Label), LoadAppFrameBitmap(category.Bitmap)));
        m_JobsLeftPaneList->AppendItem(row);
    }
    m_JobsLeftPaneList->SetRowHeight(kRowHeight);
    m_JobsLeftPaneList->SelectRow(0);
    m_JobsLeftPaneList->Refresh();
}

void HarbellFrame::ListJobs(JobCategory category)
{
    m_JobList->Freeze();
    m_JobList->DeleteAllItems();
    for (const Job& job : JobsInCategory(JobManager::Get().GetJobs(), category))
        AddJobListRow(job);
    m_JobList->Thaw();
    UpdateJobListHint();
}

void HarbellFrame::OnJobsLeftPaneSelectionChanged(wxDataViewEvent& event)
{
    if (m_JobsLeftPaneList->GetSelectedItemsCount() == 0) {
        ListJobs(JobCategory::AllJobs);
        m_JobsLeftPaneList->SelectRow(0);
        m_JobsLeftPaneList->Refresh();
    } else {
        ListJobs(GetSelectedCategory());
    }
    UpdateJobSummary();
}

void HarbellFrame::UpdateJobSummary()
{
    if (m_JobList->GetSelectedItemsCount() > 0) {
        const Job job = GetSelectedJob();
        if (job.IsValid())
            m_JobSummaryText->SetLabel(JobSummaryText(job));
        return;
    }
    m_JobSummaryText->SetLabel(wxString::Format(_("Total Jobs: %d"), m_JobList->GetItemCount()));
}

void HarbellFrame::RemoveJobRow(const wxString& title)
{
    GuiDispatcher::Get().Run([title] {
        HarbellFrame* frame = LiveFrame();
        if (!frame)
            return;
        const int row = frame->FindJobRow(frame->m_JobList, title, 0);
        if (row != wxNOT_FOUND)
            frame->m_JobList->DeleteItem(row);
        frame->UpdateJobListHint();
    });
}

// ---- Job list: menus and cells ------------------------------------------------------

wxMenu* HarbellFrame::CreateJobListMenu(JobMenuKind kind)
{
    std::vector<JobMenuItem> items;
    switch (kind) {
    case JobMenuKind::None: return nullptr;
    case JobMenuKind::JobList: items = JobListContextMenu(); break;
    case JobMenuKind::Job: {
        const Job job = GetSelectedJob();
        items = JobContextMenu(job, BackupEngine::Get().IsOperationRunning(job));
        break;
    }
    case JobMenuKind::Selection: items = SelectionContextMenu(GetSelectedJobs()); break;
    }
    auto* menu = new wxMenu;
    AppendMenuItems(menu, items);
    return menu;
}

void HarbellFrame::OnJobListContextMenu(wxDataViewEvent& event)
{
    const int selected = m_JobList->GetSelectedItemsCount();
    const JobMenuKind kind = ChooseJobMenu(selected, selected == 1 && GetSelectedJob().IsValid());
    std::unique_ptr<wxMenu> menu(CreateJobListMenu(kind));
    if (menu)
        PopupMenu(menu.get(), ScreenToClient(wxGetMousePosition()));
}

void HarbellFrame::OnJobListHeaderRightClick(wxDataViewEvent& event)
{
    RunCommand(ID_RIBBON_COLUMN_SETTINGS);
}

void HarbellFrame::OnJobListItemActivated(wxDataViewEvent& event)
{
    const int column = event.GetDataViewColumn() ? static_cast<int>(event.GetDataViewColumn()->GetModelColumn()) : -1;
    switch (ActivationCommandForCell(JobListCellOfColumn(column))) {
    case ActivationCommand::Rename: RenameSelectedJob(); break;
    case ActivationCommand::EditDescription: EditSelectedJobDescription(); break;
    case ActivationCommand::Edit: EditSelectedJob(false); break;
    }
}

// ---- Commands ---------------------------------------------------------------------------

void HarbellFrame::RunCommand(int id)
{
    const JobCommandInfo* info = FindJobCommand(id);
    if (!info)
        return;
    if (info->UsageAction && info->Command != JobCommand::SilentMode)
        AnalyticsManager::Get().SendEvent(info->UsageAction, "Usage");
    if (info->Rule != SelectionRule::None) {
        // The backup and restore commands also take the job picked on the Backups page.
        const bool onPageJob = IsBackupCommand(info->Command) && m_BackupsPage &&
                               m_MainListbook->GetCurrentPage() == m_BackupsPanel &&
                               !m_BackupsPage->GetSelectedJobTitle().empty();
        const bool rowSelected = onPageJob || GetSelectedJobRow() != wxNOT_FOUND;
        const bool usable = rowSelected && (onPageJob ? GetCommandJob() : GetSelectedJob()).IsValid();
        if (!SelectionRuleHolds(info->Rule, rowSelected, usable)) {
            // A selected but unusable job makes a "row and usable" command do nothing.
            const bool quiet = info->Rule == SelectionRule::RowAndUsable && rowSelected;
            if (info->NoSelection && !quiet)
                ShowNoSelectionPrompt(wxGetTranslation(info->NoSelection));
            return;
        }
    }
    RunJobCommand(info->Command);
}

void HarbellFrame::RunJobCommand(JobCommand command)
{
    JobManager& jobs = JobManager::Get();
    switch (command) {
    case JobCommand::AddJob: {
        Job job;
        const WizardEnd end = m_pJobWindows->RunAddJobWizard(job);
        AddJobWizardModel::TakeJob(job, end);
        break;
    }
    case JobCommand::EditJob: EditSelectedJob(false); break;
    case JobCommand::DeleteJob: {
        const int row = GetSelectedJobRow();
        if (row == wxNOT_FOUND) {
            ShowNoSelectionPrompt(_("Please select a job to delete."));
            break;
        }
        const wxString title = RowTitle(CellText(m_JobList, row, 0));
        if (Confirm(_("Delete selected job?"), SettingKey::AskJobDelete))
            jobs.DeleteJob(title);
        break;
    }
    case JobCommand::RenameJob: RenameSelectedJob(); break;
    case JobCommand::OpenSource: OpenSelectedJobSource(); break;
    case JobCommand::RushActivity: {
        const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to rush."));
        if (job.IsValid()) {
            FlashWindow();
            if (HasActivityToRush(job))
                jobs.RushJob(job);
            else
                ShowTipOver(m_JobList, _("Nothing to rush:"), _("This job has no scheduled activity to perform."));
        }
        break;
    }
    case JobCommand::OpenDestination: OpenSelectedJobDestination(); break;
    case JobCommand::ViewBackups: ShowSelectedJobBackups(); break;
    case JobCommand::ViewTests: {
        const wxString title = GetSelectedJob().Title;
        ShowTestManagerPage();
        SelectJobInTestManagerLeftPane(title);
        break;
    }
    case JobCommand::ViewReports: {
        const wxString title = GetSelectedJob().Title;
        ShowReportManagerPage();
        SelectJobInReportsLeftPane(title);
        break;
    }
    case JobCommand::ViewHistory: {
        const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to view it's history."));
        if (job.IsValid())
            m_pJobWindows->ShowHistory(job);
        break;
    }
    case JobCommand::ViewNotifications: ShowNotifications(); break;
    case JobCommand::ViewProperties: m_pJobWindows->ShowProperties(GetSelectedJob()); break;
    case JobCommand::FullBackup: CreateBackupForSelectedJob(); break;
    case JobCommand::SmartBackup: {
        FlashWindow();
        Job job = GetCommandJob();
        if (job.IsValid()) {
            CreateSmartBackupDialog dialog(job);
            dialog.ShowModal();
        }
        break;
    }
    case JobCommand::MirrorBackup: {
        FlashWindow();
        Job job = GetCommandJob();
        if (job.IsValid())
            BackupEngine::Get().CreateMirrorBackup(job);
        break;
    }
    case JobCommand::RestoreMostRecent: {
        FlashWindow();
        if (!Confirm(_("Restore most recent backup?"), SettingKey::AskBackupRestore))
            break;
        const Job job = GetCommandJob();
        if (job.IsValid())
            RestoreEngine::Get().RestoreLatestBackup(job);
        break;
    }
    case JobCommand::RestoreFile: RestoreFileForSelectedJob(); break;
    case JobCommand::SilentMode: ToggleSilentMode(); break;
    case JobCommand::Options:
        if (m_pJobWindows->OpenSettings()) {
            // Statistics follow the switch at once: started when on, stopped when off.
            if (ConfigManager::Get().GetBoolSetting(SettingKey::EnableAnalytics, true))
                AnalyticsManager::Get().Start();
            else
                AnalyticsManager::Get().Stop();
            ReapplyInterfaceSettings();
            ApplyColorScheme();
            ConfigManager::Get().Save();
        }
        break;
    case JobCommand::MinimizeToTray: HideToTray(); break;
    case JobCommand::Quit: ConfirmExit(); break;
    case JobCommand::ImportJobs: jobs.ImportJobs(); break;
    case JobCommand::ExportJobs: jobs.ExportJobs(); break;
    case JobCommand::ColumnSettings:
        m_pJobWindows->ShowColumnSettings();
        ApplyColumnVisibility();
        break;
    case JobCommand::KeyboardShortcuts: m_pJobWindows->ShowKeyboardShortcuts(); break;
    case JobCommand::Help: OpenHelpAddress(GuideAddress(GuideSection::Contents)); break;
    case JobCommand::About: m_pJobWindows->ShowAbout(); break;
    case JobCommand::LeftPane: ToggleLeftPane(); break;
    case JobCommand::Schedule: {
        const Job job = GetSelectedJob();
        if (jobs.EnableOnlySchedule(job.Title))
            RefreshJobList();
        else
            EditSelectedJob(true);
        SettingsFileParser::SaveAllJobs();
        break;
    }
    case JobCommand::MakeManual:
        if (jobs.MakeJobManual(GetSelectedJob().Title))
            RefreshJobList();
        break;
    case JobCommand::ViewProgress: Logger::Get().ShowBackupDialog(GetSelectedJob().Title); break;
    case JobCommand::Duplicate: {
        const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to duplicate."));
        if (job.IsValid())
            jobs.DuplicateJob(job);
        break;
    }
    case JobCommand::RefreshJobs: RefreshJobList(); break;
    case JobCommand::DeleteAllJobs: DeleteAllJobs(); break;
    case JobCommand::CreateBackups:
        FlashWindow();
        for (const Job& selected : GetSelectedJobs()) {
            Job listed = jobs.GetJob(selected.Title);
            if (!selected.Title.empty() && listed.Title == selected.Title)
                BackupEngine::Get().CreateFullBackup(listed);
        }
        break;
    case JobCommand::MakeSelectedManual:
        for (const Job& selected : GetSelectedJobs())
            jobs.MakeJobManual(selected.Title);
        RefreshJobList();
        break;
    case JobCommand::RushSelected: {
        FlashWindow();
        bool rushed = false;
        for (const Job& selected : GetSelectedJobs())
            if (!selected.Title.empty() && jobs.HasJob(selected.Title) && HasActivityToRush(selected)) {
                jobs.RushJob(selected);
                rushed = true;
            }
        if (!rushed)
            ShowTipOver(m_JobList, _("Nothing to rush:"), _("None of the selected jobs has a scheduled activity."));
        break;
    }
    case JobCommand::DeleteSelected:
        if (!Confirm(_("Delete selected jobs?"), SettingKey::AskJobDelete))
            break;
        for (const Job& selected : GetSelectedJobs())
            if (!selected.Title.empty())
                jobs.DeleteJob(selected.Title);
        break;
    case JobCommand::SelectAll: SelectAllInCurrentList(); break;
    }
}

bool HarbellFrame::Confirm(const wxString& question, const char* settingKey)
{
    return ConfirmUnlessSilenced(nullptr, question, settingKey);
}

void HarbellFrame::ShowNoSelectionPrompt(const wxString& message)
{
    ShowJobManagerPage();
    const int page = m_MainListbook->FindPage(m_JobsPanel);
    if (page != wxNOT_FOUND)
        m_MainListbook->SetSelection(page);
    DialogParts::ShowTip(_("No Selection:"), message, m_JobList);
}

void HarbellFrame::ShowMessage(const wxString& message, const wxString& extended, long style)
{
    wxMessageDialog dialog(nullptr, message, " ", style | wxCENTRE);
    dialog.SetExtendedMessage(extended);
    dialog.ShowModal();
}

void HarbellFrame::FlashWindow()
{
    // The desktop's attention request stands for the title-bar flash.
    RequestProgramAttention();
}

Job HarbellFrame::SelectedValidJobOrPrompt(const char* message)
{
    const Job job = GetSelectedJob();
    if (!job.IsValid())
        ShowNoSelectionPrompt(wxGetTranslation(message));
    return job;
}

void HarbellFrame::CreateBackupForSelectedJob()
{
    FlashWindow();
    if (!Confirm(_("Create a backup?"), SettingKey::AskBackupCreate))
        return;
    Job job = GetCommandJob();
    if (job.IsValid())
        BackupEngine::Get().CreateFullBackup(job);
}

void HarbellFrame::RestoreFileForSelectedJob()
{
    FlashWindow();
    const Job job = GetCommandJob();
    if (!job.IsValid())
        return;
    const wxString folder = job.IsSingleFolderJob() ? job.GetSingleFolderPath() : wxString();
    PathFileDialog dialog(nullptr, _("Select a file to restore:"), wxString(), "All files (*.*)|*.*",
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST, "filedlg");
    if (!folder.empty())
        dialog.SetDirectory(folder);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    SnapshotEngine::Get().ViewSnapshots(dialog.ChosenPath());
}

void HarbellFrame::OpenSelectedJobDestination()
{
    const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to open its destination."));
    if (!job.IsValid())
        return;
    const wxString folder = job.GetBackupLocation().empty() ? wxString() : job.GetBackupFolder();
    if (folder.empty() || !wxDirExists(folder)) {
        ShowMessage(_("No Destination Set"), _("Harbell can't access the job destination."),
                    wxOK | wxCANCEL | wxICON_ERROR);
        return;
    }
    wxBusyCursor busy;
    Launcher::Get().Open(folder.utf8_string());
}

void HarbellFrame::OpenSelectedJobSource()
{
    const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to open its source."));
    if (!job.IsValid())
        return;
    wxBusyCursor busy;
    if (job.IsSingleFolderJob()) {
        Launcher::Get().Open(job.GetSingleFolderPath().utf8_string());
        return;
    }
    for (const SourceEntry& source : job.BackupSources) {
        if (source.Type == SourceKind::File)
            Launcher::Get().ShowInFolder(source.Path.utf8_string());
        else if (source.Type == SourceKind::Folder)
            Launcher::Get().Open(source.Path.utf8_string());
    }
}

void HarbellFrame::EditSelectedJob(bool onActivitiesPage)
{
    Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to edit."));
    if (!job.IsValid() || FindJobRow(m_JobList, job.Title, 0) == wxNOT_FOUND)
        return;
    JobManager& jobs = JobManager::Get();
    if (!jobs.OpenJobEditor(job, onActivitiesPage ? EditorStart::StoredActivities : EditorStart::Stored))
        return;
    jobs.LoadJobInfo(job);
    SettingsFileParser::SaveJob(job);
}

void HarbellFrame::RenameSelectedJob()
{
    const Job job = SelectedValidJobOrPrompt(wxTRANSLATE("Please select a job to rename."));
    if (!job.IsValid())
        return;
    HarbTextEntryDialog dialog(this, _("Enter a new title: "), _("Edit title"), job.Title);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString title = dialog.GetValue();
    switch (JobManager::Get().RenameJob(job.Title, title)) {
    case JobManager::RenameResult::InvalidCharacters:
        ShowMessage(_("Invalid characters used"), _("A job title can't contain these characters: /:?*\"<>| ."),
                    wxOK | wxCANCEL | wxICON_ERROR);
        break;
    case JobManager::RenameResult::InvalidTitle:
        ShowMessage(_("Invalid title"), JobTitleProblemText(CheckJobTitle(title)), wxOK | wxICON_ERROR);
        break;
    case JobManager::RenameResult::Taken:
        ShowMessage(_("Invalid title"), _("This title already belongs to another job."), wxOK | wxICON_ERROR);
        break;
    case JobManager::RenameResult::Renamed:
    case JobManager::RenameResult::Unchanged:
    case JobManager::RenameResult::Gone: break;
    }
}

void HarbellFrame::EditSelectedJobDescription()
{
    const Job job = GetSelectedJob();
    if (!job.IsValid())
        return;
    HarbTextEntryDialog dialog(this, _("Enter a new description: "), _("Edit description"), job.Description);
    if (dialog.ShowModal() == wxID_OK)
        JobManager::Get().SetJobDescription(job.Title, dialog.GetValue());
}

void HarbellFrame::DeleteAllJobs()
{
    if (const std::optional<RunningActivity> running = FindRunningActivity()) {
        wxMessageDialog dialog(this, _("Running Activities Present:"), " ", wxOK | wxICON_EXCLAMATION | wxCENTRE);
        dialog.SetExtendedMessage(wxString::Format(
            _("There's currently a %s operation(s) active. Please wait for it to complete."),
            RunningActivityWord(*running)));
        dialog.ShowModal();
        return;
    }
    // Asked under the job question's own setting: silencing the backup deletion
    // questions must not silence this one.
    if (!Confirm(_("Delete all jobs?"), SettingKey::AskJobDelete))
        return;
    m_JobList->DeleteAllItems();
    JobManager::Get().DeleteAllJobs();
    UpdateJobListHint();
}

void HarbellFrame::SelectAllInCurrentList()
{
    wxWindow* page = m_MainListbook->GetCurrentPage();
    if (page == m_JobsPanel)
        m_JobList->SelectAll();
    else if (page == m_BackupsPanel)
        m_BackupList->SelectAll();
    else if (page == m_TestsPanel)
        m_TestList->SelectAll();
}

void HarbellFrame::ShowSelectedJobBackups()
{
    const Job job = GetSelectedJob();
    if (!job.IsValid())
        return;
    ShowBackupManagerPage();
    SelectJobInBackupManagerLeftPane(job.Title);
    m_BackupsPage->ShowJobNow(job);
}

void HarbellFrame::ToggleSilentMode()
{
    const bool wasSilent = Settings().GetBoolSetting(SettingKey::SilentMode, false);
    Settings().SetSetting(SettingKey::SilentMode, !wasSilent);
    m_PreferencesButtonBar->ToggleButton(ID_RIBBON_SILENT_MODE, !wasSilent);
    AnalyticsManager::Get().SendEvent(wxString::Format("Ribbon Toggle Silent Mode: %s", wasSilent ? _("Yes") : _("No")), "Usage");
}

void HarbellFrame::ShowNotifications()
{
    if (m_taskBarIcon)
        m_taskBarIcon->SetTooltip("Harbell");
    Logger::Get().ShowNotifications();
}
