#pragma once

// Account entries for tests that fill the account files.

#include "core/settings/CloudAccount.h"
#include "core/settings/FTPAccount.h"

inline CloudAccount Cloud(const char* name, const char* email, const char* token)
{
    CloudAccount account;
    account.DisplayName = name;
    account.Email = email;
    account.AccessToken = token;
    return account;
}

inline CloudDriveAccount Drive(const wxString& name, const char* email, const char* token, const char* folder = "")
{
    CloudDriveAccount account;
    static_cast<CloudAccount&>(account) = Cloud("", email, token);
    account.DisplayName = name;
    account.RefreshToken = wxString("refresh-") + token;
    account.BackupsBaseFolderId = folder;
    return account;
}

inline pCloudAccount PCloud(const wxString& name, const char* email, const char* token, int folder)
{
    pCloudAccount account;
    static_cast<CloudAccount&>(account) = Cloud("", email, token);
    account.DisplayName = name;
    account.BackupsBaseFolderId = folder;
    account.FolderId = 99;
    return account;
}

inline FTPAccount Ftp(const char* host, const char* user, const char* password = "pw-secret",
                      const char* folder = "/b")
{
    FTPAccount account;
    account.RemoteAddress = host;
    account.RemoteUser = user;
    account.RemotePass = password;
    account.RemoteFolder = folder;
    account.RemotePort = 21;
    return account;
}
