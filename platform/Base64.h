#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks) for protected secrets.
namespace platform {

std::string EncodeBase64(std::string_view bytes);

// Strict: only the alphabet, a length that is a multiple of 4, padding only at the end and
// zero bits after the last symbol. Anything else, whitespace included, gives nothing.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace platform
