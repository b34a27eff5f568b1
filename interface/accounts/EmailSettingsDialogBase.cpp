#include "interface/accounts/EmailSettingsDialogBase.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "interface/app/PersistentWindows.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

EmailSettingsDialogBase::EmailSettingsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                 const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "EmailSettingsDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("EmailSettingsDialogIcon"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_AccountList = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(200, 200)),
                                           wxDV_SINGLE | wxDV_ROW_LINES);
    m_AccountList->SetName("AccountList");
    m_AccountList->SetMinSize(FromDIP(wxSize(200, 200)));
    m_AccountList->SetFont(UiFont(11));
    m_AccountList->AppendToggleColumn(wxGetTranslation("Send email to"), wxDATAVIEW_CELL_ACTIVATABLE,
                                      FromDIP(120), wxALIGN_CENTER, wxDATAVIEW_COL_RESIZABLE);
    m_AccountList->AppendTextColumn(wxGetTranslation("Email account"), wxDATAVIEW_CELL_INERT, FromDIP(260),
                                    wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    row->Add(m_AccountList, 1, wxALL | wxEXPAND, FromDIP(5));

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_AddEmail = new DialogParts::BorderlessButton(this, wxGetTranslation("Add email"), 0, "AddEmail");
    m_EditEmail = new DialogParts::BorderlessButton(this, wxGetTranslation("Edit email"), 0, "EditEmail");
    m_DeleteEmail = new DialogParts::BorderlessButton(this, wxGetTranslation("Delete email"), 0, "DeleteEmail");
    for (wxButton* button : {m_AddEmail, m_EditEmail, m_DeleteEmail}) {
        // Borderless buttons measure their label tightly; leave it room to breathe.
        button->SetMinSize(button->GetBestSize() + FromDIP(wxSize(16, 6)));
        buttons->Add(button, 0, wxALL | wxEXPAND, FromDIP(5));
    }
    row->Add(buttons, 0, wxEXPAND, 0);
    top->Add(row, 1, wxEXPAND, 0);

    auto* standard = new wxStdDialogButtonSizer();
    m_Save = new DialogParts::BorderlessButton(this, wxEmptyString, 0, "Save", wxID_SAVE);
    standard->AddButton(m_Save);
    m_Save->SetDefault();
    standard->Realize();
    top->Add(standard, 0, wxALL | wxEXPAND, FromDIP(5));

    SetSizerAndFit(top);
    // The list may shrink to 200 x 200, but opens wide enough for an address.
    SetSize(GetSize() + FromDIP(wxSize(200, 40)));
    Centre(wxBOTH);
    RegisterAndRestore(this);

    Bind(wxEVT_UPDATE_UI, &EmailSettingsDialogBase::OnUpdateUI, this);
    m_AccountList->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &EmailSettingsDialogBase::OnEditEmail, this);
    m_AddEmail->Bind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnAddEmail, this);
    m_EditEmail->Bind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnEditEmail, this);
    m_DeleteEmail->Bind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnDeleteEmail, this);
    m_Save->Bind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnSave, this);
}

EmailSettingsDialogBase::~EmailSettingsDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    Unbind(wxEVT_UPDATE_UI, &EmailSettingsDialogBase::OnUpdateUI, this);
    m_AccountList->Unbind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &EmailSettingsDialogBase::OnEditEmail, this);
    m_AddEmail->Unbind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnAddEmail, this);
    m_EditEmail->Unbind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnEditEmail, this);
    m_DeleteEmail->Unbind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnDeleteEmail, this);
    m_Save->Unbind(wxEVT_BUTTON, &EmailSettingsDialogBase::OnSave, this);
}
