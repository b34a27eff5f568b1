#pragma once

#include <wx/string.h>

#include "core/settings/SettingsForm.h"
#include "interface/editors/SettingsDialogBase.h"

// The "Options" window. Shows the store's settings (SettingsForm); Save stores the pages
// in order (General, Interface and Logs, then the Security page, which may refuse and keep
// the window open, then Notifications) and ends with wxID_OK; Cancel ends with
// wxID_CANCEL and stores nothing more. The colour scheme, accent and language are stored
// the moment they are picked. GUI thread, modal.
class SettingsDialog final : public SettingsDialogBase {
public:
    explicit SettingsDialog(wxWindow* parent);

    // The last balloon or message the window showed (title and text), for tests.
    const wxString& LastPrompt() const { return m_LastPrompt; }

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnClearTempFolder(wxCommandEvent& event) override;
    void OnColorSchemeChanged(wxCommandEvent& event) override;
    void OnLanguageChanged(wxCommandEvent& event) override;
    void OnGeneratePassword(wxCommandEvent& event) override;
    void OnEmailSettings(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnReset(wxCommandEvent& event) override;

private:
    SettingsForm ReadControls() const;
    void ShowForm(const SettingsForm& form);
    void ApplyColorScheme();
    bool SaveSecurityPage(const SettingsForm& form);
    void SaveDesktopIntegration(const SettingsForm& form);
    void ShowTip(wxWindow* target, const wxString& title, const wxString& message);
    void ShowError(const wxString& message);

    wxString m_LastPrompt;
    bool m_IntegrationWasOn = false;  // as stored when the window opened
};
