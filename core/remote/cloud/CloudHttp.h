#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <cpprest/http_client.h>
#include <wx/string.h>

#include "core/common/Constants.h"

// What every cloud request shares: text conversions between the toolkit and the HTTP
// library, the client configuration, form bodies, random texts for OAuth, and the rule
// that the bearer token only goes to the provider's own hosts.
namespace cloud {

inline std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }
inline wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str(), text.size()); }

// The configuration every session's clients are built from: a 60-second time-out and
// server certificates validated against the system's trust store (plus the test
// certificates below, when set).
web::http::client::http_client_config MakeHttpConfig();

// Test-only setting: the certificates in this PEM file are trusted in addition to the
// system's (loopback test peers). Verification itself is never switched off. Empty: none.
void SetTestTrustedCertificates(const std::string& pemFile);
std::string GetTestTrustedCertificates();

// Sets a text body with its content type. The bytes go in as a byte vector: the HTTP
// library's text overload reads a string buffer through a byte-stream type it is not.
void SetTextBody(web::http::http_request& request, const std::string& text, const std::string& contentType);

// application/x-www-form-urlencoded body of the fields, in the given order.
std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields);

// `bytes` random bytes from the system's secure generator as base64url text without padding.
std::string RandomUrlSafeText(std::size_t bytes);
// PKCE S256 challenge of a verifier: base64url(SHA-256(verifier)) without padding.
std::string PkceChallenge(const std::string& verifier);

// True when `url` is https (or the origin's own scheme) on exactly one of the origins'
// hosts and ports: only then may a request to it carry the account's bearer token.
bool IsOwnAddress(const std::string& url, const std::vector<CloudOrigin>& origins);

// A JSON string literal of the text, quotes included, every character outside printable
// ASCII written as \uXXXX (header values must be ASCII).
std::string AsciiJsonString(const wxString& text);

// `length` bytes of the file from `offset` (fewer at its end). Throws when the file
// cannot be read.
std::vector<unsigned char> ReadFileRange(const wxString& path, std::uint64_t offset, std::uint64_t length);
// The file's size; throws when it cannot be opened.
std::uint64_t FileSize(const wxString& path);

// Test-only setting: the request time-out in seconds (0: the normal 60 seconds).
void SetTestRequestTimeout(int seconds);
// The time-out every request gets (60 seconds unless the test setting says otherwise).
std::chrono::seconds RequestTimeout();

// Replies read whole into memory (JSON and token answers) stop here: the services' answers
// are a few KiB, and one that never ends must not fill the memory.
inline constexpr std::size_t kReplyLimit = std::size_t{4} << 20;

// The reply's body as bytes. The task fails with std::length_error, the limit in its text,
// once the body (or its announced length) passes `limit`.
pplx::task<std::string> ReadReplyText(web::http::http_response response, std::size_t limit = kReplyLimit);

// A reply's status with its body as JSON (null JSON when the body is not JSON or is cut
// short). Fails with std::length_error past kReplyLimit.
using JsonReply = std::pair<web::http::status_code, web::json::value>;
pplx::task<JsonReply> WithJson(pplx::task<web::http::http_response> sent);

// The HTTP library's reply body as JSON; null JSON when it is not JSON.
web::json::value JsonOf(const std::string& body);
// A string member, empty when it is missing or not a string.
std::string JsonText(const web::json::value& value, const char* name);

// The trace line every continuation writes for what it caught.
void TraceException(const std::exception& error, const char* where, int line);

}  // namespace cloud
