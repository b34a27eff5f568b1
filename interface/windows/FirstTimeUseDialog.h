#pragma once

#include "core/settings/FirstRunChoices.h"
#include "interface/windows/FirstTimeUseDialogBase.h"
#include "interface/windows/NewsletterSignupDialog.h"

// The dialog a new user goes through once before the main window opens. Finish stores
// the choices, writes or removes the autostart entry and registers or removes the file
// manager module; a colour choice is stored at once. GUI thread.
class FirstTimeUseDialog : public FirstTimeUseDialogBase {
public:
    explicit FirstTimeUseDialog(wxWindow* parent);
    ~FirstTimeUseDialog() override;
    bool IsSigningUp() const { return m_SigningUp; }

    void ApplyColorScheme();
    FirstRunChoices ReadChoices() const;

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnSubscribe(wxCommandEvent& event) override;
    void OnColorSchemeChanged(wxCommandEvent& event) override;
    void OnBack(wxCommandEvent& event) override;
    void OnNext(wxCommandEvent& event) override;

private:
    void Finish();

    bool m_SigningUp = false;
    std::shared_ptr<NewsletterReply> m_Reply = std::make_shared<NewsletterReply>();
};
