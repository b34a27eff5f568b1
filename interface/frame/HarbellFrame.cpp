#include "interface/frame/HarbellFrame.h"
#include "interface/common/ColumnFit.h"
#include "interface/common/DialogParts.h"
#include "interface/common/JobListColumns.h"
#include "interface/common/MessageBoxes.h"
#include "interface/pages/TestsPage.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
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
#include "core/common/ShownWords.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/Logger.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/remote/ServicesManager.h"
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
#include "interface/app/WindowLayout.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/CustomRibbonArt.h"
#include "interface/art/CustomToolbarArt.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/HarbEmptyWindowInfoText.h"
#include "interface/common/ListParts.h"
#include "interface/common/WrappedTextRenderer.h"
#include "interface/common/PathFileDialog.h"
#include "interface/editors/PowerActionDialog.h"
#include "interface/frame/HarbStatusBar.h"
#include "interface/pages/BackupsPage.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/UpdatesDialog.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

namespace {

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
    contents[0].IconWidth = ListBitmap(picture).GetWidth();
    contents[1].Texts.push_back(FormatDateTime(wxDateTime(28, wxDateTime::Dec, 2026, 22, 58)));
    contents.insert(contents.end(), others.begin(), others.end());
    return contents;
}


// How each main-window list's columns fit, by column: dates, numbers, types and states
// whole; titles, notes, messages and locations ending in an ellipsis, paths with one in the
// middle. The Dashboard's types ("Differential") may end in one too, where the job's title
// beside them would otherwise show nothing but its ellipsis; so may a test's type and result
// of several words, where the report beside them would not show what tells it apart.
std::vector<CellFit> ColumnFits(const HarbellFrame& frame, wxDataViewListCtrl* list)
{
    using enum CellFit;
    if (list == frame.GetJobList())
        return {CutEnd, CutEnd, Whole, Whole, CutEnd, Whole};
    if (list == frame.GetBackupList())
        return {Whole, Whole, CutMiddle, CutEnd, CutEnd};
    if (list == frame.GetTestList())
        return {WholeFirst, Whole, CutMiddle, Whole, WholeFirst};
    if (list == frame.GetNotificationsList())
        return {Whole, CutEnd};
    return {CutEnd, CutEnd, Whole};  // the dashboard's upcoming activities and history
}

// `contents` with each column's fit for `list`. The test list's types are told apart from
// every kind of test, its report names its row, and its result, the test's verdict, gets its
// room before the type and the report.
std::vector<ColumnContent> WithFits(std::vector<ColumnContent> contents, const HarbellFrame& frame,
                                    wxDataViewListCtrl* list)
{
    const std::vector<CellFit> fits = ColumnFits(frame, list);
    contents.resize(std::max(contents.size(), fits.size()));
    for (size_t column = 0; column < fits.size(); ++column)
        contents[column].Fit = fits[column];
    if (list == frame.GetTestList()) {
        contents[0].Kinds = {kTitlePrefix + wxGetTranslation("Full Backup Test"),
                             kTitlePrefix + wxGetTranslation("Differential Backup Test"),
                             kTitlePrefix + wxGetTranslation("Incremental Backup Test")};
        contents[2].NamesRow = true;
        contents[4].Outcome = true;
    }
    return contents;
}

}  // namespace

HarbellFrame::HarbellFrame(wxWindow* parent)
    : AppFrameBase(nullptr, wxID_ANY, _("Harbell"), wxDefaultPosition, wxSize(1068, 938),
                   wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_Pump(this),
      m_DashboardPage(std::make_unique<DashboardPage>(*this)),
      m_JobsPage(std::make_unique<JobsPage>(*this)),
      m_ReportsPage(std::make_unique<ReportsPage>(*this))
{
    InterfaceManager::Get().SetMainFrame(this);
    AnalyticsManager::Get().SendScreenview("Main Screen");
    Bind(wxEVT_ICONIZE, &HarbellFrame::OnIconize, this);
    Bind(EVT_SCHEME_CHANGED, [this](SchemeChangedEvent& event) {
        ApplyRibbonColours(event.GetScheme(), event.GetPrimary(), event.GetSecondary());
        ApplyColorScheme();
    });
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
            FitColumnsWhenShown(m_JobList, widths, WithFits(ListContents(m_JobList, fits), *this, m_JobList));
        else if (list.List == m_BackupList)
            FitColumnsWhenShown(m_BackupList, widths,
                                WithFits(WidestCells({ShownBackupKind("Full"), ShownBackupKind("Incremental"),
                                                      ShownBackupKind("Differential"), ShownBackupKind("Mirror")},
                                                     "BackupTypeFull",
                                                     {{},
                                                      {{_("No Notes Saved")}},
                                                      {{kTitlePrefix + _("Local"), kTitlePrefix + _("Remote")}}}),
                                         *this, m_BackupList));
        else if (list.List == m_TestList)
            FitColumnsWhenShown(m_TestList, widths,
                                WithFits(WidestCells({wxGetTranslation("Full Backup Test"),
                                                      wxGetTranslation("Differential Backup Test"),
                                                      wxGetTranslation("Incremental Backup Test")},
                                                     "ZipBackup",
                                                     {{}, {{ShownDuration(23 * 3600 + 59 * 60)}}, {{wxGetTranslation("Completed Successfully")}}}),
                                         *this, m_TestList));
    }

    ShowPathTips(m_BackupList);
    ShowPathTips(m_TestList);
    ShowCutTextTips(m_NotificationsList, 1);  // the message
    // The job panes: a title longer than its pane is wide ends in an ellipsis.
    FillListWidth(m_BackupsLeftPaneList, 0);
    FillListWidth(m_TestsLeftPaneList, 0);
    FillListWidth(m_ReportJobsList, 1);  // after the tick box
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

bool HarbellFrame::IsFitPending(const wxDataViewListCtrl* list) const
{
    return std::any_of(m_PendingFits.begin(), m_PendingFits.end(),
                       [list](const PendingFit& fit) { return fit.List == list; });
}

void HarbellFrame::FitToRows(wxDataViewListCtrl* list)
{
    FitToContents(list, ListContents(list, ColumnFits(*this, list)));
}

void HarbellFrame::FitToContents(wxDataViewListCtrl* list, std::vector<ColumnContent> contents)
{
    std::erase_if(m_PendingFits, [list](const PendingFit& fit) { return fit.List == list; });
    FitJobPaneSash(list, WithFits(contents, *this, list));
    FitColumnsWhenShown(list, CurrentColumnWidths(list), WithFits(std::move(contents), *this, list));
}

void HarbellFrame::FitJobPaneSash(wxDataViewListCtrl* list, const std::vector<ColumnContent>& contents)
{
    struct Page {
        wxDataViewListCtrl* List;
        wxSplitterWindow* Splitter;
        wxDataViewListCtrl* Pane;
        wxWindow* Banner;
        const char* SashKey;
    };
    const Page pages[] = {
        {m_BackupList, m_BackupsSplitter, m_BackupsLeftPaneList, m_BackupsLeftPaneBanner, SettingKey::BackupsSplitterPos},
        {m_TestList, m_TestsSplitter, m_TestsLeftPaneList, m_TestsLeftPaneBanner, SettingKey::TestsSplitterPos}};
    const auto page = std::find_if(std::begin(pages), std::end(pages), [list](const Page& p) { return p.List == list; });
    // An empty list keeps the sash where it is: the pane does not jump while jobs are picked.
    if (page == std::end(pages) || !page->Splitter->IsSplit() || m_SashesMoved.count(page->Splitter) ||
        list->GetItemCount() == 0 || page->Splitter->GetClientSize().x <= 0)
        return;
    // The pane's titles whole beside their pictures, its banner too, within the pane's margins.
    const int margins = 2 * FromDIP(5);
    int paneNeeds = page->Banner->GetBestSize().x + margins;
    std::vector<ColumnContent> titles(1);
    for (int row = 0; row < page->Pane->GetItemCount(); ++row)
        titles[0].Texts.push_back(CellText(page->Pane, row, 0));
    titles[0].IconWidth = JobBitmap(0).GetWidth();
    paneNeeds = std::max(paneNeeds, WholeListWidth(page->Pane, titles) + margins);
    // Once narrowed, the pane stays so while the window is open: it does not widen and narrow
    // again as jobs with longer or shorter values are picked.
    const int stored = static_cast<int>(Settings().GetLongSetting(page->SashKey, 306));
    const auto fitted = m_FittedSashes.find(page->Splitter);
    // A title longer than any before widens it again, as far as that title needs.
    const int preferred =
        fitted == m_FittedSashes.end() ? stored : std::min(stored, std::max(fitted->second, paneNeeds));
    const int margin = FromDIP(5);  // the list's margin at the right
    const int sash = FitPaneSash(preferred, page->Splitter->GetMinimumPaneSize(), paneNeeds,
                                 page->Splitter->GetClientSize().x, page->Splitter->GetSashSize(),
                                 WholeListWidth(list, contents) + margin, LeastListWidth(list, contents) + margin);
    if (sash != page->Splitter->GetSashPosition())
        page->Splitter->SetSashPosition(sash);
    if (sash >= stored)
        return;
    // The Backups and Tests pages list the same jobs: their panes keep one width, so the
    // pages line up when switched.
    for (const Page& other : pages) {
        if (m_SashesMoved.count(other.Splitter))
            continue;
        m_FittedSashes[other.Splitter] = sash;
        if (other.Splitter != page->Splitter && other.Splitter->IsSplit() && other.Splitter->GetSashPosition() != sash)
            other.Splitter->SetSashPosition(sash);
    }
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
    // A notification's lines and a margin; the page then makes its row two of the other
    // lists' rows high (DashboardPage::KeepRowsWhole).
    m_NotificationsList->SetRowHeight(static_cast<int>(WrappedTextRenderer::kMostLines) *
                                          m_NotificationsList->GetCharHeight() +
                                      m_NotificationsList->FromDIP(10));
    // The Dashboard's lists share the page: when the window's size or a scroll bar changes
    // their room, their columns are fitted again to the rows they show.
    for (wxDataViewListCtrl* list :
         {m_UpcomingBackupsList, m_UpcomingTestsList, m_BackupHistoryList, m_NotificationsList})
        list->Bind(wxEVT_SIZE, [this, list](wxSizeEvent& event) {
            event.Skip();
            list->CallAfter([this, list] {
                if (list->GetItemCount() > 0)
                    FitToRows(list);
            });
        });

    // The Reports view's date-range button looks as the other pages' do.
    for (wxAuiToolBar* toolbar :
         {m_BackupsToolbar, m_BackupsDateRangeToolbar, m_TestsDateRangeToolbar, m_ReportsDateRangeToolbar}) {
        auto* art = new HbToolbarArt;
        art->SetColorScheme(CurrentSchemeColour());
        toolbar->SetArtProvider(art);
        toolbar->Realize();  // tools measured by the new art
        m_toolbarArts.push_back(art);
    }

    LineUpPages();

    // Every command id reaches RunCommand, whether from a menu entry or a shortcut.
    for (const JobCommandInfo& command : JobCommandTable())
        Bind(wxEVT_MENU, &HarbellFrame::OnMenuCommand, this, command.Id);

    m_taskBarIcon = new TaskBarIcon(this);
    InterfaceManager::Get().SetTaskbar(m_taskBarIcon);
    m_taskBarIcon->SetTooltip("Harbell");

    FillJobCategoryPane();

    JobListView::Install(this);
    m_BackupsPage = std::make_unique<BackupsPage>(*this);
    // The one job editor, reused for every new or edited job.
    m_JobPrompts = std::make_unique<WindowJobPrompts>(this);
    JobPrompts::Install(m_JobPrompts.get());
    ReapplyInterfaceSettings();
    InitReportsPane();
}

void HarbellFrame::LineUpPages()
{
    // The Tests and Reports pages' range rows are as tall as the Backups page's row of tools,
    // so the lists' headers and the report start at one height on every page.
    // Again whenever the tools change their size (their captions, another language).
    const auto matchRows = [this] {
        // As tall as it stands once laid out; before that, as tall as it asks to be.
        wxSizer* tools = m_BackupsToolbar->GetContainingSizer();
        const int toolRow = tools->GetSize().y > 0 ? tools->GetSize().y : tools->CalcMin().y;
        for (wxWindow* range :
             {static_cast<wxWindow*>(m_TestsDateRangeText), static_cast<wxWindow*>(m_ReportsDateRangeText)})
            if (wxSizer* row = range->GetContainingSizer())
                for (wxSizerItem* item : range->GetParent()->GetSizer()->GetChildren())
                    if (item->IsSizer() && item->GetSizer()->GetItem(row) &&
                        item->GetSizer()->GetMinSize().y != toolRow) {
                        item->GetSizer()->SetMinSize(wxSize(-1, toolRow));
                        range->GetParent()->Layout();
                    }
    };
    matchRows();
    m_BackupsToolbar->Bind(wxEVT_SIZE, [this, matchRows](wxSizeEvent& event) {
        event.Skip();
        m_BackupsToolbar->CallAfter(matchRows);
    });
    // A sash the user takes hold of stays where the user leaves it (the toolkit also reports
    // the moves it makes itself when the window is resized: only a press on the sash counts).
    for (wxSplitterWindow* splitter : {m_BackupsSplitter, m_TestsSplitter})
        splitter->Bind(wxEVT_LEFT_DOWN, [this, splitter](wxMouseEvent& event) {
            event.Skip();
            m_SashesMoved.insert(splitter);
        });
    // A job pane ends where the list beside it does, above that list's pager or summary.
    const std::pair<wxDataViewListCtrl*, wxDataViewListCtrl*> panes[] = {
        {m_JobsLeftPaneList, m_JobList}, {m_BackupsLeftPaneList, m_BackupList}, {m_TestsLeftPaneList, m_TestList}};
    for (const auto& [pane, list] : panes) {
        wxSizer* column = pane->GetContainingSizer();
        wxSizerItem* item = column ? column->GetItem(pane) : nullptr;
        if (!item)
            continue;
        // Under the pane's own margin, what the list beside it has below it beyond its margin.
        wxSizerItem* foot = column->AddSpacer(0);
        const int margin = item->GetBorder();
        const auto lineUp = [pane, list, foot, margin] {
            wxWindow* side = list->GetParent();
            if (side->GetClientSize().y <= 0)
                return;
            const int below = side->GetClientSize().y - (list->GetPosition().y + list->GetSize().y);
            const int height = std::max(below - margin, 0);
            if (foot->GetMinSize().y != height) {
                foot->SetMinSize(wxSize(0, height));
                pane->GetParent()->Layout();
            }
        };
        list->Bind(wxEVT_SIZE, [list, lineUp](wxSizeEvent& event) {
            event.Skip();
            list->CallAfter(lineUp);
        });
    }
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
             m_BackupsDateRangeToolbar, m_TestsDateRangeToolbar, m_ReportsDateRangeToolbar})
        ApplySchemeBackground(window);
    for (wxBannerWindow* banner : {m_BackupsLeftPaneBanner, m_TestsLeftPaneBanner, m_ReportsBanner, m_ReportJobsBanner,
                                   m_UpcomingBackupsBanner, m_UpcomingTestsBanner, m_BackupHistoryBanner,
                                   m_NotificationsBanner})
        ApplySchemeToBanner(banner);
    for (HbToolbarArt* art : m_toolbarArts)
        art->SetColorScheme(CurrentSchemeColour());
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_BackupsToolbar, m_BackupsDateRangeToolbar,
                                                             m_TestsDateRangeToolbar, m_ReportsDateRangeToolbar, this})
        window->Refresh();
}

void HarbellFrame::ApplySplitter(wxSplitterWindow* splitter, wxWindow* left, wxWindow* right, const char* shownKey,
                                 const char* sashKey, long defaultSash)
{
    const bool shown = Settings().GetBoolSetting(shownKey, true);
    long sash = Settings().GetLongSetting(sashKey, defaultSash);
    // Where the pane last gave its list room, it does so again when its page shows.
    if (const auto fitted = m_FittedSashes.find(splitter); fitted != m_FittedSashes.end() && !m_SashesMoved.count(splitter))
        sash = std::min(sash, static_cast<long>(fitted->second));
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
        ShowMessageBox(_(NoNewsletterAddressText), "Harbell", wxOK | wxICON_INFORMATION | wxCENTRE, this);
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
        ShowMessageBox(wxString::Format(_("The user guide is missing: %s was not found. Reinstall Harbell to restore it."),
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
        ShowMessageBox(wxString::Format(_("Harbell could not open %s. Check that a web browser is installed and set as "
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

void HarbellFrame::OnUpcomingBackupsSize(wxSizeEvent& event)
{
    event.Skip();
    m_DashboardPage->UpdateHint(m_UpcomingBackupsList);
}

void HarbellFrame::OnUpcomingBackupsUpdateUI(wxUpdateUIEvent& event)
{
    m_DashboardPage->UpdateHint(m_UpcomingBackupsList);
}

void HarbellFrame::OnUpcomingTestsSize(wxSizeEvent& event)
{
    event.Skip();
    m_DashboardPage->UpdateHint(m_UpcomingTestsList);
}

void HarbellFrame::OnUpcomingTestsUpdateUI(wxUpdateUIEvent& event)
{
    m_DashboardPage->UpdateHint(m_UpcomingTestsList);
}

void HarbellFrame::OnBackupHistorySize(wxSizeEvent& event)
{
    event.Skip();
    m_DashboardPage->UpdateHint(m_BackupHistoryList);
}

void HarbellFrame::OnBackupHistoryUpdateUI(wxUpdateUIEvent& event)
{
    m_DashboardPage->UpdateHint(m_BackupHistoryList);
}

void HarbellFrame::OnNotificationsListSize(wxSizeEvent& event)
{
    event.Skip();
    m_DashboardPage->UpdateHint(m_NotificationsList);
}

void HarbellFrame::OnNotificationsListUpdateUI(wxUpdateUIEvent& event)
{
    m_DashboardPage->UpdateHint(m_NotificationsList);
}

// ---- The pages' job panes ----------------------------------------------------------

void HarbellFrame::FillJobPane(wxDataViewListCtrl* list, bool withCheckBox)
{
    list->Freeze();
    list->DeleteAllItems();
    for (const Job& job : JobManager::Get().GetJobs()) {
        wxVector<wxVariant> row;
        if (withCheckBox)
            row.push_back(wxVariant(true));
        row.push_back(IconText(kTitlePrefix + job.Title, JobBitmap(job.JobDataType)));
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
    FitToRows(m_TestList);  // emptied: its headers share its width again, without scrolling
    EnablePager(m_TestsPrevButton, m_TestsNextButton, m_TestsCurrentPageText, m_TestsPageSeparatorText,
                m_TestsPageCountText, true);
}

void HarbellFrame::EnablePager(wxButton* previous, wxButton* next, wxStaticText* current, wxStaticText* separator,
                               wxStaticText* count, bool idle)
{
    long page = 1;
    long pages = 1;
    if (!current->GetLabel().ToLong(&page))
        page = 1;
    if (!count->GetLabel().ToLong(&pages))
        pages = 1;
    previous->Enable(idle && page > 1);
    next->Enable(idle && page < pages);
    const bool paged = pages > 1 || page > 1;
    bool changed = false;
    for (wxWindow* part : std::initializer_list<wxWindow*>{previous, next, current, separator, count})
        if (part->IsShown() != paged) {
            part->Show(paged);
            changed = true;
        }
    if (changed)
        previous->GetParent()->Layout();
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

void HarbellFrame::StartTestListRefresh(const wxString& jobTitle)
{
    if (m_TestsPage && m_TestsPage->GetSelectedJobTitle() == jobTitle)
        m_TestsPage->Refresh();
}

// ---- Job list (JobListView) ----------------------------------------------------------

void HarbellFrame::AddJobRow(const Job& job)
{
    GuiDispatcher::Get().Run([job] {
        if (HarbellFrame* frame = LiveFrame())
            frame->m_JobsPage->AddRow(job);
    });
}

void HarbellFrame::SetJobCellText(const wxString& text, const wxString& jobTitle, int column)
{
    m_JobsPage->SetCellText(text, jobTitle, column);
}

void HarbellFrame::ShowJobStatusText(const wxString& jobTitle, const wxString& text)
{
    SetJobCellText(text, jobTitle, kJobStatusColumn);
}

void HarbellFrame::ShowNextActivity(const Job& job, const wxString& activity, const wxString& activityType)
{
    // Planned from just after now, as the timer plans: a one-time run being served now is
    // past, and its schedule is no longer the active one.
    const wxString schedule = job.GetActiveScheduleTitle(Clock::Get().Now() + wxTimeSpan::Seconds(1));
    GuiDispatcher::Get().Run([activity, activityType, schedule, title = job.Title] {
        if (HarbellFrame* frame = LiveFrame()) {
            frame->SetJobCellText(activityType, title, kNextActivityTypeColumn);
            frame->SetJobCellText(activity, title, kNextActivityColumn);
            frame->SetJobCellText(schedule, title, kActiveScheduleColumn);
        }
    });
}

void HarbellFrame::ShowJobStatus(const Job& job, JobStatus status)
{
    InterfaceManager::Get().SetJobStatusText(job.Title, static_cast<int>(status));
}

void HarbellFrame::RemoveJobRow(const wxString& title)
{
    GuiDispatcher::Get().Run([title] {
        if (HarbellFrame* frame = LiveFrame())
            frame->m_JobsPage->RemoveRow(title);
    });
}

void HarbellFrame::ShowJobSourceInfo(const wxString& title)
{
    GuiDispatcher::Get().Run([title] {
        if (HarbellFrame* frame = LiveFrame())
            frame->m_JobsPage->ShowJobSourceInfo(title);
    });
}

void HarbellFrame::UpdateJobListHint()
{
    GuiDispatcher::Get().Run([] {
        if (HarbellFrame* frame = LiveFrame())
            frame->m_JobsPage->UpdateHint();
    });
}

void HarbellFrame::RefreshJobList()
{
    GuiDispatcher::Get().Run([] {
        if (HarbellFrame* frame = LiveFrame())
            frame->m_JobsPage->Reload();
    });
}

// ---- Hints over empty lists -----------------------------------------------------------

void HarbellFrame::ApplyListHint(wxWindow* list, HintList which, const HintState& state)
{
    ShowListHint(list, which, DecideListHint(which, state));
}

void HarbellFrame::UpdateEmptyListHint(wxDataViewListCtrl* list, HintList which)
{
    HintState state;
    state.rowCount = list->GetItemCount();
    ApplyListHint(list, which, state);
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
        TranslatedMessageDialog dialog(this, _("Please wait for the following activities to complete:"), " ",
                               wxOK | wxICON_EXCLAMATION | wxCENTRE);
        dialog.SetExtendedMessage(wxString::Format(
            _("There is a %s operation(s) active. Please wait for it to complete."), RunningActivityWord(*running)));
        dialog.ShowModal();
        return;
    }
    Server::Stop();
    AnalyticsManager::Get().SendEvent(MainThreadPump::UptimeUsageText(m_Pump.GetUptimeTicks()), "Usage");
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

// ---- Jobs page -------------------------------------------------------------------------

Job HarbellFrame::GetCommandJob() const
{
    if (m_BackupsPage && m_MainListbook->GetCurrentPage() == m_BackupsPanel) {
        const wxString title = m_BackupsPage->GetSelectedJobTitle();
        if (!title.empty())
            return JobManager::Get().GetJob(title);
    }
    return GetSelectedJob();
}

void HarbellFrame::OnJobListItemActivated(wxDataViewEvent& event)
{
    const int column = event.GetDataViewColumn() ? static_cast<int>(event.GetDataViewColumn()->GetModelColumn()) : -1;
    m_JobsPage->OnItemActivated(column);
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
                m_JobsPage->PromptNoSelection(wxGetTranslation(info->NoSelection));
            return;
        }
    }
    if (!m_JobsPage->RunCommand(info->Command))
        RunJobCommand(info->Command);
}

void HarbellFrame::RunJobCommand(JobCommand command)
{
    switch (command) {
    case JobCommand::AddJob: {
        Job job;
        const WizardEnd end = m_pJobWindows->RunAddJobWizard(job);
        AddJobWizardModel::TakeJob(job, end);
        break;
    }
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
    case JobCommand::ViewNotifications: ShowNotifications(); break;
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
            BackupEngine::Get().CreateMirrorBackup(job, MakeBackupRun(job));
        break;
    }
    case JobCommand::RestoreMostRecent: {
        FlashWindow();
        if (!Confirm(_("Restore most recent backup?"), SettingKey::AskBackupRestore))
            break;
        const Job job = GetCommandJob();
        if (job.IsValid())
            RestoreEngine::Get().RestoreLatestBackup(job, RestoreEngine::MakeRun(job));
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
    case JobCommand::ImportJobs: JobManager::Get().ImportJobs(); break;
    case JobCommand::ExportJobs: JobManager::Get().ExportJobs(); break;
    case JobCommand::ColumnSettings:
        m_pJobWindows->ShowColumnSettings();
        ApplyColumnVisibility();
        break;
    case JobCommand::KeyboardShortcuts: m_pJobWindows->ShowKeyboardShortcuts(); break;
    case JobCommand::Help: OpenHelpAddress(GuideAddress(GuideSection::Contents)); break;
    case JobCommand::About: m_pJobWindows->ShowAbout(); break;
    case JobCommand::LeftPane: ToggleLeftPane(); break;
    case JobCommand::SelectAll: SelectAllInCurrentList(); break;
    default: break;  // the Jobs page's own
    }
}

bool HarbellFrame::Confirm(const wxString& question, const char* settingKey)
{
    return ConfirmUnlessSilenced(nullptr, question, settingKey);
}

void HarbellFrame::FlashWindow()
{
    // The desktop's attention request stands for the title-bar flash.
    RequestProgramAttention();
}

void HarbellFrame::CreateBackupForSelectedJob()
{
    FlashWindow();
    if (!Confirm(_("Create a backup?"), SettingKey::AskBackupCreate))
        return;
    Job job = GetCommandJob();
    if (job.IsValid())
        BackupEngine::Get().CreateFullBackup(job, MakeBackupRun(job));
}

void HarbellFrame::RestoreFileForSelectedJob()
{
    FlashWindow();
    const Job job = GetCommandJob();
    if (!job.IsValid())
        return;
    const wxString folder = job.IsSingleFolderJob() ? job.GetSingleFolderPath() : wxString();
    PathFileDialog dialog(nullptr, _("Select a file to restore:"), wxString(), AllFilesWildcard(),
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST, "filedlg");
    dialog.SetDirectory(ChooserFolder(folder));
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    SnapshotEngine::Get().ViewSnapshots(dialog.ChosenPath(), &SnapshotEngine::MakeRun);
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
