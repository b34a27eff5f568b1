#include "core/remote/FtpServerForm.h"

#include "core/remote/FtpAccountLogon.h"

std::int32_t FtpServerForm::PortNumber() const
{
    std::int64_t value = 0;
    for (const wxUniChar c : port) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 65535)
            return 0;
    }
    return static_cast<std::int32_t>(value);
}

void FtpServerForm::SetLogonType(int type)
{
    logonType = type == 0 ? 0 : 1;
    user = IsAnonymous() ? wxString(kFtpAnonymousUser) : wxString();
    password.clear();
}

bool FtpServerForm::CanTestLogin() const
{
    return !host.empty() && PortNumber() >= 1 && !user.empty() && (IsAnonymous() || !password.empty());
}

bool FtpServerForm::CanTestUpload() const
{
    return CanTestLogin() && !folder.empty();
}

FTPAccount FtpServerForm::ToAccount() const
{
    FTPAccount account;
    account.RemoteAddress = host;
    account.RemoteUser = user;
    account.RemotePass = password;
    account.RemoteFolder = WithTrailingSlash(folder);
    account.RemotePort = PortNumber();
    account.LogonType = logonType;
    return account;
}
