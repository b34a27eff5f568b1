#pragma once

#include <wx/string.h>

// Upload targets a job carries. The same records describe the stored accounts of
// the settings folder; equality matches accounts by display name and e-mail.

struct CloudAccount {
    bool Enabled = true;
    wxString DisplayName;
    wxString Email;
    wxString AccessToken;  // secret

    bool operator==(const CloudAccount& other) const
    {
        return DisplayName == other.DisplayName && Email == other.Email;
    }
};

struct pCloudAccount : CloudAccount {
    int BackupsBaseFolderId = 0;
    int FolderId = 0;  // kept in jobs only
};

struct CloudDriveAccount : CloudAccount {
    wxString RefreshToken;  // secret
    wxString BackupsBaseFolderId;
};

struct FTPAccount {
    bool Enabled = false;
    wxString RemoteAddress;
    wxString RemoteUser;
    wxString RemotePass;  // secret
    wxString RemoteFolder;
    int RemotePort = 0;
    int LogonType = 1;
};
