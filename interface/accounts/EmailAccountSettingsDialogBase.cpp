#include "interface/accounts/EmailAccountSettingsDialogBase.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/reports/EmailAccountForm.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

wxStaticText* Label(wxWindow* parent, const char* text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, wxGetTranslation(text));
    label->SetFont(UiFont(11));
    return label;
}

wxTextCtrl* Field(wxWindow* parent, const char* name, long style = 0)
{
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style,
                                 wxDefaultValidator, name);
    field->SetFont(UiFont(11));
    return field;
}

}  // namespace

EmailAccountSettingsDialogBase::EmailAccountSettingsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "EmailAccountSettingsDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("EmailAccountSettingsDialogIcon"));
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* presetsBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxEmptyString);
    presetsBox->Add(Label(presetsBox->GetStaticBox(), "Presets:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    presetsBox->AddStretchSpacer();
    wxArrayString names;
    for (const EmailProviderPreset& preset : EmailProviderPresets())
        names.Add(preset.name);  // provider names are shown as they are
    m_Presets = new wxChoice(presetsBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, names, 0,
                             wxDefaultValidator, "Presets");
    m_Presets->SetFont(UiFont(11));
    presetsBox->Add(m_Presets, 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    top->Add(presetsBox, 0, wxALL | wxEXPAND, border);

    top->Add(Label(this, "Email Provider Settings"), 0, wxLEFT | wxRIGHT | wxTOP, border);
    top->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, border);
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(0);
    grid->Add(Label(this, "SMTP Server:"), 0, wxLEFT | wxRIGHT, border);
    grid->Add(Label(this, "Port:"), 0, wxLEFT | wxRIGHT, border);
    m_Server = Field(this, "SmtpServer");
    m_Port = Field(this, "SmtpPort", wxTE_CENTRE);
    m_Port->SetMaxLength(5);
    m_Port->SetInitialSize(FromDIP(wxSize(80, -1)));
    grid->Add(m_Server, 1, wxALL | wxEXPAND, border);
    grid->Add(m_Port, 0, wxALL, border);
    top->Add(grid, 0, wxEXPAND, 0);

    top->Add(Label(this, "Authentication Settings"), 0, wxLEFT | wxRIGHT | wxTOP, border);
    top->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, border);
    top->Add(Label(this, "Email Address"), 0, wxLEFT | wxRIGHT, border);
    m_Email = Field(this, "EmailAddress");
    top->Add(m_Email, 0, wxALL | wxEXPAND, border);
    top->Add(Label(this, "Password"), 0, wxLEFT | wxRIGHT, border);
    m_Password = Field(this, "Password", wxTE_PASSWORD);
    top->Add(m_Password, 0, wxALL | wxEXPAND, border);

    m_Save = new DialogParts::BorderlessButton(this, wxGetTranslation("Save"), 0, "Save");
    m_Save->SetDefault();
    top->Add(m_Save, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, border);

    SetSizerAndFit(top);
    // Opens wide enough for a server name; the server box takes the extra width.
    SetSize(GetSize() + FromDIP(wxSize(160, 0)));
    Centre(wxBOTH);
    RegisterAndRestore(this);

    Bind(wxEVT_IDLE, &EmailAccountSettingsDialogBase::OnIdle, this);
    m_Presets->Bind(wxEVT_CHOICE, &EmailAccountSettingsDialogBase::OnProviderPreset, this);
    m_Save->Bind(wxEVT_BUTTON, &EmailAccountSettingsDialogBase::OnSave, this);
}

EmailAccountSettingsDialogBase::~EmailAccountSettingsDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    Unbind(wxEVT_IDLE, &EmailAccountSettingsDialogBase::OnIdle, this);
    m_Presets->Unbind(wxEVT_CHOICE, &EmailAccountSettingsDialogBase::OnProviderPreset, this);
    m_Save->Unbind(wxEVT_BUTTON, &EmailAccountSettingsDialogBase::OnSave, this);
}
