#pragma once

#include "core/reports/EmailAccountForm.h"
#include "interface/accounts/EmailSettingsDialogBase.h"

// The list of e-mail accounts that receive result mail. Works on its own copy of the
// store's accounts (one row per account, in file order); Add, Edit and Delete change
// the copy, and only Save writes the whole list and ends the dialog with wxID_OK.
// GUI thread, modal.
class EmailSettingsDialog final : public EmailSettingsDialogBase {
public:
    explicit EmailSettingsDialog(wxWindow* parent);

    const EmailAccountList& Accounts() const { return m_Accounts; }

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnEditEmail(wxCommandEvent& event) override;
    void OnAddEmail(wxCommandEvent& event) override;
    void OnDeleteEmail(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;

private:
    int SelectedRow() const;  // wxNOT_FOUND without a selection
    void AppendRow(const EmailAccount& account);
    bool RowTicked(unsigned row) const;

    EmailAccountList m_Accounts;
};
