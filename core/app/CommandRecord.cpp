#include "core/app/CommandRecord.h"

#include <cstdlib>
#include <cstring>

CommandRecord& CommandRecord::SetCode(std::int32_t code)
{
    Code = code;
    return *this;
}

CommandRecord& CommandRecord::SetText(const wxString& text)
{
    Text.fill(0);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::size_t length = std::min(utf8.length(), kTextSize - 1);
    // Cut before a continuation byte, so the text stays whole UTF-8.
    if (length < utf8.length())
        while (length > 0 && (static_cast<unsigned char>(utf8.data()[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(Text.data(), utf8.data(), length);
    return *this;
}

bool CommandRecord::Fits(const wxString& text)
{
    return text.utf8_str().length() <= kTextSize - 1;
}

CommandRecord::Bytes CommandRecord::Encode() const
{
    Bytes bytes{};
    const auto code = static_cast<std::uint32_t>(Code);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(code >> (8 * i));
    std::memcpy(bytes.data() + 4, Text.data(), kTextSize);
    return bytes;
}

CommandRecord CommandRecord::Decode(const Bytes& bytes)
{
    CommandRecord record;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    record.Code = static_cast<std::int32_t>(code);
    std::memcpy(record.Text.data(), bytes.data() + 4, kTextSize);
    return record;
}

wxString CommandRecord::GetText() const
{
    const std::size_t length = strnlen(Text.data(), kTextSize);
    if (length == 0)
        return wxString();
    const wxString text = wxString::FromUTF8(Text.data(), length);
    return text;  // empty when the bytes are not valid UTF-8
}

std::int32_t CommandCodeForVerb(const wxString& verb)
{
    if (verb == "/import")
        return 2;
    if (verb == "/showavailablebackups")
        return 3;
    return 0;
}

unsigned short CommandPort()
{
    if (const char* text = std::getenv("HARBELL_COMMAND_PORT")) {
        char* end = nullptr;
        const long port = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && port >= 1 && port <= 65535)
            return static_cast<unsigned short>(port);
    }
    return kDefaultCommandPort;
}
