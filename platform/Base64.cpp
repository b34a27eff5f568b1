#include "platform/Base64.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

namespace platform {

std::string EncodeBase64(std::string_view bytes)
{
    std::string text;
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size(), true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text)
{
    // The decoder skips what is not of the alphabet and takes any trailing bits; only a text
    // that the encoder gives back unchanged is canonical.
    std::string bytes;
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size(), true,
                           new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
    if (EncodeBase64(bytes) != text)
        return std::nullopt;
    return bytes;
}

}  // namespace platform
