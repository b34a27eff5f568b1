#pragma once

#include <cstdint>

#include <wx/string.h>

#include "core/settings/FTPAccount.h"

// The FTP account form as the user fills it in: the boxes' texts, the logon type, which
// buttons may be used, and the account that Save hands back. No window: the account
// dialog keeps one and mirrors it.
struct FtpServerForm {
    static constexpr int kPortMaxLength = 5;  // "65535"

    wxString host;
    wxString port;
    int logonType = 1;  // 0 Anonymous, 1 Normal (the logon-type box's index)
    wxString user;
    wxString password;
    wxString folder;

    // The number the port text begins with; 0 when it begins with no digit or the number
    // is above 65535.
    std::int32_t PortNumber() const;
    bool IsAnonymous() const { return logonType == 0; }
    // Anonymous: the user becomes "anonymous" and the password empty, neither editable;
    // Normal: both are emptied and editable.
    void SetLogonType(int type);
    bool CredentialsEditable() const { return !IsAnonymous(); }

    // Host, a port of 1–65535, a user, and a password unless the logon is anonymous.
    bool CanTestLogin() const;
    // The login fields and a remote folder.
    bool CanTestUpload() const;
    bool CanSave() const { return CanTestUpload(); }

    // The account Save hands back: the folder with a trailing '/', not enabled.
    FTPAccount ToAccount() const;
};
