#include "interface/frame/AppFrameBase.h"

#include <algorithm>
#include <map>

#include <wx/display.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/ribbon/art.h>
#include <wx/sizer.h>
#include <wx/translation.h>
#include <wx/webview.h>
#include <wx/xrc/xmlres.h>

#include "core/common/Formatting.h"
#include "interface/app/PersistentWindows.h"
#include "interface/app/WindowLayout.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/CustomToolbarArt.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"
#include "interface/common/PathRenderer.h"
#include "interface/common/WrappedTextRenderer.h"

namespace {

struct RibbonButton {
    int Id;
    const char* Label;
    const char* Help;
    const char* Picture;
    wxRibbonButtonKind Kind = wxRIBBON_BUTTON_NORMAL;
};

void AddButtons(wxRibbonButtonBar* bar, std::initializer_list<RibbonButton> buttons)
{
    for (const RibbonButton& button : buttons)
        bar->AddButton(button.Id, wxGetTranslation(button.Label), LoadAppFrameBitmap(button.Picture), wxNullBitmap,
                       wxNullBitmap, wxNullBitmap, button.Kind,
                       *button.Help ? wxGetTranslation(button.Help) : wxString());
    bar->Realize();
}

wxRibbonButtonBar* AddPanel(wxRibbonPage* page, const wxString& label)
{
    auto* panel = new wxRibbonPanel(page, wxID_ANY, label, wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                    wxRIBBON_PANEL_DEFAULT_STYLE);
    return new wxRibbonButtonBar(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
}

wxRibbonPage* AddRibbonPage(wxRibbonBar* bar, const wxString& label)
{
    auto* page = new wxRibbonPage(bar, wxID_ANY, label, wxNullBitmap, 0);
    bar->SetActivePage(page);
    return page;
}


// A list's rows, where a column's placeholder text (the message a cell shows when it has
// no value of its own) is drawn dimmed, so that it does not read as the row's data.
class PlaceholderStore final : public wxDataViewListStore {
public:
    void SetPlaceholder(unsigned column, const char* message) { m_Placeholders[column] = message; }

    bool GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const override
    {
        const auto found = m_Placeholders.find(column);
        if (found == m_Placeholders.end())
            return false;
        wxVariant value;
        GetValueByRow(value, row, column);
        if (value.GetType() != "string" || value.GetString() != wxGetTranslation(found->second))
            return false;
        attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        return true;
    }

private:
    std::map<unsigned, const char*> m_Placeholders;
};

wxDataViewListCtrl* NewList(wxWindow* parent, long style)
{
    auto* list = new wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    auto* store = new PlaceholderStore;
    list->AssociateModel(store);
    store->DecRef();
    list->SetFont(ListFont());
    return list;
}

void AddIconTextColumn(wxDataViewListCtrl* list, const wxString& title, int width)
{
    list->AppendIconTextColumn(title, wxDATAVIEW_CELL_INERT, width, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
}

void AddTextColumn(wxDataViewListCtrl* list, const wxString& title, int width)
{
    list->AppendTextColumn(title, wxDATAVIEW_CELL_INERT, width, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
}

// A column of paths, cut so that their file names stay.
void AddPathColumn(wxDataViewListCtrl* list, const wxString& title, int width)
{
    list->AppendColumn(new wxDataViewColumn(title, new PathRenderer, list->GetColumnCount(), width, wxALIGN_LEFT,
                                            wxDATAVIEW_COL_RESIZABLE),
                       "string");
}

wxBannerWindow* NewBanner(wxWindow* parent, const wxString& title, const wxString& message)
{
    auto* banner = new wxBannerWindow(parent, wxTOP);
    banner->SetText(title, message);
    banner->SetFont(UiFont(11));
    return banner;
}

// At least 200 pixels, and wide enough for the longest text it shows: "ALL TIME" in the
// interface language or a range of two dates.
wxTextCtrl* NewDateRangeText(wxWindow* parent)
{
    auto* text = new wxTextCtrl(parent, wxID_ANY, _("ALL TIME"), wxDefaultPosition, parent->FromDIP(wxSize(200, -1)),
                                wxTE_READONLY | wxTE_RIGHT | wxBORDER_NONE, wxDefaultValidator, "text");
    // Without an entry's frame, in the lists' own weight and against the picture that chooses
    // it: the caption of that button, not a heading of the page.
    text->SetFont(UiFont(12));
    text->SetHint(wxString());
    // Wide enough for ALL TIME and for a range of two whole dates; the entry's own padding
    // is only known once it is shown, so a few pixels to spare.
    const wxString widestDate = ShownDate(wxDateTime(28, wxDateTime::Dec, 2026));
    int longest = 0;
    for (const wxString& shown : {_("ALL TIME"), widestDate + " - " + widestDate})
        longest = std::max(longest, text->GetTextExtent(shown).x);
    wxSize size = text->GetSizeFromTextSize(longest + text->FromDIP(16));
    size.IncTo(parent->FromDIP(wxSize(200, -1)));
    text->SetMinSize(wxSize(size.x, -1));
    text->SetSize(wxSize(size.x, -1));
    return text;
}

wxAuiToolBar* NewDateRangeToolbar(wxWindow* parent, int toolId)
{
    auto* toolbar = new wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_HORZ_LAYOUT);
    toolbar->AddTool(toolId, "tool", LoadAppFrameBitmap("TodaySchedule"), wxNullBitmap, wxITEM_NORMAL,
                     _("Select date range"), wxEmptyString, nullptr);
    toolbar->Realize();
    return toolbar;
}

wxStaticText* NewPagerText(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(UiFont(12, wxFONTWEIGHT_BOLD));
    return label;
}

wxButton* NewPagerButton(wxWindow* parent, const wxString& caption)
{
    return new DialogParts::BorderlessButton(parent, caption, wxBU_EXACTFIT);
}

wxSplitterWindow* NewSplitter(wxWindow* parent, int minimumPane)
{
    auto* splitter =
        new wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
    splitter->SetSashGravity(0);
    splitter->SetMinimumPaneSize(minimumPane);
    return splitter;
}

}  // namespace

AppFrameBase::AppFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxFrame(nullptr, id, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "frame")
{
    InitAppFrameBitmaps();
    SetIcons(LoadAppIcons());

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(frameSizer);

    m_RibbonBar = new wxRibbonBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxRIBBON_BAR_DEFAULT_STYLE);
    m_RibbonBar->SetFont(UiFont(9));
    m_RibbonBar->SetArtProvider(new wxRibbonMSWArtProvider);
    BuildRibbon();
    frameSizer->Add(m_RibbonBar, 0, wxEXPAND, 0);

    m_MainListbook = new wxListbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_LEFT, "m_MainListbook");
    m_MainListbook->SetFont(UiFont(9));
    m_MainListbook->AssignImageList(new wxImageList(FromDIP(48), FromDIP(48), true));
    DialogParts::CentrePageTitles(m_MainListbook);
    frameSizer->Add(m_MainListbook, 1, wxEXPAND, 0);

    BuildDashboardPage();
    BuildJobsPage();
    BuildBackupsPage();
    BuildTestsPage();
    BuildReportsPage();

    m_pShadowCopyTimer = new wxTimer();
    m_pShadowCopyTimer->Start(30000);
    m_pMainTimer = new wxTimer();
    m_pMainTimer->Start(5000);

    m_StatusBar = new wxStatusBar(this, wxID_ANY, wxSTB_SIZEGRIP, "statusBar");
    m_StatusBar->SetFieldsCount(4);
    SetStatusBar(m_StatusBar);

    RegisterAndRestore(m_MainListbook);

    SetName("AppFrameBase");
    SetMinClientSize(wxSize(500, 500));
    // 1068 x 938 at the desktop's scale, widened to the work area's width (up to kListsWidth,
    // where the lists beside a job pane show their values whole) and kept within the work
    // area with a margin, centred on it.
    constexpr int kListsWidth = 1600;
    const wxRect area = DialogParts::ScreenRoom(this);
    wxSize wanted = FromDIP(wxSize(1068, 938));
    wanted.x = std::max(wanted.x, std::min(area.width, FromDIP(kListsWidth)));
    const WindowBox box = OpeningBox(wanted.x, wanted.y, {area.x, area.y, area.width, area.height},
                                     FromDIP(kWindowMargin), true);
    SetSize(box.X, box.Y, box.Width, box.Height);
    Layout();
    RegisterAndRestore(this);

    ConnectHandlers();
}

AppFrameBase::~AppFrameBase()
{
    // Saved here, while the frame and the page book are still whole: the toolkit would
    // otherwise save them from their destroy events, when only their base parts are left.
    SaveAndUnregister(m_MainListbook);
    SaveAndUnregister(this);
    for (const auto& disconnect : m_Disconnects)
        disconnect();
    m_Disconnects.clear();
    m_pShadowCopyTimer->Stop();
    delete m_pShadowCopyTimer;
    m_pShadowCopyTimer = nullptr;
    m_pMainTimer->Stop();
    delete m_pMainTimer;
    m_pMainTimer = nullptr;
}

void AppFrameBase::BuildRibbon()
{
    m_HomeRibbonPage = AddRibbonPage(m_RibbonBar, _("Home"));
    m_CreateJobButtonBar = AddPanel(m_HomeRibbonPage, _("Create Job"));
    AddButtons(
        m_CreateJobButtonBar,
        {{ID_RIBBON_ADD_JOB, wxTRANSLATE("Add Job"), wxTRANSLATE("Create a new job."), "RibbonAddJob49x49"},
         {ID_RIBBON_EDIT_JOB, wxTRANSLATE("Edit Job"), wxTRANSLATE("Edit selected job."), "RibbonEditJob49x49"}});
    m_OrganizeJobsButtonBar = AddPanel(m_HomeRibbonPage, _("Organize Jobs"));
    AddButtons(m_OrganizeJobsButtonBar,
               {{ID_RIBBON_DELETE_JOB, wxTRANSLATE("Delete"), wxTRANSLATE("Permanently delete selected job."),
                 "RibbonDeleteJob"},
                {ID_RIBBON_RENAME_JOB, wxTRANSLATE("Rename"), wxTRANSLATE("Rename selected job."), "RibbonRenameJob"}});
    m_JobToolsButtonBar = AddPanel(m_HomeRibbonPage, _("Tools"));
    AddButtons(m_JobToolsButtonBar,
               {{ID_RIBBON_OPEN_SOURCE, wxTRANSLATE("Open Source"),
                 wxTRANSLATE("Open job source(s) in the file manager."), "RibbonJobSource"},
                {ID_RIBBON_RUSH, wxTRANSLATE("Rush"), wxTRANSLATE("Perform the next scheduled activity right now."),
                 "RibbonRushActivity"},
                {ID_RIBBON_OPEN_DESTINATION, wxTRANSLATE("Open Destination"),
                 wxTRANSLATE("Open job destination in the file manager."), "RibbonJobBackupDestination"}});
    m_ShortcutsButtonBar = AddPanel(m_HomeRibbonPage, _("Shortcuts"));
    AddButtons(
        m_ShortcutsButtonBar,
        {{ID_RIBBON_VIEW_BACKUPS, wxTRANSLATE("View Backups"), "", "ViewBackups"},
         {ID_RIBBON_VIEW_TESTS, wxTRANSLATE("View Tests"), "", "ViewTests"},
         {ID_RIBBON_VIEW_REPORTS, wxTRANSLATE("View Reports"), wxTRANSLATE("View job reports."), "RibbonViewReports"},
         {ID_RIBBON_VIEW_HISTORY, wxTRANSLATE("View History"), wxTRANSLATE("View job history."), "RibbonViewHistory"},
         {ID_RIBBON_VIEW_NOTIFICATIONS, wxTRANSLATE("View Notifications"), wxTRANSLATE("View all notifications."),
          "ViewNotifications"},
         {ID_RIBBON_VIEW_PROPERTIES, wxTRANSLATE("View Properties"), wxTRANSLATE("View job properties."),
          "RibbonViewProperties"}});

    m_BackupsRibbonPage = AddRibbonPage(m_RibbonBar, _("Backups"));
    m_CreateBackupButtonBar = AddPanel(m_BackupsRibbonPage, _("Create Backup"));
    AddButtons(m_CreateBackupButtonBar,
               {{ID_RIBBON_FULL_BACKUP, wxTRANSLATE("Full Backup"), wxTRANSLATE("Create a backup of selected job."),
                 "RibbonCreateBackup49x49"},
                {ID_RIBBON_MIRROR_BACKUP, wxTRANSLATE("Mirror Backup"),
                 wxTRANSLATE("Create a mirror backup of selected job."), "RibbonCreateMirrorBackup49x49"},
                {ID_RIBBON_SMART_BACKUP, wxTRANSLATE("Smart Backup"),
                 wxTRANSLATE("Create a smart backup of the selected job."), "RibbonCreateSmartBackup49x49"},
                {ID_RIBBON_EDIT_BACKUP_NOTES, wxTRANSLATE("Edit Notes"), wxTRANSLATE("Edit backup notes."),
                 "RibbonEditBackupNote49x49"}});
    m_OrganizeBackupsButtonBar = AddPanel(m_BackupsRibbonPage, _("Organize Backups"));
    AddButtons(m_OrganizeBackupsButtonBar,
               {{ID_RIBBON_REFRESH_BACKUPS, wxTRANSLATE("Refresh"), wxTRANSLATE("Refresh backup history."),
                 "RibbonRefreshBackups"},
                {ID_RIBBON_LOCATE_BACKUP, wxTRANSLATE("Find"),
                 wxTRANSLATE("Locate selected backup in the file manager."), "RibbonLocateBackup"},
                {ID_RIBBON_DELETE_BACKUP, wxTRANSLATE("Delete"), wxTRANSLATE("Permanently delete selected backup."),
                 "RibbonDeleteBackup"},
                {ID_RIBBON_DELETE_ALL_BACKUPS, wxTRANSLATE("Delete All"),
                 wxTRANSLATE("Permanently delete all backups."), "RibbonDeleteAllBackups2"}});
    m_BackupToolsButtonBar = AddPanel(m_BackupsRibbonPage, _("Tools"));
    AddButtons(
        m_BackupToolsButtonBar,
        {{ID_RIBBON_RESTORE_BACKUP, wxTRANSLATE("Restore"), wxTRANSLATE("Restore selected backup."),
          "RibbonRestoreBackup49x49"},
         {ID_RIBBON_RESTORE_FILE, wxTRANSLATE("Restore File"), wxTRANSLATE("Restore file from selected job."),
          "RibbonRestoreSpecificFile49x49"},
         {ID_RIBBON_RESTORE_MOST_RECENT, wxTRANSLATE("Restore Most Recent"),
          wxTRANSLATE("Restore the most recent backup of the selected job."), "RibbonRestoreMostRecentBackup49x49_"},
         {ID_RIBBON_TEST_BACKUP, wxTRANSLATE("Test"), wxTRANSLATE("Test selected backup."), "RibbonTestBackup49x49"}});

    m_ToolsRibbonPage = AddRibbonPage(m_RibbonBar, _("Tools"));
    m_PreferencesButtonBar = AddPanel(m_ToolsRibbonPage, _("Preferences"));
    AddButtons(m_PreferencesButtonBar,
               {{ID_RIBBON_SILENT_MODE, wxTRANSLATE("Silent Mode"), wxTRANSLATE("Toggle silent mode on/off."),
                 "RibbonSilentModeChecked", wxRIBBON_BUTTON_TOGGLE},
                {ID_RIBBON_OPTIONS, wxTRANSLATE("Options"), wxTRANSLATE("Open application settings."), "RibbonOptions"},
                {ID_RIBBON_MINIMIZE_TO_TRAY, wxTRANSLATE("Minimize to tray"),
                 wxTRANSLATE("Minimize Harbell to the system tray."), "RibbonMinimizeToTray"},
                {ID_RIBBON_QUIT, wxTRANSLATE("Quit"), "", "RibbonQuitHarbell"}});
    m_ImportButtonBar = AddPanel(m_ToolsRibbonPage, _("Import"));
    AddButtons(m_ImportButtonBar,
               {{ID_RIBBON_IMPORT_JOBS, wxTRANSLATE("Jobs"), wxTRANSLATE("Import jobs from a Harbell jobs file."),
                 "RibbonImportJobs"},
                {ID_RIBBON_IMPORT_SETTINGS, wxTRANSLATE("Settings"),
                 wxTRANSLATE("Import settings from a Harbell settings file."), "RibbonImportSettings"},
                {ID_RIBBON_IMPORT_BACKUPS, wxTRANSLATE("Backups"),
                 wxTRANSLATE("Import previously created Harbell backups."), "RibbonImportBackups"}});
    m_ExportButtonBar = AddPanel(m_ToolsRibbonPage, _("Export"));
    AddButtons(m_ExportButtonBar,
               {{ID_RIBBON_EXPORT_JOBS, wxTRANSLATE("Jobs"), wxTRANSLATE("Export jobs to a Harbell jobs file."),
                 "RibbonExportJobs"},
                {ID_RIBBON_EXPORT_SETTINGS, wxTRANSLATE("Settings"),
                 wxTRANSLATE("Export settings to a Harbell settings file."), "RibbonExportSettings"}});
    m_EncryptionButtonBar = AddPanel(m_ToolsRibbonPage, _("Encryption"));
    AddButtons(m_EncryptionButtonBar, {{ID_RIBBON_ENCRYPT_BACKUP, wxTRANSLATE("Encrypt Backup"),
                                        wxTRANSLATE("Encrypt selected backup."), "RibbonEncryptBackup"},
                                       {ID_RIBBON_DECRYPT_BACKUP, wxTRANSLATE("Decrypt Backup"),
                                        wxTRANSLATE("Decrypt selected backup."), "RibbonDecryptBackup"}});
    m_AccountManagementButtonBar = AddPanel(m_ToolsRibbonPage, _("Account Management"));
    AddButtons(m_AccountManagementButtonBar,
               {{ID_RIBBON_CLOUD_ACCOUNTS, wxTRANSLATE("Online Storage Accounts"),
                 wxTRANSLATE("Manage cloud storage accounts"), "RibbonCloudStorageAccountManagement"}});

    m_HelpRibbonPage = AddRibbonPage(m_RibbonBar, _("Help"));
    m_OnlineSupportButtonBar = AddPanel(m_HelpRibbonPage, _("Online Support"));
    AddButtons(m_OnlineSupportButtonBar,
               {{ID_RIBBON_USER_SUPPORT, wxTRANSLATE("Online Support"), wxTRANSLATE("Visit the online support page."),
                 "RibbonSupportButton"},
                {ID_RIBBON_NEWSLETTER, wxTRANSLATE("Subscribe to Newsletter"),
                 wxTRANSLATE("Subscribe to the updates newsletter."), "RibbonSubscribeToNewsletter"}});
    m_QuickHelpButtonBar = AddPanel(m_HelpRibbonPage, _("Quick Help"));
    AddButtons(m_QuickHelpButtonBar, {{ID_RIBBON_FAQ, wxTRANSLATE("Frequently Asked Questions"),
                                       wxTRANSLATE("Visit the F.A.Q page."), "RibbonFAQ"}});
    m_ApplicationSettingsButtonBar = AddPanel(m_HelpRibbonPage, _("Application Settings"));
    AddButtons(m_ApplicationSettingsButtonBar,
               {{ID_RIBBON_COLUMN_SETTINGS, wxTRANSLATE("Column Settings"), wxTRANSLATE("Edit report column settings."),
                 "RibbonManageColumns"},
                {ID_RIBBON_KEYBOARD_SHORTCUTS, wxTRANSLATE("Keyboard Shortcuts"),
                 wxTRANSLATE("View all keyboard shortcuts."), "RibbonKeyboardShortcut"},
                {ID_RIBBON_LEFT_PANE, wxTRANSLATE("Left Pane"), wxTRANSLATE("Show/Hide the left pane window."),
                 "RibbonLeftPane", wxRIBBON_BUTTON_TOGGLE}});
    m_AboutButtonBar = AddPanel(m_HelpRibbonPage, _("About Harbell"));
    AddButtons(
        m_AboutButtonBar,
        {{ID_RIBBON_SUBMIT_FEEDBACK, wxTRANSLATE("Submit Feedback"),
          wxTRANSLATE("Submit feedback, suggestions or questions."), "RibbonSubmitFeedback"},
         {ID_RIBBON_HELP, wxTRANSLATE("Help"), wxTRANSLATE("Open the help documentation."), "RibbonHelpContents"},
         {ID_RIBBON_ABOUT, wxTRANSLATE("About"), wxTRANSLATE("About Harbell."), "RibbonAboutHarbell"}});
    m_RibbonBar->Realize();
}

void AppFrameBase::AddPage(wxPanel* page, const wxString& label, const wxString& picture)
{
    wxBitmap bitmap = LoadAppFrameBitmap(picture);
    int image = -1;
    if (bitmap.IsOk())
        image = m_MainListbook->GetImageList()->Add(bitmap);
    m_MainListbook->AddPage(page, label, false, image);
}

void AppFrameBase::BuildDashboardPage()
{
    m_DashboardPanel = new wxPanel(m_MainListbook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxPanel(m_DashboardPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    pageSizer->Add(inner, 1, wxEXPAND | wxALL, FromDIP(5));
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    const long style = wxDV_ROW_LINES | wxDV_HORIZ_RULES;

    auto card = [&](wxSizer* row, wxBannerWindow*& banner, wxDataViewListCtrl*& list, const wxString& title,
                    const wxString& message, bool verticalBannerRow, int share) {
        auto* cardSizer = new wxBoxSizer(wxVERTICAL);
        banner = NewBanner(inner, title, message);
        auto* bannerRow = new wxBoxSizer(verticalBannerRow ? wxVERTICAL : wxHORIZONTAL);
        if (verticalBannerRow)
            bannerRow->Add(banner, 0, wxEXPAND | wxTOP, 0);
        else
            bannerRow->Add(banner, 1, wxTOP, 0);
        cardSizer->Add(bannerRow, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 0);
        list = NewList(inner, style);
        // The columns' widths must not widen a card past its share.
        list->SetMinSize(wxSize(FromDIP(200), -1));
        cardSizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 0);
        row->Add(cardSizer, share, wxEXPAND | wxALL, FromDIP(5));
    };

    auto* firstRow = new wxBoxSizer(wxHORIZONTAL);
    // Both rows split the page alike, so the four cards line up whatever they hold: the left
    // cards' three columns (type, job, date, each with its picture) take three fifths, the
    // notifications' messages end in an ellipsis anyway.
    card(firstRow, m_UpcomingBackupsBanner, m_UpcomingBackupsList, _("Upcoming Backups"),
         _("Backups scheduled to run soon."), false, 3);
    card(firstRow, m_UpcomingTestsBanner, m_UpcomingTestsList, _("Upcoming Tests"),
         _("Backup tests scheduled to run soon."), false, 2);
    innerSizer->Add(firstRow, 1, wxEXPAND);
    auto* secondRow = new wxBoxSizer(wxHORIZONTAL);
    card(secondRow, m_BackupHistoryBanner, m_BackupHistoryList, _("Backup History"),
         _("Backups completed successfully in the Last 24 Hours."), false, 3);
    card(secondRow, m_NotificationsBanner, m_NotificationsList, _("Notifications"), _("Harbell notifications."),
         true, 2);
    innerSizer->Add(secondRow, 1, wxEXPAND);

    for (wxDataViewListCtrl* list : {m_UpcomingBackupsList, m_UpcomingTestsList}) {
        AddIconTextColumn(list, _("Type"), FromDIP(150));
        AddIconTextColumn(list, _("Job"), FromDIP(150));
        AddIconTextColumn(list, _("When"), FromDIP(150));
    }
    AddIconTextColumn(m_BackupHistoryList, _("Type"), FromDIP(150));
    AddIconTextColumn(m_BackupHistoryList, _("Job"), FromDIP(150));
    AddIconTextColumn(m_BackupHistoryList, _("Performed On"), FromDIP(150));
    AddIconTextColumn(m_NotificationsList, _("Status"), FromDIP(150));
    // A message goes on to a second line rather than end in an ellipsis.
    m_NotificationsList->AppendColumn(new wxDataViewColumn(_("Message"), new WrappedTextRenderer,
                                                           m_NotificationsList->GetColumnCount(), FromDIP(300),
                                                           wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE));

    inner->SetSizer(innerSizer);
    m_DashboardPanel->SetSizer(pageSizer);
    AddPage(m_DashboardPanel, _("Dashboard"), "MainListbookDashboard");
}

void AppFrameBase::BuildJobsPage()
{
    m_JobsPanel = new wxPanel(m_MainListbook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    m_JobsSplitter = NewSplitter(m_JobsPanel, 170);
    m_JobsLeftPane = new wxPanel(m_JobsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_JobsRightPane = new wxPanel(m_JobsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);

    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    m_JobsLeftPaneList = NewList(m_JobsLeftPane, wxDV_ROW_LINES | wxDV_NO_HEADER);
    m_JobsLeftPaneList->SetMinSize(wxSize(-1, FromDIP(305)));
    m_JobsLeftPaneList->SetSize(wxSize(-1, FromDIP(305)));
    AddIconTextColumn(m_JobsLeftPaneList, _("Sort by Jobs"), wxCOL_WIDTH_AUTOSIZE);
    // The whole height, as the other pages' job panes run: no grey box under a short pane.
    leftSizer->Add(m_JobsLeftPaneList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    m_JobsLeftPane->SetSizer(leftSizer);

    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    m_JobList = NewList(m_JobsRightPane, wxDV_ROW_LINES | wxDV_MULTIPLE);
    AddIconTextColumn(m_JobList, _("Title"), wxCOL_WIDTH_AUTOSIZE);
    for (const char* title : {"Description", wxTRANSLATE("Next Activity"), wxTRANSLATE("Next Activity Type"),
                              wxTRANSLATE("Active Schedule"), "Status"})
        AddTextColumn(m_JobList, wxGetTranslation(title), wxCOL_WIDTH_AUTOSIZE);
    rightSizer->Add(m_JobList, 1, wxEXPAND | wxRIGHT | wxBOTTOM, FromDIP(5));
    auto* summaryRow = new wxBoxSizer(wxHORIZONTAL);
    m_JobSummaryText = new wxStaticText(m_JobsRightPane, wxID_ANY, wxEmptyString);
    m_JobSummaryText->SetFont(UiFont(12));
    summaryRow->Add(m_JobSummaryText, 0, wxALL, FromDIP(5));
    rightSizer->Add(summaryRow, 0, wxEXPAND);
    m_JobsRightPane->SetSizer(rightSizer);

    m_JobsSplitter->SplitVertically(m_JobsLeftPane, m_JobsRightPane, 170);
    pageSizer->Add(m_JobsSplitter, 1, wxEXPAND);
    m_JobsPanel->SetSizer(pageSizer);
    AddPage(m_JobsPanel, _("Jobs"), "MainListbookJobManager");
}

void AppFrameBase::BuildBackupsPage()
{
    UseReadableListHeaders();  // of every list, from the first window on
    m_BackupsPanel = new wxPanel(m_MainListbook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    m_BackupsSplitter = NewSplitter(m_BackupsPanel, 200);
    m_BackupsLeftPane = new wxPanel(m_BackupsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_BackupsRightPane = new wxPanel(m_BackupsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);

    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    auto* bannerRow = new wxBoxSizer(wxHORIZONTAL);
    m_BackupsLeftPaneBanner = NewBanner(m_BackupsLeftPane, _("Available Jobs"), wxEmptyString);
    bannerRow->Add(m_BackupsLeftPaneBanner, 1, wxTOP, FromDIP(5));
    leftSizer->Add(bannerRow, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(5));
    m_BackupsLeftPaneList = NewList(m_BackupsLeftPane, wxDV_HORIZ_RULES | wxDV_NO_HEADER);
    m_BackupsLeftPaneList->SetMinSize(wxSize(200, -1));
    AddIconTextColumn(m_BackupsLeftPaneList, _("Jobs"), wxCOL_WIDTH_AUTOSIZE);
    leftSizer->Add(m_BackupsLeftPaneList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    m_BackupsLeftPane->SetSizer(leftSizer);

    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    auto* toolRow = new wxBoxSizer(wxHORIZONTAL);
    m_BackupsToolbar =
        new wxAuiToolBar(m_BackupsRightPane, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_HORZ_LAYOUT);
    const struct {
        int Id;
        const char* Help;
        const char* Picture;
    } tools[] = {{ID_BACKUPS_TOOL_EDIT_NOTES, wxTRANSLATE("Edit Backup Notes"), "BackupsToolbarEditBackupNote"},
                 {ID_BACKUPS_TOOL_TEST, wxTRANSLATE("Test Backup"), "BackupTestsToolbarTestBackup"},
                 {ID_BACKUPS_TOOL_LOCATE, wxTRANSLATE("Locate Backup"), "BackupsToolbarLocateBackup"},
                 {ID_BACKUPS_TOOL_DELETE, wxTRANSLATE("Delete Backup"), "BackupsToolbarDeleteBackup"},
                 {ID_BACKUPS_TOOL_DELETE_ALL, wxTRANSLATE("Delete All Backups"), "BackupsToolbarDeleteAllBackups"}};
    for (const auto& tool : tools)
        m_BackupsToolbar->AddTool(tool.Id, "tool", LoadAppFrameBitmap(tool.Picture), wxNullBitmap, wxITEM_NORMAL,
                                  wxGetTranslation(tool.Help), wxEmptyString, nullptr);
    ShowToolCaptions(m_BackupsToolbar);  // the tools' names under their pictures
    // The captions keep their own margins: no padding beside them, so that the five tools
    // fit beside the range in a German window on a small screen.
    m_BackupsToolbar->SetToolBorderPadding(0);
    m_BackupsToolbar->SetToolPacking(0);
    m_BackupsToolbar->Realize();
    toolRow->Add(m_BackupsToolbar, 1, wxTOP | wxBOTTOM, FromDIP(5));
    m_BackupsDateRangeText = NewDateRangeText(m_BackupsRightPane);
    // The range and its picture keep the place they have on the other pages, at the row's
    // top: the tools' names make the row taller than the range.
    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    rangeRow->Add(m_BackupsDateRangeText, 0, wxTOP | wxBOTTOM | wxLEFT, FromDIP(15));
    m_BackupsDateRangeToolbar = NewDateRangeToolbar(m_BackupsRightPane, ID_BACKUPS_DATE_RANGE);
    // Level with the range it picks, clear of the window's edge.
    rangeRow->Add(m_BackupsDateRangeToolbar, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(5));
    toolRow->Add(rangeRow, 0, wxALIGN_TOP);
    rightSizer->Add(toolRow, 0, wxEXPAND);

    m_BackupList = NewList(m_BackupsRightPane, wxDV_ROW_LINES | wxDV_MULTIPLE);
    AddIconTextColumn(m_BackupList, _("Backup Type"), wxCOL_WIDTH_AUTOSIZE);
    AddTextColumn(m_BackupList, _("Backup Date"), wxCOL_WIDTH_AUTOSIZE);
    AddPathColumn(m_BackupList, _("Backup"), wxCOL_WIDTH_AUTOSIZE);
    AddTextColumn(m_BackupList, _("Notes"), wxCOL_WIDTH_AUTOSIZE);
    static_cast<PlaceholderStore*>(m_BackupList->GetStore())->SetPlaceholder(3, "No Notes Saved");
    AddIconTextColumn(m_BackupList, _("Location"), wxCOL_WIDTH_AUTOSIZE);
    rightSizer->Add(m_BackupList, 1, wxEXPAND | wxRIGHT | wxBOTTOM, FromDIP(5));  // as far from the edge as the job list

    auto* pagerRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pagerColumn = new wxBoxSizer(wxVERTICAL);
    auto* pager = new wxBoxSizer(wxHORIZONTAL);
    m_BackupsPrevButton = NewPagerButton(m_BackupsRightPane, _("<PREV"));
    m_BackupsNextButton = NewPagerButton(m_BackupsRightPane, _("NEXT>"));
    m_BackupsCurrentPageText = NewPagerText(m_BackupsRightPane, _("1"));
    m_BackupsPageSeparatorText = NewPagerText(m_BackupsRightPane, _("/"));
    m_BackupsPageCountText = NewPagerText(m_BackupsRightPane, _("1"));
    for (wxWindow* item : std::initializer_list<wxWindow*>{m_BackupsPrevButton, m_BackupsNextButton,
                                                            m_BackupsCurrentPageText, m_BackupsPageSeparatorText,
                                                            m_BackupsPageCountText})
        pager->Add(item, 0, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(5));  // page texts level with the buttons' labels
    pager->Add(0, 0, 1, wxALL, FromDIP(5));
    m_BackupSummaryText = new wxStaticText(m_BackupsRightPane, wxID_ANY, wxEmptyString);
    m_BackupSummaryText->SetFont(UiFont(12));
    pager->Add(m_BackupSummaryText, 1, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(5));
    pagerColumn->Add(pager, 1, wxEXPAND, 0);
    pagerRow->Add(pagerColumn, 1, wxEXPAND, 0);
    rightSizer->Add(pagerRow, 0, wxEXPAND);
    m_BackupsRightPane->SetSizer(rightSizer);

    m_BackupsSplitter->SplitVertically(m_BackupsLeftPane, m_BackupsRightPane, 200);
    pageSizer->Add(m_BackupsSplitter, 1, wxEXPAND);
    m_BackupsPanel->SetSizer(pageSizer);
    AddPage(m_BackupsPanel, _("Backups"), "MainListbookBackupManager");
}

void AppFrameBase::BuildTestsPage()
{
    m_TestsPanel = new wxPanel(m_MainListbook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    m_TestsSplitter = NewSplitter(m_TestsPanel, 200);
    m_TestsLeftPane = new wxPanel(m_TestsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_TestsRightPane = new wxPanel(m_TestsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);

    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    auto* bannerRow = new wxBoxSizer(wxHORIZONTAL);
    m_TestsLeftPaneBanner = NewBanner(m_TestsLeftPane, _("Available Jobs"), wxEmptyString);
    bannerRow->Add(m_TestsLeftPaneBanner, 1, wxEXPAND | wxTOP, FromDIP(5));
    leftSizer->Add(bannerRow, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(5));
    m_TestsLeftPaneList = NewList(m_TestsLeftPane, wxDV_HORIZ_RULES | wxDV_NO_HEADER);
    m_TestsLeftPaneList->SetMinSize(wxSize(200, -1));
    AddIconTextColumn(m_TestsLeftPaneList, _("Jobs"), wxCOL_WIDTH_AUTOSIZE);
    leftSizer->Add(m_TestsLeftPaneList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    m_TestsLeftPane->SetSizer(leftSizer);

    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    auto* toolRow = new wxBoxSizer(wxHORIZONTAL);
    toolRow->Add(0, 0, 1, wxALL, FromDIP(5));
    m_TestsDateRangeText = NewDateRangeText(m_TestsRightPane);
    // The range and its picture at the row's top, where the Backups page has them beside its
    // tools; the row is made as tall as that page's once the tools are measured.
    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    rangeRow->Add(m_TestsDateRangeText, 0, wxTOP | wxBOTTOM | wxLEFT, FromDIP(15));
    m_TestsDateRangeToolbar = NewDateRangeToolbar(m_TestsRightPane, ID_TESTS_DATE_RANGE);
    rangeRow->Add(m_TestsDateRangeToolbar, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(5));
    toolRow->Add(rangeRow, 0, wxALIGN_TOP);
    rightSizer->Add(toolRow, 0, wxEXPAND);

    m_TestList = NewList(m_TestsRightPane, wxDV_ROW_LINES | wxDV_MULTIPLE);
    AddIconTextColumn(m_TestList, _("Test Type"), wxCOL_WIDTH_AUTOSIZE);
    AddTextColumn(m_TestList, _("Test Date"), wxCOL_WIDTH_AUTOSIZE);
    AddPathColumn(m_TestList, _("Report"), wxCOL_WIDTH_AUTOSIZE);
    AddTextColumn(m_TestList, _("Duration"), wxCOL_WIDTH_AUTOSIZE);
    AddTextColumn(m_TestList, _("Result"), wxCOL_WIDTH_AUTOSIZE);
    rightSizer->Add(m_TestList, 1, wxEXPAND | wxRIGHT | wxBOTTOM, FromDIP(5));  // as far from the edge as the job list

    auto* pager = new wxBoxSizer(wxHORIZONTAL);
    m_TestsPrevButton = NewPagerButton(m_TestsRightPane, _("<PREV"));
    m_TestsNextButton = NewPagerButton(m_TestsRightPane, _("NEXT>"));
    m_TestsCurrentPageText = NewPagerText(m_TestsRightPane, _("1"));
    m_TestsPageSeparatorText = NewPagerText(m_TestsRightPane, _("/"));
    m_TestsPageCountText = NewPagerText(m_TestsRightPane, _("1"));
    for (wxWindow* item : std::initializer_list<wxWindow*>{m_TestsPrevButton, m_TestsNextButton,
                                                            m_TestsCurrentPageText, m_TestsPageSeparatorText,
                                                            m_TestsPageCountText})
        pager->Add(item, 0, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(5));
    rightSizer->Add(pager, 0, wxEXPAND);
    m_TestsRightPane->SetSizer(rightSizer);

    m_TestsSplitter->SplitVertically(m_TestsLeftPane, m_TestsRightPane, 200);
    pageSizer->Add(m_TestsSplitter, 1, wxEXPAND);
    m_TestsPanel->SetSizer(pageSizer);
    AddPage(m_TestsPanel, _("Tests"), "MainListbookTestManager");
}

void AppFrameBase::BuildReportsPage()
{
    m_ReportsPanel = new wxPanel(m_MainListbook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    m_ReportsSplitter = NewSplitter(m_ReportsPanel, 200);
    m_ReportsLeftPane = new wxPanel(m_ReportsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_ReportsRightPane = new wxPanel(m_ReportsSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);

    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    auto* reportsBannerRow = new wxBoxSizer(wxHORIZONTAL);
    m_ReportsBanner = NewBanner(m_ReportsLeftPane, _("Reports"), wxEmptyString);
    reportsBannerRow->Add(m_ReportsBanner, 1, wxTOP, FromDIP(5));
    leftSizer->Add(reportsBannerRow, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(5));
    m_ReportsList = NewList(m_ReportsLeftPane, wxDV_ROW_LINES | wxDV_NO_HEADER);
    AddIconTextColumn(m_ReportsList, _("Reports"), wxCOL_WIDTH_AUTOSIZE);
    leftSizer->Add(m_ReportsList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    auto* jobsBannerRow = new wxBoxSizer(wxHORIZONTAL);
    m_ReportJobsBanner = NewBanner(m_ReportsLeftPane, _("Show Reports For:"), wxEmptyString);
    jobsBannerRow->Add(m_ReportJobsBanner, 1, wxTOP, FromDIP(5));
    leftSizer->Add(jobsBannerRow, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, FromDIP(5));
    m_ReportJobsList = NewList(m_ReportsLeftPane, wxDV_ROW_LINES);
    m_ReportJobsList->SetMinSize(wxSize(200, -1));
    m_ReportJobsList->AppendToggleColumn(wxEmptyString, wxDATAVIEW_CELL_ACTIVATABLE, FromDIP(30), wxALIGN_LEFT,
                                         wxDATAVIEW_COL_RESIZABLE);
    AddIconTextColumn(m_ReportJobsList, _("Job"), wxCOL_WIDTH_DEFAULT);
    leftSizer->Add(m_ReportJobsList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    m_ReportsLeftPane->SetSizer(leftSizer);

    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    auto* toolRow = new wxBoxSizer(wxHORIZONTAL);
    toolRow->Add(0, 0, 5, wxALL, FromDIP(5));
    m_ReportsDateRangeText = NewDateRangeText(m_ReportsRightPane);
    // The range and its picture at the row's top, where the Backups page has them beside its
    // tools; the row is made as tall as that page's once the tools are measured.
    auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    rangeRow->Add(m_ReportsDateRangeText, 0, wxTOP | wxBOTTOM | wxLEFT, FromDIP(15));
    m_ReportsDateRangeToolbar = NewDateRangeToolbar(m_ReportsRightPane, ID_REPORTS_DATE_RANGE);
    rangeRow->Add(m_ReportsDateRangeToolbar, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(5));
    toolRow->Add(rangeRow, 0, wxALIGN_TOP);
    rightSizer->Add(toolRow, 0, wxEXPAND);
    // The web view starts on the empty page; the report viewer loads every page it shows.
    if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
        m_ReportView = wxWebView::New(m_ReportsRightPane, ID_REPORT_VIEW, "about:blank", wxDefaultPosition,
                                      wxDefaultSize, wxWebViewBackendDefault, 0, "wxWebView");
    }
    if (m_ReportView) {
        m_ReportView->SetFont(UiFont(12));
        // A report is a document, not a site: no Back, Forward or Reload on a right click.
        m_ReportView->EnableContextMenu(false);
        rightSizer->Add(m_ReportView, 1, wxEXPAND | wxALL, FromDIP(5));
    } else {
        rightSizer->AddStretchSpacer(1);
    }
    m_ReportsRightPane->SetSizer(rightSizer);

    m_ReportsSplitter->SplitVertically(m_ReportsLeftPane, m_ReportsRightPane, 200);
    // Edge to edge as on the Jobs, Backups and Tests pages, so its panes and date-range box
    // line up with theirs when the pages are switched.
    pageSizer->Add(m_ReportsSplitter, 1, wxEXPAND);
    m_ReportsPanel->SetSizer(pageSizer);
    AddPage(m_ReportsPanel, _("Reports"), "MainListbookReports");
}

void AppFrameBase::ConnectHandlers()
{
    Link(this, wxEVT_CLOSE_WINDOW, &AppFrameBase::OnClose);
    Link(this, wxEVT_UPDATE_UI, &AppFrameBase::OnUpdateUI);
    Link(m_RibbonBar, wxEVT_RIBBONBAR_PAGE_CHANGED, &AppFrameBase::OnRibbonPageChanged);
    Link(m_CreateJobButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonAddJob, 10057);
    Link(m_CreateJobButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonEditJob, 10055);
    Link(m_OrganizeJobsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonDeleteJob, 10052);
    Link(m_OrganizeJobsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonRenameJob, 10051);
    Link(m_JobToolsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonGoToSource, 10050);
    Link(m_JobToolsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonRushActivity, 10049);
    Link(m_JobToolsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonGoToDestination, 10048);
    Link(m_ShortcutsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonViewBackups, 10047);
    Link(m_ShortcutsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonViewTests, 10056);
    Link(m_ShortcutsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonViewReports, 10043);
    Link(m_ShortcutsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonViewHistory, 10042);
    Link(m_ShortcutsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonNotifications, 10041);
    Link(m_ShortcutsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonJobProperties, 10039);
    Link(m_CreateBackupButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonCreateBackup, 10035);
    Link(m_CreateBackupButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonCreateMirrorBackup, 10032);
    Link(m_CreateBackupButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonCreateSmartBackup, 10031);
    Link(m_CreateBackupButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonEditBackupNotes, 10040);
    Link(m_OrganizeBackupsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonRefreshBackups, 10046);
    Link(m_OrganizeBackupsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonLocateBackup, 10028);
    Link(m_OrganizeBackupsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonDeleteBackup, 10030);
    Link(m_OrganizeBackupsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonDeleteAllBackups, 10026);
    Link(m_BackupToolsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonRestoreBackup, 10025);
    Link(m_BackupToolsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonRestoreFile, 10023);
    Link(m_BackupToolsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonRestoreMostRecent, 10022);
    Link(m_BackupToolsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonTestBackup, 10020);
    Link(m_PreferencesButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonToggleSilentMode, 10045);
    Link(m_PreferencesButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonOpenSettings, 10019);
    Link(m_PreferencesButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonMinimizeToTray, 10017);
    Link(m_PreferencesButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonExit, 10038);
    Link(m_ImportButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonImportJobs, 10016);
    Link(m_ImportButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonImportSettings, 10027);
    Link(m_ImportButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonImportBackups, 10015);
    Link(m_ExportButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonExportJobs, 10014);
    Link(m_ExportButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonExportSettings, 10013);
    Link(m_EncryptionButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonEncryptBackup, 10011);
    Link(m_EncryptionButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonDecryptBackup, 10034);
    Link(m_AccountManagementButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonManageCloudStorageAccounts, 10010);
    Link(m_OnlineSupportButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonUserSupport, 10009);
    Link(m_OnlineSupportButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonNewsletter, 10008);
    Link(m_QuickHelpButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonFaq, 10007);
    Link(m_ApplicationSettingsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonColumnSettings, 10006);
    Link(m_ApplicationSettingsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonKeyboardShortcuts, 10018);
    Link(m_ApplicationSettingsButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonToggleLeftPane, 10054);
    Link(m_AboutButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonSubmitFeedback, 10005);
    Link(m_AboutButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonHelp, 10053);
    Link(m_AboutButtonBar, wxEVT_RIBBONBUTTONBAR_CLICKED, &AppFrameBase::OnRibbonAbout, 10012);
    Link(m_MainListbook, wxEVT_LISTBOOK_PAGE_CHANGED, &AppFrameBase::OnMainListbookPageChanged);
    Link(m_MainListbook, wxEVT_LISTBOOK_PAGE_CHANGING, &AppFrameBase::OnMainListbookPageChanging);
    Link(m_UpcomingBackupsList, wxEVT_SIZE, &AppFrameBase::OnUpcomingBackupsSize);
    Link(m_UpcomingBackupsList, wxEVT_UPDATE_UI, &AppFrameBase::OnUpcomingBackupsUpdateUI);
    Link(m_UpcomingTestsList, wxEVT_SIZE, &AppFrameBase::OnUpcomingTestsSize);
    Link(m_UpcomingTestsList, wxEVT_UPDATE_UI, &AppFrameBase::OnUpcomingTestsUpdateUI);
    Link(m_BackupHistoryList, wxEVT_SIZE, &AppFrameBase::OnBackupHistorySize);
    Link(m_BackupHistoryList, wxEVT_UPDATE_UI, &AppFrameBase::OnBackupHistoryUpdateUI);
    Link(m_NotificationsList, wxEVT_SIZE, &AppFrameBase::OnNotificationsListSize);
    Link(m_NotificationsList, wxEVT_UPDATE_UI, &AppFrameBase::OnNotificationsListUpdateUI);
    Link(m_JobsLeftPaneList, wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFrameBase::OnJobsLeftPaneSelectionChanged);
    Link(m_JobsLeftPaneList, wxEVT_DATAVIEW_ITEM_ACTIVATED, &AppFrameBase::OnJobsLeftPaneItemActivated);
    Link(m_JobList, wxEVT_SIZE, &AppFrameBase::OnJobListSize);
    Link(m_JobList, wxEVT_UPDATE_UI, &AppFrameBase::OnJobListUpdateUI);
    Link(m_JobList, wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFrameBase::OnJobListSelectionChanged);
    Link(m_JobList, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &AppFrameBase::OnJobListContextMenu);
    Link(m_JobList, wxEVT_DATAVIEW_COLUMN_HEADER_RIGHT_CLICK, &AppFrameBase::OnJobListHeaderRightClick);
    Link(m_JobList, wxEVT_DATAVIEW_ITEM_ACTIVATED, &AppFrameBase::OnJobListItemActivated);
    Link(m_JobList, wxEVT_DATAVIEW_ITEM_START_EDITING, &AppFrameBase::OnJobListStartEditing);
    Link(m_JobList, wxEVT_DATAVIEW_ITEM_EDITING_DONE, &AppFrameBase::OnJobListEditingDone);
    Link(m_BackupsSplitter, wxEVT_SPLITTER_SASH_POS_CHANGED, &AppFrameBase::OnBackupsSplitterSashChanged);
    Link(m_BackupsLeftPaneList, wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFrameBase::OnBackupsLeftPaneSelectionChanged);
    Link(m_BackupsLeftPaneList, wxEVT_UPDATE_UI, &AppFrameBase::OnBackupsLeftPaneUpdateUI);
    Link(m_BackupsLeftPaneList, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &AppFrameBase::OnBackupsLeftPaneContextMenu);
    Link(this, wxEVT_MENU, &AppFrameBase::OnBackupMenuEditNotes, 10024);
    Link(this, wxEVT_MENU, &AppFrameBase::OnBackupMenuTest, 10004);
    Link(this, wxEVT_MENU, &AppFrameBase::OnBackupMenuLocate, 10044);
    Link(this, wxEVT_MENU, &AppFrameBase::OnBackupMenuDelete, 10003);
    Link(this, wxEVT_MENU, &AppFrameBase::OnBackupMenuDeleteAll, 10029);
    Link(this, wxEVT_MENU, &AppFrameBase::OnBackupsDateRange, 10021);
    Link(m_BackupList, wxEVT_SIZE, &AppFrameBase::OnBackupListSize);
    Link(m_BackupList, wxEVT_UPDATE_UI, &AppFrameBase::OnBackupListUpdateUI);
    Link(m_BackupList, wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFrameBase::OnBackupListSelectionChanged);
    Link(m_BackupList, wxEVT_DATAVIEW_ITEM_ACTIVATED, &AppFrameBase::OnBackupListItemActivated);
    Link(m_BackupList, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &AppFrameBase::OnBackupListContextMenu);
    Link(m_BackupList, wxEVT_DATAVIEW_COLUMN_SORTED, &AppFrameBase::OnBackupListColumnSorted);
    Link(m_BackupsPrevButton, wxEVT_BUTTON, &AppFrameBase::OnBackupsPrevPage);
    Link(m_BackupsNextButton, wxEVT_BUTTON, &AppFrameBase::OnBackupsNextPage);
    Link(m_TestsSplitter, wxEVT_SPLITTER_SASH_POS_CHANGED, &AppFrameBase::OnTestsSplitterSashChanged);
    Link(m_TestsLeftPaneList, wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFrameBase::OnTestsLeftPaneSelectionChanged);
    Link(m_TestsLeftPaneList, wxEVT_UPDATE_UI, &AppFrameBase::OnTestsLeftPaneUpdateUI);
    Link(m_TestsLeftPaneList, wxEVT_DATAVIEW_ITEM_COLLAPSED, &AppFrameBase::OnTestsLeftPaneItemCollapsed);
    Link(m_TestsLeftPaneList, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &AppFrameBase::OnTestsLeftPaneContextMenu);
    Link(this, wxEVT_MENU, &AppFrameBase::OnTestsDateRange, 10033);
    Link(m_TestList, wxEVT_UPDATE_UI, &AppFrameBase::OnTestListUpdateUI);
    Link(m_TestList, wxEVT_SIZE, &AppFrameBase::OnTestListSize);
    Link(m_TestList, wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFrameBase::OnTestListSelectionChanged);
    Link(m_TestList, wxEVT_DATAVIEW_ITEM_ACTIVATED, &AppFrameBase::OnTestListItemActivated);
    Link(m_TestList, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &AppFrameBase::OnTestListContextMenu);
    Link(m_TestList, wxEVT_DATAVIEW_COLUMN_SORTED, &AppFrameBase::OnTestListColumnSorted);
    Link(m_TestsPrevButton, wxEVT_BUTTON, &AppFrameBase::OnTestsPrevPage);
    Link(m_TestsNextButton, wxEVT_BUTTON, &AppFrameBase::OnTestsNextPage);
    Link(m_ReportsList, wxEVT_UPDATE_UI, &AppFrameBase::OnReportsListUpdateUI);
    Link(m_ReportsList, wxEVT_DATAVIEW_SELECTION_CHANGED, &AppFrameBase::OnBuildReport);
    Link(m_ReportJobsList, wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &AppFrameBase::OnReportJobsValueChanged);
    Link(m_ReportJobsList, wxEVT_UPDATE_UI, &AppFrameBase::OnReportsLeftPaneUpdateUI);
    Link(this, wxEVT_MENU, &AppFrameBase::OnReportsDateRange, 10002);
    Link(m_pShadowCopyTimer, wxEVT_TIMER, &AppFrameBase::OnCheckForPendingShadowCopies);
    Link(m_pMainTimer, wxEVT_TIMER, &AppFrameBase::OnMainTimer);
}
