#include "core/settings/StoredValues.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/SecretProtector.h"

wxString EncodeStoredNumber(std::int32_t value)
{
    const auto widened = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    return wxString::FromAscii(std::to_string(widened).c_str());
}

std::int32_t DecodeStoredNumber(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(bytes.c_str(), &end, 10);
    if (end == bytes.c_str() || errno == ERANGE)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFull));
}

wxString EncodeStoredBool(bool value)
{
    return value ? wxString("1") : wxString("0");
}

bool DecodeStoredBool(const wxString& text)
{
    return !(text.empty() || text == "0");
}

wxString ProtectSecret(const wxString& value)
{
    if (value.empty())
        return wxString();
    return wxString::FromUTF8(SecretProtector::Get().Protect(value.utf8_string()));
}

wxString UnprotectSecret(const wxString& text)
{
    if (text.empty())
        return text;
    const std::optional<std::string> bytes = SecretProtector::Get().Unprotect(text.utf8_string());
    if (!bytes)
        return text;
    const wxString value = wxString::FromUTF8(*bytes);
    if (value.empty() && !bytes->empty())
        return text;  // not UTF-8: not one of our values
    return value;
}
