#include "core/reports/MimeEncoding.h"

#include <ctime>

#include "core/common/PercentEncoding.h"
#include "platform/Base64.h"

namespace mime {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kLineLength = 76;

bool IsPlainHeaderByte(unsigned char c)
{
    return c >= 0x20 && c <= 0x7e;
}

void AppendHex(std::string& out, unsigned char c)
{
    out += '=';
    out += kHex[c >> 4];
    out += kHex[c & 0x0f];
}

// Length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xf0)
        return 4;
    if (lead >= 0xe0)
        return 3;
    if (lead >= 0xc0)
        return 2;
    return 1;
}

}  // namespace

std::string QuotedPrintable(std::string_view utf8)
{
    std::string out;
    std::size_t column = 0;
    auto emit = [&](const std::string& token) {
        // Room for a soft break "=" at the end of the line.
        if (column + token.size() > kLineLength - 1) {
            out += "=\r\n";
            column = 0;
        }
        out += token;
        column += token.size();
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            continue;  // the LF writes the line end
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        const bool lineEnds = i + 1 == utf8.size() || utf8[i + 1] == '\n' ||
                              (utf8[i + 1] == '\r' && i + 2 < utf8.size() && utf8[i + 2] == '\n');
        std::string token;
        if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !lineEnds))
            token = std::string(1, static_cast<char>(c));
        else
            AppendHex(token, c);
        emit(token);
    }
    return out;
}

std::string Base64Lines(std::string_view bytes)
{
    const std::string encoded = platform::EncodeBase64(bytes);
    std::string out;
    out.reserve(encoded.size() + encoded.size() / kLineLength * 2 + 2);
    for (std::size_t at = 0; at < encoded.size(); at += kLineLength) {
        out.append(encoded, at, kLineLength);
        out += "\r\n";
    }
    return out;
}

std::string HeaderText(std::string_view utf8)
{
    bool plain = true;
    for (const char c : utf8)
        plain = plain && IsPlainHeaderByte(static_cast<unsigned char>(c));
    if (plain)
        return std::string(utf8);
    // Each encoded word holds whole characters: at most 45 bytes give 60 base64
    // characters, which with "=?UTF-8?B?" and "?=" stays within 75.
    constexpr std::size_t kWordBytes = 45;
    std::string out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t end = at;
        while (end < utf8.size()) {
            const std::size_t next = end + SequenceLength(static_cast<unsigned char>(utf8[end]));
            if (next - at > kWordBytes)
                break;
            end = std::min(next, utf8.size());
        }
        if (end == at)
            end = std::min(at + kWordBytes, utf8.size());
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + platform::EncodeBase64(utf8.substr(at, end - at)) + "?=";
        at = end;
    }
    return out;
}

std::string Parameter(std::string_view name, std::string_view utf8)
{
    bool plain = true;
    for (const char c : utf8)
        plain = plain && IsPlainHeaderByte(static_cast<unsigned char>(c)) && c != '"' && c != '\\';
    if (plain)
        return std::string(name) + "=\"" + std::string(utf8) + "\"";
    return std::string(name) + "*=UTF-8''" + PercentEncode(std::string(utf8));
}

std::string Rfc5322Date(const wxDateTime& local)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t ticks = local.GetTicks();
    std::tm parts{};
    localtime_r(&ticks, &parts);
    const long offset = parts.tm_gmtoff / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[parts.tm_wday],
                  parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

bool HasLineBreak(std::string_view value)
{
    return value.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace mime
