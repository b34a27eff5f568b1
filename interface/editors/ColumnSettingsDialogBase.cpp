#include "interface/editors/ColumnSettingsDialogBase.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/JobListColumns.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

DialogParts::BorderlessButton* FlatButton(wxWindow* parent, const wxString& label, const char* name, long style = 0)
{
    auto* button = new DialogParts::BorderlessButton(parent, label, style, name);
    return button;
}

}  // namespace

ColumnSettingsDialogBase::ColumnSettingsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "ColumnSettingsDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("ColumnSettingsDialogIcon"));

    // The list, its buttons and the window's own buttons straight on the window: a frame of
    // their own inside the window's would be a second border around everything.
    auto* top = new wxBoxSizer(wxVERTICAL);
    wxWindow* inside = this;
    auto* prompt = new wxStaticText(inside, wxID_ANY, wxGetTranslation("Select which columns to hide/show:"),
                                    wxDefaultPosition, wxDefaultSize, 0, "Prompt");
    prompt->SetFont(UiFont(11));
    auto* content = top;
    content->Add(prompt, 0, wxALL, FromDIP(5));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString labels;
    for (const JobListColumn& column : kJobListColumns)
        labels.Add(wxGetTranslation(column.Label));
    m_Columns = new wxCheckListBox(inside, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels, wxLB_SINGLE,
                                   wxDefaultValidator, "Columns");
    m_Columns->SetFont(UiFont(11));
    row->Add(m_Columns, 1, wxEXPAND | wxALL, FromDIP(5));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const int width = ConvertDialogToPixels(wxSize(50, -1)).x;
    m_Show = FlatButton(inside, wxGetTranslation("Show"), "Show", wxBU_EXACTFIT);
    m_Hide = FlatButton(inside, wxGetTranslation("Hide"), "Hide", wxBU_EXACTFIT);
    m_Reset = FlatButton(inside, wxGetTranslation("Reset"), "Reset", wxBU_EXACTFIT);
    for (wxButton* button : {m_Show, m_Hide, m_Reset}) {
        // Wider where a translation needs it, the three alike: no label is cut.
        static_cast<DialogParts::BorderlessButton*>(button)->SetLeastWidth(width);
    }
    // One column from the list's top: Show and Hide act on the chosen row; Reset, on the
    // whole list, stands apart at the list's foot.
    buttons->Add(m_Show, 0, wxALL | wxEXPAND, FromDIP(5));
    buttons->Add(m_Hide, 0, wxALL | wxEXPAND, FromDIP(5));
    buttons->AddStretchSpacer();
    buttons->AddSpacer(FromDIP(16));
    buttons->Add(m_Reset, 0, wxALL | wxEXPAND, FromDIP(5));
    row->Add(buttons, 0, wxEXPAND, 0);
    // The list row alone takes the spare height.
    content->Add(row, 1, wxEXPAND, 0);

    auto* okRow = new wxBoxSizer(wxHORIZONTAL);
    okRow->AddStretchSpacer();
    m_Ok = FlatButton(inside, wxGetTranslation("OK"), "OK");
    m_Cancel = FlatButton(inside, wxGetTranslation("Cancel"), "Cancel");
    okRow->Add(m_Cancel, 0, wxALL, FromDIP(5));
    okRow->Add(m_Ok, 0, wxALL, FromDIP(5));
    content->Add(okRow, 0, wxEXPAND | wxTOP, FromDIP(7));
    m_Ok->SetDefault();

    SetSizerAndFit(DialogParts::WithWindowBorder(this, top));
    Centre(wxBOTH);
    RegisterAndRestore(this);

    Bind(wxEVT_UPDATE_UI, &ColumnSettingsDialogBase::OnUpdateUI, this);
    m_Show->Bind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnShowColumn, this);
    m_Hide->Bind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnHideColumn, this);
    m_Reset->Bind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnResetColumns, this);
    m_Ok->Bind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnSave, this);
    m_Cancel->Bind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnCancel, this);
}

ColumnSettingsDialogBase::~ColumnSettingsDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    Unbind(wxEVT_UPDATE_UI, &ColumnSettingsDialogBase::OnUpdateUI, this);
    m_Show->Unbind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnShowColumn, this);
    m_Hide->Unbind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnHideColumn, this);
    m_Reset->Unbind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnResetColumns, this);
    m_Ok->Unbind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnSave, this);
    m_Cancel->Unbind(wxEVT_BUTTON, &ColumnSettingsDialogBase::OnCancel, this);
}
