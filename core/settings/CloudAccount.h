#pragma once

#include <cstdint>

#include <wx/string.h>

// A linked cloud account (Dropbox; the leading part of the pCloud and drive records).
// Two accounts are the same account when DisplayName and Email are equal (exact);
// Enabled and the tokens play no part. Secrets are held in the clear in memory and
// protected only when written to a file.
struct CloudAccount {
    bool Enabled = true;  // in a job: the upload to this service is on; not kept in account files
    wxString DisplayName;
    wxString Email;
    wxString AccessToken;

    bool operator==(const CloudAccount& other) const
    {
        return DisplayName == other.DisplayName && Email == other.Email;
    }
};

struct pCloudAccount : CloudAccount {
    std::int32_t BackupsBaseFolderId = 0;  // the service's id of Harbell's base backup folder
    std::int32_t FolderId = 0;             // kept in jobs only
};

// Google Drive and OneDrive.
struct CloudDriveAccount : CloudAccount {
    wxString RefreshToken;
    wxString BackupsBaseFolderId;  // the service's id of Harbell's base backup folder
};

// The app a user registered with a cloud service for this program: the OAuth client id
// and, where the service needs one, its secret. One per service.
struct CloudApp {
    std::int32_t Service = 0;  // the provider's number (CloudProvider)
    wxString ClientId;
    wxString ClientSecret;

    bool operator==(const CloudApp& other) const { return Service == other.Service; }
};
