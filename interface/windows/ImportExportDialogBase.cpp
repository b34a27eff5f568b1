#include "interface/windows/ImportExportDialogBase.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "interface/app/PersistentWindows.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

ImportExportDialogBase::ImportExportDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "ImportExportDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("ImportExportDialogIcon"));
    const int border = FromDIP(5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_Header = new wxStaticText(this, wxID_ANY, wxGetTranslation("Select which jobs to import:"), wxDefaultPosition,
                                wxDefaultSize, 0, "Header");
    m_Header->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    top->Add(m_Header, 0, wxALL, border);
    m_Jobs = new wxDataViewListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(360, 240)), wxDV_ROW_LINES,
                                    wxDefaultValidator);
    m_Jobs->SetName("Jobs");
    m_Jobs->SetFont(UiFont(11));
    m_Jobs->AppendToggleColumn(wxGetTranslation("Select"), wxDATAVIEW_CELL_ACTIVATABLE, wxCOL_WIDTH_DEFAULT,
                               wxALIGN_CENTER, wxDATAVIEW_COL_RESIZABLE);
    m_Jobs->AppendTextColumn(wxGetTranslation("Job title"), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_DEFAULT, wxALIGN_LEFT,
                             wxDATAVIEW_COL_RESIZABLE);
    top->Add(m_Jobs, 1, wxEXPAND | wxALL, border);
    // At the row's end, Cancel before the affirmative button, as the desktop orders them.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_Cancel = DialogParts::Button(this, "Cancel");
    m_Cancel->SetName("Cancel");
    buttons->Add(m_Cancel, 0, wxALL, border);
    m_Ok = DialogParts::Button(this, "Ok");
    m_Ok->SetName("Action");
    m_Ok->SetDefault();
    buttons->Add(m_Ok, 0, wxALL, border);
    top->Add(buttons, 0, wxEXPAND, 0);

    SetSizer(DialogParts::WithWindowBorder(this, top));
    Fit();
    Centre(wxBOTH);
    RegisterAndRestore(this);

    Bind(wxEVT_UPDATE_UI, &ImportExportDialogBase::OnUpdateUI, this);
    m_Ok->Bind(wxEVT_BUTTON, &ImportExportDialogBase::OnOk, this);
    m_Cancel->Bind(wxEVT_BUTTON, &ImportExportDialogBase::OnCancel, this);
}

ImportExportDialogBase::~ImportExportDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    Unbind(wxEVT_UPDATE_UI, &ImportExportDialogBase::OnUpdateUI, this);
    m_Ok->Unbind(wxEVT_BUTTON, &ImportExportDialogBase::OnOk, this);
    m_Cancel->Unbind(wxEVT_BUTTON, &ImportExportDialogBase::OnCancel, this);
}
