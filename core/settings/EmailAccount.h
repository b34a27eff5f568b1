#pragma once

#include <cstdint>

#include <wx/string.h>

// An SMTP account for result mail. Email is also the SMTP user name.
struct EmailAccount {
    wxString Server;
    std::int32_t Port = 0;
    wxString Email;
    wxString Password;
    bool Active = false;
};
