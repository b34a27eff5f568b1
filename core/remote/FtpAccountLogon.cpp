#include "core/remote/FtpAccountLogon.h"

#include <wx/intl.h>

bool IsFtpAccountSet(const FTPAccount& account)
{
    return !account.RemoteAddress.empty() && !account.RemoteUser.empty() && !account.RemoteFolder.empty() &&
           account.RemotePort != 0;
}

bool HasFtpCredentials(const FTPAccount& account)
{
    if (account.RemoteAddress.empty() || account.RemoteFolder.empty() || account.RemotePort < 1 ||
        account.RemotePort > 65535)
        return false;
    if (account.LogonType == static_cast<int>(FtpLogonType::Anonymous))
        return true;
    return !account.RemoteUser.empty() && !account.RemotePass.empty();
}

nsFTP::CLogonData FtpLogonFor(const FTPAccount& account)
{
    const bool anonymous = account.LogonType == static_cast<int>(FtpLogonType::Anonymous);
    const std::string user = anonymous ? std::string(kFtpAnonymousUser) : std::string(account.RemoteUser.utf8_str());
    const std::string password = anonymous && account.RemotePass.empty() ? std::string(kFtpAnonymousPassword)
                                                                          : std::string(account.RemotePass.utf8_str());
    return nsFTP::CLogonData(std::string(account.RemoteAddress.utf8_str()),
                             static_cast<std::uint16_t>(account.RemotePort), user, password, std::string());
}

std::unique_ptr<nsFTP::CFTPClient> NewFtpClient()
{
    return std::make_unique<nsFTP::CFTPClient>(std::make_unique<nsSocket::CBlockingSocket>(), kFtpTimeoutSeconds,
                                               kFtpBufferBytes, 0, "/");
}

wxString FtpRemotePath(const wxString& folder, const wxString& name)
{
    return folder.empty() ? name : WithTrailingSlash(folder) + name;
}

wxString WithTrailingSlash(const wxString& folder)
{
    return folder.empty() || folder.EndsWith("/") ? folder : folder + "/";
}

wxString FtpLogonFailureText(nsFTP::FtpError error, const wxString& host)
{
    using nsFTP::FtpError;
    switch (error) {
    case FtpError::HostNotFound:
        return wxString::Format(wxGetTranslation("The FTP server \"%s\" was not found."), host);
    case FtpError::Unreachable:
        return wxString::Format(wxGetTranslation("The FTP server \"%s\" cannot be reached."), host);
    case FtpError::NoGreeting:
    case FtpError::ConnectionLost:
        return wxString::Format(wxGetTranslation("The FTP server \"%s\" did not answer."), host);
    case FtpError::EndlessReply:
        return wxString::Format(wxGetTranslation("The FTP server \"%s\" sent a reply that did not end."), host);
    case FtpError::InvalidArgument:
        return wxGetTranslation("The FTP account holds a line break.");
    case FtpError::StartDirectory:
        return wxGetTranslation("The FTP server refused the start folder.");
    default:
        return wxGetTranslation("Failed to login.");
    }
}
