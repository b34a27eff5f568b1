#pragma once

#include "core/reports/EmailAccountForm.h"
#include "core/settings/EmailAccount.h"
#include "interface/accounts/EmailAccountSettingsDialogBase.h"

// Edits one e-mail account: the caller's account is written only by Save, which also
// ends the dialog with wxID_OK; Save is usable only while the form can be saved
// (EmailAccountForm::CanSave). GUI thread, modal.
class EmailAccountSettingsDialog final : public EmailAccountSettingsDialogBase {
public:
    EmailAccountSettingsDialog(wxWindow* parent, EmailAccount* account);

protected:
    void OnIdle(wxIdleEvent& event) override;
    void OnProviderPreset(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;

private:
    EmailAccountForm Form() const;

    EmailAccount* m_Account;
};
