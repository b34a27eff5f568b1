#include "interface/accounts/EmailSettingsDialog.h"

#include <wx/button.h>

#include "interface/accounts/EmailAccountSettingsDialog.h"
#include "interface/art/SchemeColours.h"

EmailSettingsDialog::EmailSettingsDialog(wxWindow* parent)
    : EmailSettingsDialogBase(parent), m_Accounts(EmailAccountList::Load())
{
    for (const EmailAccount& account : m_Accounts.Accounts())
        AppendRow(account);
    ApplySchemeBackground(this);
    for (wxButton* button : {m_AddEmail, m_EditEmail, m_DeleteEmail, m_Save})
        ApplyAccentBackground(button);
    Refresh();
}

void EmailSettingsDialog::AppendRow(const EmailAccount& account)
{
    wxVector<wxVariant> values;
    values.push_back(wxVariant(account.Active));
    values.push_back(wxVariant(account.Email));
    m_AccountList->AppendItem(values);
}

bool EmailSettingsDialog::RowTicked(unsigned row) const
{
    return m_AccountList->GetToggleValue(row, kTickColumn);
}

int EmailSettingsDialog::SelectedRow() const
{
    return m_AccountList->GetSelectedRow();
}

void EmailSettingsDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    const bool selected = SelectedRow() != wxNOT_FOUND;
    m_EditEmail->Enable(selected);
    m_DeleteEmail->Enable(selected);
    event.Skip();
}

void EmailSettingsDialog::OnAddEmail(wxCommandEvent&)
{
    EmailAccount account;
    EmailAccountSettingsDialog dialog(this, &account);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_Accounts.Add(account);
    AppendRow(m_Accounts.Accounts().back());
}

// Rows are accounts by position, so the row's own account is edited even when another
// row shows the same address; the tick the row shows now goes with it.
void EmailSettingsDialog::OnEditEmail(wxCommandEvent&)
{
    const int row = SelectedRow();
    if (row == wxNOT_FOUND)
        return;
    const auto index = static_cast<std::size_t>(row);
    m_Accounts.SetActive(index, RowTicked(static_cast<unsigned>(row)));
    EmailAccount copy = m_Accounts.Accounts()[index];
    EmailAccountSettingsDialog dialog(this, &copy);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_Accounts.Edit(index, copy);
    m_AccountList->DeleteItem(static_cast<unsigned>(row));
    AppendRow(m_Accounts.Accounts().back());
}

void EmailSettingsDialog::OnDeleteEmail(wxCommandEvent&)
{
    const int row = SelectedRow();
    if (row == wxNOT_FOUND)
        return;
    m_Accounts.Remove(static_cast<std::size_t>(row));
    m_AccountList->DeleteItem(static_cast<unsigned>(row));
}

void EmailSettingsDialog::OnSave(wxCommandEvent&)
{
    for (unsigned row = 0; row < static_cast<unsigned>(m_AccountList->GetItemCount()); ++row)
        m_Accounts.SetActive(row, RowTicked(row));
    m_Accounts.Save();
    EndModal(wxID_OK);
}
