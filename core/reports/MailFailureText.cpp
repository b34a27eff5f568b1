#include "core/reports/MailFailureText.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>
#include <wx/intl.h>

namespace {

// The certificate checks that mean "signed by no authority this computer trusts".
bool IsUntrusted(long check)
{
    switch (check) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return true;
    default:
        return false;
    }
}

wxString CertificateText(long check, const wxString& host)
{
    if (IsUntrusted(check))
        return wxGetTranslation(
            "This computer does not trust the mail server's certificate: it is self-signed or issued by a private "
            "certificate authority. Ask the server's administrator for the authority's certificate (a file such as "
            "ca.crt) and add it to the system's trusted certificates; on Debian or Ubuntu: sudo cp ca.crt "
            "/usr/local/share/ca-certificates/ && sudo update-ca-certificates");
    if (check == X509_V_ERR_CERT_HAS_EXPIRED || check == X509_V_ERR_CERT_NOT_YET_VALID)
        return wxGetTranslation(
            "The mail server's certificate has expired or is not valid yet. Check that this computer's date and time "
            "are right; if they are, the server's administrator has to renew the certificate.");
    if (check == X509_V_ERR_HOSTNAME_MISMATCH)
        return wxString::Format(
            wxGetTranslation("The mail server's certificate is made out for another name than \"%s\". Enter the server "
                             "name in the e-mail account exactly as the provider gives it, not an address or another "
                             "name of the same server."),
            host);
    return wxGetTranslation(
        "The mail server's certificate could not be verified, so the mail was not sent. Ask the server's "
        "administrator whether the certificate is in order.");
}

}  // namespace

MailFailure DescribeMailFailure(int transferCode, long certificateCheck, const wxString& host, long port)
{
    switch (static_cast<CURLcode>(transferCode)) {
    case CURLE_LOGIN_DENIED:
        return {ReportError::WrongPassword,
                wxGetTranslation("The mail server refused the user name or password. Check the e-mail address and "
                                 "password of the account; some providers ask for an app password for mail programs.")};
    case CURLE_OPERATION_TIMEDOUT:
        return {ReportError::NoAnswer,
                wxString::Format(wxGetTranslation("The mail server \"%s\" did not answer in time on port %ld. Check "
                                                  "the server name and port of the account and that no firewall "
                                                  "holds the connection; if they are right, try again later."),
                                 host, port)};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {ReportError::Refused,
                wxString::Format(wxGetTranslation("The mail server \"%s\" could not be found. Check the server name "
                                                  "of the account and this computer's internet connection."),
                                 host)};
    case CURLE_COULDNT_CONNECT:
        return {ReportError::Refused,
                wxString::Format(wxGetTranslation("The mail server \"%s\" refused the connection on port %ld. Check "
                                                  "the server name and port of the account: mail is usually sent on "
                                                  "port 587 (STARTTLS) or 465 (TLS)."),
                                 host, port)};
    case CURLE_USE_SSL_FAILED:
        return {ReportError::Tls,
                wxString::Format(wxGetTranslation("The mail server \"%s\" offers no encrypted connection on port %ld, "
                                                  "and the password is only ever sent encrypted. Use the port on "
                                                  "which the server offers TLS (usually 587 or 465), or ask its "
                                                  "administrator to turn TLS on."),
                                 host, port)};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {ReportError::Tls, CertificateText(certificateCheck, host)};
    case CURLE_SSL_CACERT_BADFILE:
        return {ReportError::Tls,
                wxGetTranslation("The system's trusted certificates could not be read, so no server can be verified. "
                                 "Reinstall them; on Debian or Ubuntu: sudo apt-get install --reinstall "
                                 "ca-certificates")};
    case CURLE_SSL_CONNECT_ERROR:
        return {ReportError::Tls,
                wxString::Format(wxGetTranslation("No secure connection to the mail server \"%s\" could be made on "
                                                  "port %ld. Check the port of the account: port 465 speaks TLS from "
                                                  "the start, ports 587 and 25 switch to it (STARTTLS)."),
                                 host, port)};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return {ReportError::Transfer,
                wxGetTranslation("The connection to the mail server was lost before the mail was sent. Try again; "
                                 "if it happens every time, check the port of the account.")};
    default:
        break;
    }
    return {ReportError::Transfer,
            wxString::Format(wxGetTranslation("The mail could not be sent (transfer error %d). Check the server "
                                              "name and port of the e-mail account."),
                             transferCode)};
}
