#include "core/reports/wxEmailMessage.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>

#include <wx/filename.h>
#include <wx/intl.h>

#include "core/common/Utf8.h"
#include "core/reports/MimeEncoding.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"

namespace {

// The message is built here rather than with curl's MIME parts: those draw a random,
// unquoted boundary, put their own Content-Type and Mime-Version before the caller's
// headers and write their own part headers, where this message's are fixed.
constexpr char kBoundary[] = "Hb7+tKx2PqLmZw9a";
constexpr char kIdHost[] = "mail.harbell.example";
constexpr unsigned kScrambleKey = 0x5a;
constexpr std::size_t kLargestAttachment = 256u << 20;  // task logs are far smaller; this keeps a stray path sane

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

std::int64_t FirstCallSeconds()
{
    static const std::int64_t first = static_cast<std::int64_t>(std::time(nullptr));
    return first;
}

}  // namespace

wxString wxEmailMessageID::Scramble(const wxString& text)
{
    wxString scrambled;
    for (const wxUniChar c : text)
        scrambled += wxUniChar(c.GetValue() ^ kScrambleKey);
    return scrambled;
}

wxString wxEmailMessageID::ToHex(const wxString& text)
{
    wxString hex;
    for (const wxUniChar c : Scramble(text))
        hex += wxString::Format("%04X", static_cast<unsigned>(c.GetValue() & 0xffff));
    return hex;
}

wxString wxEmailMessageID::MakeId()
{
    // Seconds alone repeat when two accounts are mailed in one second; a counter and a
    // random part make every identifier unique.
    static std::atomic<std::uint64_t> counter{0};
    const std::int64_t first = FirstCallSeconds();
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    std::uint32_t random = 0;
    try {
        RandomSource::Get().Fill(&random, sizeof random);
    } catch (const std::exception&) {
        random = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&random));
    }
    const wxString text = wxString::Format("%lld.%lld.%llu.%08x", static_cast<long long>(first),
                                           static_cast<long long>(now),
                                           static_cast<unsigned long long>(++counter), random);
    return "<" + ToHex(text) + "@" + kIdHost + ">";
}

void wxEmailMessage::WriteAttachment(const wxString& path, std::string& text) const
{
    const wxFileName name(path);
    if (!name.IsOk() || name.GetFullName().empty() || !wxFileName::FileExists(path))
        return;
    std::ifstream file(ToFsPath(path), std::ios::binary);
    if (!file)
        return;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<std::size_t>(size) > kLargestAttachment)
        return;
    file.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!file.read(bytes.data(), size))
        return;
    const std::string fileName = Utf8(name.GetFullName());
    text += std::string("\r\n--") + kBoundary + "\r\n";
    text += "Content-Type: application/octet-stream; " + mime::Parameter("name", fileName) + "\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "Content-Disposition: attachement; " + mime::Parameter("filename", fileName) + "\r\n";
    text += "\r\n";
    text += mime::Base64Lines(bytes);
}

std::string wxEmailMessage::BuildPayload() const
{
    const std::string to = Utf8(m_To);
    const std::string from = Utf8(m_From);
    const std::string subject = Utf8(m_Subject);
    if (mime::HasLineBreak(to) || mime::HasLineBreak(from) || mime::HasLineBreak(subject))
        return std::string();
    std::string text;
    text += "Date: " + mime::Rfc5322Date(Clock::Get().Now()) + "\r\n";
    text += "To: " + to + "\r\n";
    text += "From: " + from + "\r\n";
    text += "Cc: \r\n";
    text += "Message-ID: " + Utf8(wxEmailMessageID::MakeId()) + "\r\n";
    text += "Subject: " + mime::HeaderText(subject) + "\r\n";
    text += std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"\r\n";
    text += "Mime-version: 1.0\r\n";
    text += "\r\n";
    text += "This is a multi-part message in MIME format. \r\n";
    if (!m_Body.empty()) {
        text += std::string("\r\n--") + kBoundary + "\r\n";
        text += "Content-Type: text/plain; charset=\"utf-8\"\r\n";
        text += "Content-Transfer-Encoding: quoted-printable\r\n";
        text += "\r\n";
        text += mime::QuotedPrintable(Utf8(m_Body)) + "\r\n";
    }
    for (const wxString& path : m_Attachments)
        WriteAttachment(path, text);
    text += std::string("\r\n--") + kBoundary + "--\r\n";
    return text;
}

ReportStatus wxEmailMessage::Finalize()
{
    m_PayloadBytes = BuildPayload();
    m_PayloadSize = m_PayloadBytes.size();
    m_ReadPos = 0;
    if (m_PayloadBytes.empty())
        return ReportStatus::Fail(ReportError::BadMessage,
                                  wxGetTranslation("The mail's sender, recipient or subject holds a line break."));
    return ReportStatus{};
}
