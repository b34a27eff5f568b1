#pragma once

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxTextCtrl;

// The generated layout of the "Email Account Settings" dialog: provider presets, the SMTP
// server and port, the address and password, and the Save button. Each handler lets the
// event go on; EmailAccountSettingsDialog overrides them. GUI thread.
class EmailAccountSettingsDialogBase : public wxDialog {
public:
    explicit EmailAccountSettingsDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY,
                                            const wxString& title = wxGetTranslation("Email Account Settings"),
                                            const wxPoint& pos = wxDefaultPosition,
                                            const wxSize& size = wxDefaultSize,
                                            long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~EmailAccountSettingsDialogBase() override;

protected:
    virtual void OnIdle(wxIdleEvent& event) { event.Skip(); }
    virtual void OnProviderPreset(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }

    wxChoice* m_Presets = nullptr;
    wxTextCtrl* m_Server = nullptr;
    wxTextCtrl* m_Port = nullptr;
    wxTextCtrl* m_Email = nullptr;
    wxTextCtrl* m_Password = nullptr;
    wxButton* m_Save = nullptr;
};
