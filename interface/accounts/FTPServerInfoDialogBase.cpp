#include "interface/accounts/FTPServerInfoDialogBase.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

FTPServerInfoDialogBase::FTPServerInfoDialogBase(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "FTPServerInfoDialogBase")
{
    const wxFont font = UiFont(11);
    auto label = [&](wxWindow* owner, const wxString& text) {
        auto* control = new wxStaticText(owner, wxID_ANY, text);
        control->SetFont(font);
        return control;
    };
    auto text = [&](wxWindow* owner, const char* name, long style = 0) {
        auto* control = new wxTextCtrl(owner, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style,
                                       wxDefaultValidator, name);
        control->SetFont(font);
        return control;
    };

    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxEmptyString);
    wxWindow* box = group->GetStaticBox();

    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    grid->AddGrowableCol(1);
    grid->Add(label(box, _("Host:")), 0, wxALIGN_CENTER_VERTICAL);
    auto* hostRow = new wxBoxSizer(wxHORIZONTAL);
    m_HostText = text(box, "host");
    hostRow->Add(m_HostText, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    hostRow->Add(label(box, _("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_PortText = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxSize(box->ConvertDialogToPixels(wxSize(50, -1)).GetWidth(), -1), wxTE_CENTER,
                                wxDefaultValidator, "port");
    m_PortText->SetFont(font);
    hostRow->Add(m_PortText, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(hostRow, 1, wxEXPAND);

    grid->Add(label(box, _("Logon type:")), 0, wxALIGN_CENTER_VERTICAL);
    const wxString types[] = {_("Anonymous"), _("Normal")};
    m_LogonTypeCombo = new wxComboBox(box, wxID_ANY, _("Normal"), wxDefaultPosition, wxDefaultSize, 2, types,
                                      wxCB_READONLY, wxDefaultValidator, "logonType");
    m_LogonTypeCombo->SetFont(font);
    m_LogonTypeCombo->SetSelection(1);
    grid->Add(m_LogonTypeCombo, 1, wxEXPAND);

    grid->Add(label(box, _("User:")), 0, wxALIGN_CENTER_VERTICAL);
    m_UserText = text(box, "user");
    grid->Add(m_UserText, 1, wxEXPAND);
    grid->Add(label(box, _("Password:")), 0, wxALIGN_CENTER_VERTICAL);
    m_PasswordText = text(box, "password", wxTE_PASSWORD);
    grid->Add(m_PasswordText, 1, wxEXPAND);
    grid->AddSpacer(0);
    m_UnencryptedLabel = new wxStaticText(box, wxID_ANY, _("FTP has no encryption: the password travels unencrypted."));
    grid->Add(m_UnencryptedLabel, 1, wxEXPAND);
    group->Add(grid, 0, wxEXPAND | wxALL, 5);

    auto button = [](wxWindow* owner, const wxString& text, const char* name) {
        return new DialogParts::BorderlessButton(owner, text, 0, name);
    };
    // A row of the group with one button at its right end.
    auto buttonRow = [&](const wxString& text, const char* name) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddStretchSpacer();
        wxButton* control = button(box, text, name);
        row->Add(control);
        group->Add(row, 0, wxEXPAND | wxALL, 5);
        return control;
    };

    m_TestLoginButton = buttonRow(_("Test Login"), "testLogin");

    group->Add(label(box, _("Save backups to this folder (folder must exist):")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    m_FolderText = text(box, "folder");
    m_FolderText->SetHint(_("Remote folder on server  i.e. /home/Backups/"));
    group->Add(m_FolderText, 0, wxEXPAND | wxALL, 5);

    m_TestUploadButton = buttonRow(_("Test Upload"), "testUpload");
    outer->Add(group, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_SaveButton = button(this, _("Save"), "save");
    m_CancelButton = button(this, _("Cancel"), "cancel");
    // At the row's end, Cancel before Save, as the desktop orders them; Save is the default.
    m_SaveButton->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(m_CancelButton, 0, wxRIGHT, 5);
    buttons->Add(m_SaveButton);
    outer->Add(buttons, 0, wxEXPAND | wxALL, 5);

    SetSizerAndFit(outer);
    CentreOnParent();

    Bind(wxEVT_UPDATE_UI, &FTPServerInfoDialogBase::OnUpdateUI, this);
    m_LogonTypeCombo->Bind(wxEVT_COMBOBOX, &FTPServerInfoDialogBase::OnLogonTypeChanged, this);
    m_TestLoginButton->Bind(wxEVT_BUTTON, &FTPServerInfoDialogBase::OnTestLogin, this);
    m_TestUploadButton->Bind(wxEVT_BUTTON, &FTPServerInfoDialogBase::OnTestUpload, this);
    m_SaveButton->Bind(wxEVT_BUTTON, &FTPServerInfoDialogBase::OnSave, this);
    m_CancelButton->Bind(wxEVT_BUTTON, &FTPServerInfoDialogBase::OnCancel, this);
}
