#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

// One line of text in the program's look: the prompt, an edit field holding the current
// value (all selected, focused), OK and Cancel in the colour scheme. After OK the caller
// reads GetValue(); Cancel leaves the value as given. An empty text is accepted. The
// dialog's parent is always the application's top window. GUI thread.
class HarbTextEntryDialog : public wxDialog {
public:
    HarbTextEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption, const wxString& value);

    bool Create(const wxString& message, const wxString& caption, const wxString& value);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    const wxString& GetValue() const { return m_Value; }
    wxTextCtrl* GetTextCtrl() const { return m_Text; }

private:
    void OnOK(wxCommandEvent& event);

    wxString m_Value;
    wxTextCtrl* m_Text = nullptr;

    wxDECLARE_CLASS(HarbTextEntryDialog);
    wxDECLARE_EVENT_TABLE();
};
