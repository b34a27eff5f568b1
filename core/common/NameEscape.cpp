#include "core/common/NameEscape.h"

#include <algorithm>
#include <cstdint>

#include "core/common/Utf8.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

bool IsBidiFormat(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsPlainAscii(const wxString& text)
{
    const wchar_t* const chars = text.wc_str();
    return std::all_of(chars, chars + text.length(), [](wchar_t c) {
        const auto value = static_cast<std::uint32_t>(c);
        return value >= 0x20 && value < 0x7F;
    });
}

}  // namespace

std::string EscapeNameBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        char32_t character = 0;
        const std::size_t length = Utf8SequenceAt(bytes, at, character);
        if (length == 0 || byte == '%' || byte == '\\' || IsControl(byte)) {
            AppendEscaped(out, byte);
            ++at;
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

std::string UnescapeNameBytes(std::string_view escaped)
{
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] == '%' && at + 2 < escaped.size()) {
            const int high = HexValue(escaped[at + 1]);
            const int low = HexValue(escaped[at + 2]);
            if (high >= 0 && low >= 0) {
                const auto byte = static_cast<unsigned char>(high * 16 + low);
                // Bytes the escape never makes stay written out; a byte that would be valid
                // UTF-8 on its own (ASCII) is never escaped either.
                if (byte != 0 && (byte == '%' || byte == '\\' || IsControl(byte) || byte >= 0x80)) {
                    out += static_cast<char>(byte);
                    at += 2;
                    continue;
                }
            }
        }
        out += escaped[at];
    }
    return out;
}

wxString DisplayText(const wxString& text)
{
    if (IsPlainAscii(text))
        return text;
    const std::string bytes = ToFsBytes(text);
    if (bytes.empty()) {
        // Not convertible at all: what cannot be shown is replaced.
        wxString shown;
        for (const wxUniChar c : text) {
            const auto value = c.GetValue();
            shown += value < 0x20 || value == 0x7F || (value >= 0xD800 && value <= 0xDFFF) ? wxUniChar(0xFFFD) : c;
        }
        return shown;
    }
    std::string out;
    out.reserve(bytes.size());
    bool changed = false;
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(bytes, at, codePoint);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (length == 0 || IsControl(byte)) {
            AppendEscaped(out, byte);
            changed = true;
            ++at;
            continue;
        }
        if (IsBidiFormat(codePoint)) {
            for (std::size_t k = 0; k < length; ++k)
                AppendEscaped(out, static_cast<unsigned char>(bytes[at + k]));
            changed = true;
        } else {
            out.append(bytes, at, length);
        }
        at += length;
    }
    return changed ? wxString::FromUTF8(out.data(), out.size()) : text;
}
