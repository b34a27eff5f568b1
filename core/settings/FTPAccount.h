#pragma once

#include <cstdint>

#include <wx/string.h>

struct FTPAccount {
    bool Enabled = false;  // in a job: the upload is on; not kept in the account file
    wxString RemoteAddress;
    wxString RemoteUser;
    wxString RemotePass;
    wxString RemoteFolder;
    std::int32_t RemotePort = 0;
    std::int32_t LogonType = 1;
};
