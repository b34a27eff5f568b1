#pragma once

#include <cstddef>

#include <wx/string.h>

#include "core/reports/ReportStatus.h"

class wxEmailMessage;

// Limits of one mail transfer. A server that accepts the connection and never answers
// (an implicit-TLS port spoken to in plain SMTP, a hung relay) must not hold the log
// thread: each wait has an end.
struct MailerOptions {
    long connectSeconds = 30;   // TCP connection and TLS handshake
    long responseSeconds = 60;  // each server reply
    long stallSeconds = 60;     // the upload moving less than one byte a second this long
    // A certificate file to trust instead of the system's store. Empty in the program;
    // set by tests and the engine driver for their loopback server's own CA.
    // Verification of the peer and its host name stays on either way.
    wxString caFile;
};

// Sends one finalized wxEmailMessage to one SMTP server with libcurl. TLS is required for
// the whole session: "smtp://" with STARTTLS, or "smtps://" on port 465, so the user name
// and password only ever travel encrypted.
//
// Runs on the caller's log thread and blocks it until the transfer ends; each Send has
// its own transfer handle. Failures reach the user as one notification each (a warning
// while offline, an error naming the transfer's failure otherwise).
class wxMailer {
public:
    explicit wxMailer(const MailerOptions& options = {}) : m_Options(options) {}
    virtual ~wxMailer() = default;

    wxString m_User;
    wxString m_Password;
    wxString m_Url;  // "host:port"

    ReportStatus Send(wxEmailMessage& message);

    // The transfer's read callback: copies the next payload bytes, 0 at the end.
    static std::size_t ReadPayload(char* buffer, std::size_t size, std::size_t count, void* message);

private:
    MailerOptions m_Options;
};
