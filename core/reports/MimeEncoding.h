#pragma once

#include <string>
#include <string_view>

#include <wx/datetime.h>

// Encoders for the parts of a mail. All work on UTF-8 bytes and never on the process
// locale; every line they produce ends in CRLF.
namespace mime {

// Quoted-printable (RFC 2045): the text's line breaks (LF or CRLF) become CRLF, lines are
// at most 76 characters with soft breaks, "=", control bytes, bytes above 126 and blanks
// before a line end are written as "=XX".
std::string QuotedPrintable(std::string_view utf8);

// Base64 in lines of 76 characters, each ended by CRLF; nothing for no bytes.
std::string Base64Lines(std::string_view bytes);

// A header value: printable ASCII unchanged, anything else as RFC 2047 encoded words
// ("=?UTF-8?B?...?=") of at most 75 characters, folded onto continuation lines.
std::string HeaderText(std::string_view utf8);

// A parameter such as `filename` (RFC 2045/2231): `name="value"` for plain ASCII, otherwise
// `name*=UTF-8''percent-encoded`. Quotes and backslashes always go the encoded way.
std::string Parameter(std::string_view name, std::string_view utf8);

// An RFC 5322 date with its offset from UTC ("Thu, 05 Mar 2026 09:07:00 +0100"), in English
// whatever the locale.
std::string Rfc5322Date(const wxDateTime& local);

// True when the value would break out of its header line.
bool HasLineBreak(std::string_view value);

}  // namespace mime
