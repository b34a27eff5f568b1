#pragma once

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxRadioButton;
class wxScrolledWindow;
class wxStaticText;
class wxTextCtrl;

// The backup-action editor's controls: heading, the five kinds, the job to rush, the
// command, Save and Cancel.
class BackupActionDialogBase : public wxDialog {
public:
    BackupActionDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style);
    ~BackupActionDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxScrolledWindow* m_pPanel = nullptr;
    wxStaticText* m_pHeading = nullptr;
    wxStaticText* m_pDescription = nullptr;
    wxRadioButton* m_pShutdownRadio = nullptr;
    wxRadioButton* m_pLogoffRadio = nullptr;
    wxRadioButton* m_pSuspendRadio = nullptr;
    wxRadioButton* m_pRushRadio = nullptr;
    wxRadioButton* m_pCommandRadio = nullptr;
    wxChoice* m_pJobChoice = nullptr;
    wxTextCtrl* m_pCommandText = nullptr;
    wxStaticText* m_pRushPrompt = nullptr;     // "Select a job to rush:", beside the job choice
    wxStaticText* m_pCommandPrompt = nullptr;  // "Execute this command:", beside the command
    wxButton* m_pSaveButton = nullptr;
    wxButton* m_pCancelButton = nullptr;
};
