#include "core/reports/EmailAccountForm.h"

#include "core/common/Formatting.h"
#include "core/settings/AccountFiles.h"

const std::vector<EmailProviderPreset>& EmailProviderPresets()
{
    static const std::vector<EmailProviderPreset> presets = {
        {"Gmail", "smtp.gmail.com", "587"},
        {"Yahoo Mail", "smtp.mail.yahoo.com", "587"},
    };
    return presets;
}

EmailAccountForm EmailAccountForm::From(const EmailAccount& account)
{
    EmailAccountForm form;
    form.server = account.Server;
    form.port = NumberToString(account.Port < 0 ? 0 : static_cast<std::uint64_t>(account.Port));
    form.email = account.Email;
    form.password = account.Password;
    return form;
}

std::int32_t EmailAccountForm::PortNumber() const
{
    if (port.empty() || port.length() > 5)
        return 0;
    std::int32_t value = 0;
    for (const wxUniChar c : port) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<std::int32_t>(c - '0');
    }
    return value <= 65535 ? value : 0;
}

bool EmailAccountForm::CanSave() const
{
    return !server.empty() && !email.empty() && !password.empty() && PortNumber() != 0;
}

void EmailAccountForm::ApplyPreset(int index)
{
    const auto& presets = EmailProviderPresets();
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size())
        return;
    server = presets[static_cast<std::size_t>(index)].server;
    port = presets[static_cast<std::size_t>(index)].port;
}

void EmailAccountForm::SaveInto(EmailAccount& account) const
{
    account.Email = email;
    account.Password = password;
    account.Port = PortNumber();
    account.Server = server;
}

EmailAccountList EmailAccountList::Load()
{
    return EmailAccountList(LoadEmailAccounts());
}

void EmailAccountList::Add(EmailAccount account)
{
    account.Active = false;
    m_accounts.push_back(std::move(account));
}

bool EmailAccountList::Edit(std::size_t row, EmailAccount edited)
{
    if (row >= m_accounts.size())
        return false;
    edited.Active = m_accounts[row].Active;
    m_accounts.erase(m_accounts.begin() + static_cast<std::ptrdiff_t>(row));
    m_accounts.push_back(std::move(edited));
    return true;
}

bool EmailAccountList::Remove(std::size_t row)
{
    if (row >= m_accounts.size())
        return false;
    m_accounts.erase(m_accounts.begin() + static_cast<std::ptrdiff_t>(row));
    return true;
}

bool EmailAccountList::SetActive(std::size_t row, bool active)
{
    if (row >= m_accounts.size())
        return false;
    m_accounts[row].Active = active;
    return true;
}

bool EmailAccountList::Save() const
{
    return SaveEmailAccounts(m_accounts);
}
