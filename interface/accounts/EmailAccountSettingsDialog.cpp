#include "interface/accounts/EmailAccountSettingsDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "interface/art/SchemeColours.h"

EmailAccountSettingsDialog::EmailAccountSettingsDialog(wxWindow* parent, EmailAccount* account)
    : EmailAccountSettingsDialogBase(parent), m_Account(account)
{
    const EmailAccountForm form = EmailAccountForm::From(*m_Account);
    m_Server->ChangeValue(form.server);
    m_Port->ChangeValue(form.port);
    m_Email->ChangeValue(form.email);
    m_Password->ChangeValue(form.password);
    ApplySchemeBackground(this);
    ApplySchemeBackground(m_Presets);
    ApplyAccentBackground(m_Save);
    Refresh();
}

EmailAccountForm EmailAccountSettingsDialog::Form() const
{
    return EmailAccountForm{m_Server->GetValue(), m_Port->GetValue(), m_Email->GetValue(), m_Password->GetValue()};
}

void EmailAccountSettingsDialog::OnIdle(wxIdleEvent& event)
{
    m_Save->Enable(Form().CanSave());
    event.Skip();
}

void EmailAccountSettingsDialog::OnProviderPreset(wxCommandEvent& event)
{
    EmailAccountForm form = Form();
    form.ApplyPreset(event.GetSelection());
    m_Server->ChangeValue(form.server);
    m_Port->ChangeValue(form.port);
}

void EmailAccountSettingsDialog::OnSave(wxCommandEvent&)
{
    const EmailAccountForm form = Form();
    if (!form.CanSave())
        return;
    form.SaveInto(*m_Account);
    EndModal(wxID_OK);
}
