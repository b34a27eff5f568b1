#include "interface/windows/UpdatesDialogBase.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/app/UpdateDownload.h"
#include "core/common/DebugLog.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

wxButton* FlatButton(wxWindow* parent, const wxString& label, const char* name)
{
    auto* button = new DialogParts::BorderlessButton(parent, label, 0, name);
    return button;
}

}  // namespace

UpdatesDialogBase::UpdatesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "UpdatesDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("UpdatesDialogIcon"));
    const int border = FromDIP(5);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* pictureColumn = new wxBoxSizer(wxVERTICAL);
    pictureColumn->Add(new wxStaticBitmap(this, wxID_ANY, LoadAppFrameBitmap("AppIcon64x64")), 0, wxALL, border);
    pictureColumn->AddStretchSpacer();
    top->Add(pictureColumn, 0, wxEXPAND, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_Headline = new wxStaticText(this, wxID_ANY, wxGetTranslation("A new version of Harbell ( %d.%d.%d ) is available."),
                                  wxDefaultPosition, wxDefaultSize, 0, "Headline");
    m_Headline->SetFont(UiFont(11));
    column->Add(m_Headline, 0, wxALL, border);
    auto* notesLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("Release notes:"));
    notesLabel->SetFont(UiFont(11));
    column->Add(notesLabel, 0, wxALL, border);
    m_Notes = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "ReleaseNotes");
    m_Notes->SetFont(UiFont(11));
    column->Add(m_Notes, 1, wxEXPAND | wxALL, border);
    m_Question = new wxStaticText(this, wxID_ANY, wxGetTranslation("Would you like to download it now?"));
    m_Question->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    column->Add(m_Question, 0, wxALL, border);
    m_Status = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "Status");
    m_Status->SetFont(UiFont(11));
    m_Status->SetForegroundColour(wxColour(176, 0, 0));
    column->Add(m_Status, 0, wxALL, border);
    m_Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                          wxDefaultValidator, "Gauge");
    m_Gauge->SetValue(10);
    column->Add(m_Gauge, 0, wxEXPAND | wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_Download = FlatButton(this, wxGetTranslation("Download Harbell"), "Download");
    m_Install = FlatButton(this, wxGetTranslation("Don't download"), "Install");
    m_Download->SetDefault();
    // At the row's end, the one that declines before the affirmative one, as the desktop
    // orders them.
    buttons->Add(m_Install, 0, wxALL, border);
    buttons->Add(m_Download, 0, wxALL, border);
    column->Add(buttons, 0, wxEXPAND, 0);
    top->Add(column, 1, wxEXPAND, 0);

    SetSizer(DialogParts::WithWindowBorder(this, top));
    SetMinClientSize(wxSize(300, 300));
    Fit();
    Centre(wxBOTH);
    RegisterAndRestore(this);

    m_Download->Bind(wxEVT_BUTTON, &UpdatesDialogBase::OnDownload, this);
    m_Install->Bind(wxEVT_BUTTON, &UpdatesDialogBase::OnInstall, this);
}

UpdatesDialogBase::~UpdatesDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    m_Download->Unbind(wxEVT_BUTTON, &UpdatesDialogBase::OnDownload, this);
    m_Install->Unbind(wxEVT_BUTTON, &UpdatesDialogBase::OnInstall, this);
}
