#pragma once

#include <wx/string.h>

// Failures a task log or a result mail can meet; each one a user can meet has its own code.
enum class ReportError {
    None,
    // Task log
    CannotCreate,  // the output file (or its scratch copy) could not be opened
    WriteFailed,   // the disk refused bytes, or the finished file could not be put in place
    Rendering,     // the drawing library stopped with an error of its own
    // Result mail
    Offline,        // no network connection: nothing was tried
    BadMessage,     // a header value holds a line break
    BadAccount,     // the account's server is not a host name or its port is not 1 to 65535
    WrongPassword,  // the server refused the user name or password
    NoAnswer,       // the server accepted the connection and then said nothing in time
    Refused,        // nothing listens at the address and port, or the host is unknown
    Tls,            // the server offers no TLS, or its certificate does not verify
    Transfer,       // any other failure of the transfer
};

// The outcome of writing a task log or sending a mail: a code, a text fit for the
// user and the detail for the debug log.
struct ReportStatus {
    ReportError code = ReportError::None;
    wxString message;
    wxString detail;

    bool Ok() const { return code == ReportError::None; }
    static ReportStatus Fail(ReportError code, const wxString& message, const wxString& detail = {})
    {
        return ReportStatus{code, message, detail};
    }
};
