#include "interface/common/HarbTextEntryDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

wxIMPLEMENT_CLASS(HarbTextEntryDialog, wxDialog);

wxBEGIN_EVENT_TABLE(HarbTextEntryDialog, wxDialog)
    EVT_BUTTON(wxID_OK, HarbTextEntryDialog::OnOK)
wxEND_EVENT_TABLE()

HarbTextEntryDialog::HarbTextEntryDialog(wxWindow*, const wxString& message, const wxString& caption,
                                         const wxString& value)
{
    Create(message, caption, value);
}

bool HarbTextEntryDialog::Create(const wxString& message, const wxString& caption, const wxString& value)
{
    wxBusyCursor busy;
    if (!wxDialog::Create(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, caption, wxDefaultPosition,
                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"))
        return false;
    m_Value = value;
    const wxFont font = UiFont(11);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int border = wxSizerFlags::GetDefaultBorder();

    auto* prompt = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    prompt->SetFont(font);
    sizer->Add(prompt, 0, wxALL, 2 * border);

    m_Text = new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxSize(300, -1), 0, wxDefaultValidator, "text");
    m_Text->SetFont(font);
    sizer->Add(m_Text, 0, wxEXPAND | wxLEFT | wxRIGHT, 3 * border);

    // The standard OK and Cancel a gap below the field, borderless from the start: the
    // toolkit keeps the frame of a button made with one.
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new DialogParts::BorderlessButton(this, wxGetStockLabel(wxID_OK), 0, wxButtonNameStr, wxID_OK);
    buttons->AddButton(ok);
    buttons->AddButton(
        new DialogParts::BorderlessButton(this, wxGetStockLabel(wxID_CANCEL), 0, wxButtonNameStr, wxID_CANCEL));
    buttons->Realize();
    ok->SetDefault();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 2 * border);
    sizer->InsertSpacer(sizer->GetItemCount() - 1, border);
    SetSizerAndFit(sizer);
    CentreOnParent();

    m_Text->SelectAll();
    m_Text->SetFocus();

    ApplySchemeBackground(this);
    for (const int id : {wxID_OK, wxID_CANCEL})
        if (auto* button = dynamic_cast<wxButton*>(FindWindow(id)))
            ApplyAccentBackground(button);
    Refresh();
    return true;
}

bool HarbTextEntryDialog::TransferDataToWindow()
{
    m_Text->ChangeValue(m_Value);
    return wxDialog::TransferDataToWindow();
}

bool HarbTextEntryDialog::TransferDataFromWindow()
{
    m_Value = m_Text->GetValue();
    return wxDialog::TransferDataFromWindow();
}

void HarbTextEntryDialog::OnOK(wxCommandEvent&)
{
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}
