#pragma once

#include <wx/dialog.h>

class wxButton;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

// The FTP account dialog's controls and handler slots, in the generated style: built
// here, never edited by hand; FTPServerInfoDialog overrides the slots. Controls carry
// window names ("host", "port", "logonType", "user", "password", "folder", "testLogin",
// "testUpload", "save", "cancel") for tests. Each slot's
// default skips the event.
class FTPServerInfoDialogBase : public wxDialog {
public:
    explicit FTPServerInfoDialogBase(wxWindow* parent, const wxString& title);

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnLogonTypeChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTestLogin(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTestUpload(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxTextCtrl* m_HostText = nullptr;
    wxTextCtrl* m_PortText = nullptr;
    wxComboBox* m_LogonTypeCombo = nullptr;
    wxTextCtrl* m_UserText = nullptr;
    wxTextCtrl* m_PasswordText = nullptr;
    wxStaticText* m_UnencryptedLabel = nullptr;
    wxButton* m_TestLoginButton = nullptr;
    wxTextCtrl* m_FolderText = nullptr;
    wxButton* m_TestUploadButton = nullptr;
    wxButton* m_SaveButton = nullptr;
    wxButton* m_CancelButton = nullptr;
};
