#pragma once

#include <cstddef>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/reports/ReportStatus.h"

// The result mail of one finished task: a multipart/mixed MIME message with one text part
// and one base64 part per attached file, kept as the exact bytes the SMTP transfer sends.
//
// The caller fills the public texts and the attachment paths, calls Finalize once and hands
// the message to wxMailer::Send, all on one thread. Every text is UTF-8 on the wire,
// whatever the process locale: the subject and file names as encoded words and parameters,
// the body as quoted-printable.
class wxEmailMessage {
public:
    wxEmailMessage() = default;
    virtual ~wxEmailMessage() = default;

    wxString m_From;
    wxString m_To;
    wxString m_Subject;
    wxString m_Body;
    wxArrayString m_Attachments;  // full paths; unreadable, missing and empty files are left out

    // Builds the payload and rewinds the reading position. Fails, leaving no payload, when
    // a header value holds a line break.
    ReportStatus Finalize();
    // The MIME text (UTF-8 bytes); empty when a header value holds a line break.
    std::string BuildPayload() const;

    const std::string& Payload() const { return m_PayloadBytes; }

    // The transfer's read position; only wxMailer::ReadPayload moves it.
    std::size_t m_ReadPos = 0;
    std::size_t m_PayloadSize = 0;

private:
    void WriteAttachment(const wxString& path, std::string& text) const;

    std::string m_PayloadBytes;
};

// Message-IDs: unique within the process and across processes started in one second.
class wxEmailMessageID {
public:
    wxEmailMessageID() = default;
    virtual ~wxEmailMessageID() = default;

    // "<" hexadecimal digits "@" host ">".
    static wxString MakeId();
    // Four upper-case hexadecimal digits per character of the scrambled text.
    static wxString ToHex(const wxString& text);
    static wxString Scramble(const wxString& text);
};
