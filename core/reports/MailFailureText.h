#pragma once

#include <wx/string.h>

#include "core/reports/ReportStatus.h"

// A mail transfer that failed, as the user reads it: its code, and a message saying what
// went wrong and what to do about it, without the transfer library's own words (those go
// to the debug log).
struct MailFailure {
    ReportError code = ReportError::Transfer;
    wxString message;
};

// `transferCode`: the transfer library's result (a CURLcode). `certificateCheck`: the TLS
// library's verdict on the server's certificate (an X509 verify result, 0 when it found
// nothing wrong or none was made). `host` and `port`: the account's server.
MailFailure DescribeMailFailure(int transferCode, long certificateCheck, const wxString& host, long port);
