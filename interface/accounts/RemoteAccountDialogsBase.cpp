#include "interface/accounts/RemoteAccountDialogsBase.h"

#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/pen.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/translation.h>

#include "core/jobs/Job.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/ListEntryMarks.h"
#include "interface/art/ServiceMarks.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

wxButton* FlatButton(wxWindow* parent, const char* label, const char* name)
{
    auto* button = new DialogParts::BorderlessButton(parent, wxGetTranslation(label), 0, name);
    // Borderless buttons measure their label tightly; leave it room to breathe.
    button->SetMinSize(button->GetBestSize() + parent->FromDIP(wxSize(24, 8)));
    return button;
}

// A stretch, then the buttons in the order given: they stand at the row's end.
wxSizer* EndButtons(std::initializer_list<wxButton*> buttons)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    for (wxButton* button : buttons)
        row->Add(button, 0, wxALL, button->FromDIP(5));
    return row;
}

wxDataViewListCtrl* AccountList(wxWindow* parent, long style)
{
    auto* list = new wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    list->SetName("AccountList");
    list->SetFont(UiFont(11));
    AddAccountColumns(list);
    return list;
}

}  // namespace

void AddAccountColumns(wxDataViewListCtrl* list)
{
    const std::pair<const char*, int> columns[] = {
        {wxTRANSLATE("Service"), 100}, {wxTRANSLATE("Account"), 200}, {wxTRANSLATE("User"), 250}};
    for (const auto& [title, width] : columns)
        list->AppendTextColumn(wxGetTranslation(title), wxDATAVIEW_CELL_INERT, list->FromDIP(width), wxALIGN_LEFT,
                               wxDATAVIEW_COL_RESIZABLE);
}

ManageCloudStorageAccountsDialogBase::ManageCloudStorageAccountsDialogBase(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(400, 400), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "ManageCloudStorageAccountsDialogBase"),
      m_RefreshTimer(this)
{
    InitSettingsDialogBaseBitmaps();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    top->Add(panel, 1, wxEXPAND, 0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 1, wxEXPAND, 0);

    m_ToolBar = new wxToolBar(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_FLAT | wxTB_TEXT | wxTB_HORIZONTAL | wxTB_NODIVIDER, "AccountTools");
    m_ToolBar->SetToolBitmapSize(FromDIP(wxSize(32, 32)));
    const struct {
        int id;
        const char* label;
        const char* picture;
        const char* help;
    } tools[] = {{ID_REFRESH, wxTRANSLATE("Refresh"), "RefreshServices", wxTRANSLATE("Refresh services")},
                 {ID_ADD, "Add", "AddCloudService", wxTRANSLATE("Add service")},
                 {ID_DELETE, wxTRANSLATE_IN_CONTEXT("list entry", "Delete"), "DeleteBackupTest", wxTRANSLATE("Delete service")},
                 {ID_DELETE_ALL, wxTRANSLATE_IN_CONTEXT("list entry", "Delete All"), "DeleteCloudServices",
                  wxTRANSLATE("Delete all services")}};
    for (const auto& tool : tools) {
        // The two delete tools take accounts off the list, in the context that says so, and
        // are drawn as every list's tools that take entries off it.
        const bool entry = tool.id == ID_DELETE || tool.id == ID_DELETE_ALL;
        const wxBitmap picture =
            entry ? ListEntryMark(tool.id == ID_DELETE ? ListEntryCommand::RemoveOne : ListEntryCommand::RemoveAll,
                                  FromDIP(32))
                  : LoadAppFrameBitmap(tool.picture);
        // The whole list's removal at the far end, apart from the one account's.
        if (tool.id == ID_DELETE_ALL)
            m_ToolBar->AddStretchableSpace();
        m_ToolBar->AddTool(tool.id, wxGetTranslation(tool.label, wxString(), entry ? DialogParts::kListEntry : ""),
                           picture, wxNullBitmap, wxITEM_NORMAL, wxGetTranslation(tool.help));
    }
    m_ToolBar->Realize();
    inner->Add(m_ToolBar, 0, wxALL | wxEXPAND, FromDIP(5));

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    m_AccountList = AccountList(panel, wxDV_SINGLE | wxDV_ROW_LINES);
    listRow->Add(m_AccountList, 1, wxALL | wxEXPAND, FromDIP(5));
    inner->Add(listRow, 1, wxEXPAND, 0);

    m_CloseButton = FlatButton(panel, "Close", "Close");
    m_CloseButton->SetDefault();
    inner->Add(EndButtons({m_CloseButton}), 0, wxEXPAND, 0);
    panel->SetSizer(DialogParts::WithWindowBorder(panel, outer));

    SetSizer(top);
    SetMinClientSize(FromDIP(wxSize(300, 300)));
    // Room for the tools and a list of several accounts, not more: the list scrolls.
    SetClientSize(FromDIP(wxSize(560, 400)));
    Layout();
    CentreOnParent(wxBOTH);
    RegisterAndRestore(this);

    Bind(wxEVT_UPDATE_UI, &ManageCloudStorageAccountsDialogBase::OnUpdateUI, this);
    Bind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnRefresh, this, ID_REFRESH);
    Bind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnAddAccount, this, ID_ADD);
    Bind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnDeleteAccount, this, ID_DELETE);
    Bind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnDeleteAllAccounts, this, ID_DELETE_ALL);
    m_CloseButton->Bind(wxEVT_BUTTON, &ManageCloudStorageAccountsDialogBase::OnCloseButton, this);
    Bind(wxEVT_TIMER, &ManageCloudStorageAccountsDialogBase::OnRefreshTimer, this, m_RefreshTimer.GetId());
    m_RefreshTimer.Start(kRefreshMilliseconds);
}

ManageCloudStorageAccountsDialogBase::~ManageCloudStorageAccountsDialogBase()
{
    m_RefreshTimer.Stop();
    SaveAndUnregister(this);  // while the dialog is whole
    Unbind(wxEVT_UPDATE_UI, &ManageCloudStorageAccountsDialogBase::OnUpdateUI, this);
    Unbind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnRefresh, this, ID_REFRESH);
    Unbind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnAddAccount, this, ID_ADD);
    Unbind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnDeleteAccount, this, ID_DELETE);
    Unbind(wxEVT_TOOL, &ManageCloudStorageAccountsDialogBase::OnDeleteAllAccounts, this, ID_DELETE_ALL);
    m_CloseButton->Unbind(wxEVT_BUTTON, &ManageCloudStorageAccountsDialogBase::OnCloseButton, this);
    Unbind(wxEVT_TIMER, &ManageCloudStorageAccountsDialogBase::OnRefreshTimer, this, m_RefreshTimer.GetId());
}

void SelectServiceLinkDialogBase::BindPictureClicks(bool bind)
{
    using ClickHandler = void (SelectServiceLinkDialogBase::*)(wxMouseEvent&);
    const ClickHandler clicks[kServices] = {
        &SelectServiceLinkDialogBase::OnDropboxClick, &SelectServiceLinkDialogBase::OnPCloudClick,
        &SelectServiceLinkDialogBase::OnGoogleDriveClick, &SelectServiceLinkDialogBase::OnOneDriveClick,
        &SelectServiceLinkDialogBase::OnFtpClick};
    for (int i = 0; i < kServices; ++i) {
        if (bind)
            m_Pictures[i]->Bind(wxEVT_LEFT_DOWN, clicks[i], this);
        else
            m_Pictures[i]->Unbind(wxEVT_LEFT_DOWN, clicks[i], this);
    }
}

SelectServiceLinkDialogBase::SelectServiceLinkDialogBase(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "SelectServiceLinkDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, wxGetTranslation("Select a storage service to add:"));
    heading->SetFont(UiFont(12));
    top->Add(heading, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));

    const struct {
        StorageService service;
        const char* label;
        const char* name;
    } services[kServices] = {{StorageService::Dropbox, "Dropbox", "Dropbox"},
                             {StorageService::PCloud, "pCloud", "pCloud"},
                             {StorageService::GoogleDrive, "Google Drive", "GoogleDrive"},
                             {StorageService::OneDrive, "Microsoft OneDrive", "OneDrive"},
                             {StorageService::FTP, "FTP/FTPS", "FTP"}};
    // One row of tiles: five in a grid of six would leave a hole.
    auto* grid = new wxGridSizer(1, kServices, 0, 0);
    for (int i = 0; i < kServices; ++i) {
        // The choices are siblings, so they form one radio group across the boxes.
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxEmptyString);
        m_Pictures[i] = new wxStaticBitmap(this, wxID_ANY, ServiceMark(services[i].service, FromDIP(48)));
        m_Pictures[i]->SetName(wxString(services[i].name) + "Picture");
        m_Choices[i] = new wxRadioButton(this, wxID_ANY, wxGetTranslation(services[i].label), wxDefaultPosition,
                                         wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator,
                                         wxString(services[i].name) + "Choice");
        SetFontKeepingRoom(m_Choices[i], UiFont(11));
        // Room for the label in the font it shows, beside the radio mark.
        const wxSize best = m_Choices[i]->GetBestSize();
        m_Choices[i]->SetMinSize(
            wxSize(std::max(best.x, m_Choices[i]->GetTextExtent(m_Choices[i]->GetLabel()).x + FromDIP(32)), best.y));
        if (i == 0)
            m_Choices[i]->SetValue(true);
        box->AddStretchSpacer();
        box->Add(m_Pictures[i], 0, wxALL | wxALIGN_CENTER_HORIZONTAL, FromDIP(5));
        box->Add(m_Choices[i], 0, wxALL | wxALIGN_CENTER_HORIZONTAL, FromDIP(5));
        box->AddStretchSpacer();
        grid->Add(box, 1, wxALL | wxEXPAND, FromDIP(3));
    }
    // The tiles keep 6 px between them and the window's 12 px border around them.
    top->Add(grid, 1, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, FromDIP(9));

    m_AddButton = FlatButton(this, wxTRANSLATE("Add Service"), "AddService");
    // The app id is a developer's setting few users touch: it waits behind "Advanced…",
    // its tip says what it holds.
    m_AppIdButton = FlatButton(this, wxTRANSLATE("Advanced…"), "ChangeAppId");
    m_AppIdButton->SetToolTip(wxGetTranslation("Change or remove the app id of the chosen cloud service"));
    m_CancelButton = FlatButton(this, "Cancel", "Cancel");
    m_AddButton->SetDefault();
    // The buttons bring 5 px of their own.
    top->AddSpacer(FromDIP(4));
    // The app id concerns the chosen service's set-up, not this choice: its button stands
    // apart at the row's start, the dialog's own two buttons at its end.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_AppIdButton, 0, wxALL, FromDIP(5));
    buttons->Add(EndButtons({m_CancelButton, m_AddButton}), 1, wxEXPAND, 0);
    top->Add(buttons, 0, wxBOTTOM | wxLEFT | wxRIGHT | wxEXPAND, FromDIP(7));

    SetSizer(top);
    SetMinClientSize(FromDIP(wxSize(300, 200)));
    Fit();
    CentreOnParent(wxBOTH);

    BindPictureClicks(true);
    m_AddButton->Bind(wxEVT_BUTTON, &SelectServiceLinkDialogBase::OnOk, this);
    m_AppIdButton->Bind(wxEVT_BUTTON, &SelectServiceLinkDialogBase::OnAppId, this);
    m_AppIdButton->Bind(wxEVT_UPDATE_UI, &SelectServiceLinkDialogBase::OnAppIdUpdateUI, this);
    m_CancelButton->Bind(wxEVT_BUTTON, &SelectServiceLinkDialogBase::OnCancel, this);
}

SelectServiceLinkDialogBase::~SelectServiceLinkDialogBase()
{
    BindPictureClicks(false);
    m_AddButton->Unbind(wxEVT_BUTTON, &SelectServiceLinkDialogBase::OnOk, this);
    m_AppIdButton->Unbind(wxEVT_BUTTON, &SelectServiceLinkDialogBase::OnAppId, this);
    m_AppIdButton->Unbind(wxEVT_UPDATE_UI, &SelectServiceLinkDialogBase::OnAppIdUpdateUI, this);
    m_CancelButton->Unbind(wxEVT_BUTTON, &SelectServiceLinkDialogBase::OnCancel, this);
}

SelectCloudStorageAccountsDialogBase::SelectCloudStorageAccountsDialogBase(wxWindow* parent, const wxString& title,
                                                                           const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "SelectCloudStorageAccountsDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    top->Add(panel, 1, wxALL | wxEXPAND, FromDIP(5));
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* middle = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(middle, 1, wxALL | wxEXPAND, FromDIP(5));
    middle->Add(inner, 1, wxEXPAND, 0);

    auto* heading = new wxStaticText(panel, wxID_ANY, wxGetTranslation("Select an account to use:"));
    heading->SetFont(UiFont(11));
    inner->Add(heading, 0, wxALL, FromDIP(5));
    m_AccountList = AccountList(panel, wxDV_SINGLE | wxDV_ROW_LINES);
    inner->Add(m_AccountList, 1, wxALL | wxEXPAND, FromDIP(5));

    // A verb where the list's column says "Select" as a noun in some languages.
    m_SelectButton = new DialogParts::BorderlessButton(panel, DialogParts::TC("account choice", "Select"), 0, "Select");
    m_SelectButton->SetMinSize(m_SelectButton->GetBestSize() + panel->FromDIP(wxSize(24, 8)));
    m_CancelButton = FlatButton(panel, "Cancel", "Cancel");
    m_SelectButton->SetDefault();
    // The buttons end where the list does: both keep the middle row's 5 px.
    outer->Add(EndButtons({m_CancelButton, m_SelectButton}), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(5));
    panel->SetSizer(outer);

    SetSizer(top);
    // Room for a few accounts: most users have one or two with a service.
    SetMinClientSize(FromDIP(wxSize(400, 300)));
    SetSize(FromDIP(size));
    Layout();
    CentreOnParent(wxBOTH);
    RegisterAndRestore(this);

    Bind(wxEVT_UPDATE_UI, &SelectCloudStorageAccountsDialogBase::OnUpdateUI, this);
    m_AccountList->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &SelectCloudStorageAccountsDialogBase::OnItemActivated, this);
    m_SelectButton->Bind(wxEVT_BUTTON, &SelectCloudStorageAccountsDialogBase::OnSelect, this);
    m_CancelButton->Bind(wxEVT_BUTTON, &SelectCloudStorageAccountsDialogBase::OnCancel, this);
}

SelectCloudStorageAccountsDialogBase::~SelectCloudStorageAccountsDialogBase()
{
    SaveAndUnregister(this);
    Unbind(wxEVT_UPDATE_UI, &SelectCloudStorageAccountsDialogBase::OnUpdateUI, this);
    m_AccountList->Unbind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &SelectCloudStorageAccountsDialogBase::OnItemActivated, this);
    m_SelectButton->Unbind(wxEVT_BUTTON, &SelectCloudStorageAccountsDialogBase::OnSelect, this);
    m_CancelButton->Unbind(wxEVT_BUTTON, &SelectCloudStorageAccountsDialogBase::OnCancel, this);
}

CloudAppDialogBase::CloudAppDialogBase(wxWindow* parent, const wxString& title, bool withSecret)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "CloudAppDialogBase")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_Explanation = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "Explanation");
    m_Explanation->SetFont(UiFont(10));
    top->Add(m_Explanation, 0, wxALL | wxEXPAND, FromDIP(10));

    auto* fields = new wxFlexGridSizer(2, FromDIP(5), FromDIP(10));
    fields->AddGrowableCol(1);
    auto addField = [&](const char* label, const char* name, long style) {
        fields->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(360, -1)), style,
                                     wxDefaultValidator, name);
        fields->Add(field, 1, wxEXPAND);
        return field;
    };
    m_AppId = addField("App id:", "AppId", 0);
    if (withSecret)
        m_AppSecret = addField("App secret:", "AppSecret", wxTE_PASSWORD);
    top->Add(fields, 0, wxLEFT | wxRIGHT | wxEXPAND, FromDIP(10));

    m_Problem = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "Problem");
    m_Problem->SetForegroundColour(*wxRED);
    top->Add(m_Problem, 0, wxALL | wxEXPAND, FromDIP(10));

    m_ContinueButton = FlatButton(this, "Continue", "Continue");
    m_RemoveButton = FlatButton(this, "Remove", "Remove");
    m_RemoveButton->Hide();
    m_CancelButton = FlatButton(this, "Cancel", "Cancel");
    m_ContinueButton->SetDefault();
    top->Add(EndButtons({m_RemoveButton, m_CancelButton, m_ContinueButton}), 0, wxALL | wxEXPAND, FromDIP(5));
    SetSizer(top);

    m_ContinueButton->Bind(wxEVT_BUTTON, &CloudAppDialogBase::OnContinue, this);
    m_RemoveButton->Bind(wxEVT_BUTTON, &CloudAppDialogBase::OnRemove, this);
    m_CancelButton->Bind(wxEVT_BUTTON, &CloudAppDialogBase::OnCancel, this);
}

CloudAppDialogBase::~CloudAppDialogBase()
{
    m_ContinueButton->Unbind(wxEVT_BUTTON, &CloudAppDialogBase::OnContinue, this);
    m_RemoveButton->Unbind(wxEVT_BUTTON, &CloudAppDialogBase::OnRemove, this);
    m_CancelButton->Unbind(wxEVT_BUTTON, &CloudAppDialogBase::OnCancel, this);
}

ConnectedServiceConnectorDialogBase::ConnectedServiceConnectorDialogBase(wxWindow* parent, const wxString& title,
                                                                         const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER,
               "dialog")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("ConnectedServiceConnectorDialogIcon"));
    SetSizer(new wxBoxSizer(wxVERTICAL));
    SetName("ConnectedServiceConnectorDialogBase");
    SetMinClientSize(FromDIP(wxSize(905, 555)));
    SetSize(ConvertDialogToPixels(wxSize(905, 555)));
    Fit();
    CentreOnParent(wxBOTH);
}
