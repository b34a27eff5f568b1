#include "core/reports/wxMailer.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>
#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/foundation/UsageEvents.h"
#include "core/reports/MailFailureText.h"
#include "core/reports/MimeEncoding.h"
#include "core/reports/wxEmailMessage.h"
#include "platform/NetworkStatus.h"

namespace {

constexpr int kImplicitTlsPort = 465;

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "host:port" with a host name, an IPv4 address or a bracketed IPv6 address, and a port
// of 1 to 65535. Anything else could change what the URL addresses (a user part, a path).
bool SplitServer(const std::string& url, std::string& host, long& port)
{
    const std::size_t colon = url.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == url.size())
        return false;
    host = url.substr(0, colon);
    const std::string digits = url.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stol(digits);
    if (port < 1 || port > 65535)
        return false;
    const bool bracketed = host.front() == '[' && host.back() == ']';
    const char* allowed = bracketed ? "0123456789abcdefABCDEF:.[]" : nullptr;
    for (const char c : host) {
        const bool ok = allowed ? std::strchr(allowed, c) != nullptr
                                : (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-');
        if (!ok)
            return false;
    }
    return true;
}

// An envelope address: text, one '@', text. The transfer writes it between '<' and '>'
// on the MAIL FROM and RCPT TO lines, so an angle bracket, a blank or a control
// character would end the address early and leave the rest as parameters of the command.
bool IsEnvelopeAddress(const std::string& address)
{
    const std::size_t at = address.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size())
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == '<' || c == '>')
            return false;
    }
    return true;
}

// Bounds the wait for the server's last replies. The transfer library waits up to the
// reply limit for the answer to the end of the data and, when none came, as long again
// for the answer to QUIT; this callback ends both waits together at the reply limit.
struct ReplyDeadline {
    curl_off_t payloadSize;
    std::chrono::seconds limit;
    std::optional<std::chrono::steady_clock::time_point> uploaded;
    bool expired = false;

    static int Check(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
    {
        ReplyDeadline& self = *static_cast<ReplyDeadline*>(data);
        const auto now = std::chrono::steady_clock::now();
        if (!self.uploaded && sent >= self.payloadSize)
            self.uploaded = now;
        if (self.uploaded && now - *self.uploaded >= self.limit)
            self.expired = true;
        return self.expired ? 1 : 0;
    }
};

}  // namespace

std::size_t wxMailer::ReadPayload(char* buffer, std::size_t size, std::size_t count, void* data)
{
    wxEmailMessage& message = *static_cast<wxEmailMessage*>(data);
    if (message.m_ReadPos >= message.m_PayloadSize || size == 0 || count == 0)
        return 0;
    const std::size_t room = size * count;
    const std::size_t n = std::min(room, message.m_PayloadSize - message.m_ReadPos);
    std::memcpy(buffer, message.Payload().data() + message.m_ReadPos, n);
    message.m_ReadPos += n;
    return n;
}

ReportStatus wxMailer::Send(wxEmailMessage& message)
{
    if (!NetworkStatus::Get().IsConnected()) {
        const wxString text = wxGetTranslation("Harbell Email Notification Error: %s");
        const wxString reason = wxGetTranslation("No network connection; the mail was not sent.");
        Logger::Get().AddNotification(NotificationType::Warning, wxString::Format(text, reason));
        return ReportStatus::Fail(ReportError::Offline, reason);
    }
    auto failWith = [](ReportError code, const wxString& reason, const wxString& detail) {
        Logger::Get().AddNotification(NotificationType::Error,
                                      wxString::Format(wxGetTranslation("Harbell Email Notification Error: %s"),
                                                       reason));
        HB_LOG_DEBUG(wxString::Format("Mail not sent: %s (%s)", reason, detail));
        return ReportStatus::Fail(code, reason, detail);
    };
    std::string host;
    long port = 0;
    const std::string url = Utf8(m_Url);
    if (!SplitServer(url, host, port))
        return failWith(ReportError::BadAccount,
                        wxString::Format(wxGetTranslation("The mail server \"%s\" is not a host name and port."),
                                         m_Url),
                        m_Url);
    if (message.Payload().empty() || mime::HasLineBreak(Utf8(message.m_From)) ||
        mime::HasLineBreak(Utf8(message.m_To)))
        return failWith(ReportError::BadMessage, wxGetTranslation("The message could not be built."), m_Url);
    for (const wxString& address : {message.m_From, message.m_To})
        if (!IsEnvelopeAddress(Utf8(address)))
            return failWith(ReportError::BadAccount,
                            wxString::Format(wxGetTranslation("The mail address \"%s\" is not valid."), address),
                            m_Url);

    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        HB_LOG_DEBUG("No transfer handle for the mail");
        return ReportStatus::Fail(ReportError::Transfer, "No transfer handle.");
    }
    const std::string scheme = port == kImplicitTlsPort ? "smtps://" : "smtp://";
    const std::string fullUrl = scheme + url;
    const std::string user = Utf8(m_User);
    const std::string password = Utf8(m_Password);
    const std::string from = Utf8(message.m_From);
    const std::string caFile = ToFsBytes(m_Options.caFile);
    curl_slist* recipients = curl_slist_append(nullptr, Utf8(message.m_To).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, fullUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &wxMailer::ReadPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &message);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.m_PayloadSize));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // log threads: no SIGALRM for name look-ups
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_Options.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_Options.responseSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_Options.stallSeconds);
    // The connection closes with this handle and its limits, never later with the
    // library's defaults.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    ReplyDeadline deadline{static_cast<curl_off_t>(message.m_PayloadSize),
                           std::chrono::seconds(m_Options.responseSeconds), std::nullopt};
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ReplyDeadline::Check);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &deadline);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    char libraryText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, libraryText);

    CURLcode code = curl_easy_perform(curl);
    long certificateCheck = 0;
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &certificateCheck);
        // The library checks the server's name itself and says so only in its text; the
        // TLS library's verdict stays unspecific then.
        if (std::strstr(libraryText, "host name") != nullptr)
            certificateCheck = X509_V_ERR_HOSTNAME_MISMATCH;
    }
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (deadline.expired && code != CURLE_OK)
        code = CURLE_OPERATION_TIMEDOUT;
    if (code == CURLE_OK) {
        UsageEvents::Usage("Email notification sent.");
        return ReportStatus{};
    }
    // The user reads what to do; the library's words go to the log.
    const MailFailure failure = DescribeMailFailure(code, certificateCheck, wxString::FromUTF8(host), port);
    return failWith(failure.code, failure.message,
                    wxString::Format("%s: %s; %s; certificate check %ld", m_Url,
                                     wxString::FromUTF8(curl_easy_strerror(code)), wxString::FromUTF8(libraryText),
                                     certificateCheck));
}
