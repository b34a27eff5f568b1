#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "core/settings/EmailAccount.h"

// A mail provider the account form can fill in: its name in the preset list, its SMTP
// submission server and port.
struct EmailProviderPreset {
    const char* name;
    const char* server;
    const char* port;
};
const std::vector<EmailProviderPreset>& EmailProviderPresets();  // "Gmail", "Yahoo Mail"

// The e-mail account form as the user fills it in: the four boxes' texts and whether
// Save may be used. No window: the account dialog keeps one and mirrors it.
struct EmailAccountForm {
    wxString server;
    wxString port;
    wxString email;
    wxString password;

    // The boxes filled from a stored account; a new account's port reads "0".
    static EmailAccountForm From(const EmailAccount& account);

    // The port when the whole text is a number from 1 to 65535, else 0.
    std::int32_t PortNumber() const;
    // All four boxes filled and a usable port: an account that cannot name a server port
    // would fail every result mail.
    bool CanSave() const;
    // Puts the preset's server and port into the boxes; the address and password stay.
    // An index outside the list changes nothing.
    void ApplyPreset(int index);
    // The texts as typed into `account` (its Active flag is left alone).
    void SaveInto(EmailAccount& account) const;
};

// The account list of the e-mail settings dialog: a copy of the store's accounts edited
// row by row (a row is an index, so two accounts with one address stay two accounts),
// written back only by Save.
class EmailAccountList {
public:
    explicit EmailAccountList(std::vector<EmailAccount> accounts) : m_accounts(std::move(accounts)) {}
    static EmailAccountList Load();  // LoadEmailAccounts

    const std::vector<EmailAccount>& Accounts() const { return m_accounts; }
    std::size_t Count() const { return m_accounts.size(); }

    // Appended at the end, not ticked.
    void Add(EmailAccount account);
    // The edited account replaces the row's and moves to the end; it keeps the row's tick.
    // False for a row that does not exist.
    bool Edit(std::size_t row, EmailAccount edited);
    bool Remove(std::size_t row);
    bool SetActive(std::size_t row, bool active);
    // Writes the whole list; passwords are stored protected. False when the file was not written.
    bool Save() const;

private:
    std::vector<EmailAccount> m_accounts;
};
