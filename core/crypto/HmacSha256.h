#pragma once

#include <cstddef>
#include <cstdint>

#include "core/crypto/Sha256.h"

// HMAC-SHA-256 (RFC 2104, 64-byte block). A key longer than the block is
// hashed first. The context holds key material: HmacSha256Finish wipes it.
struct HmacSha256Context {
    Sha256Context inner;
    Sha256Context outer;
};

void HmacSha256Starts(HmacSha256Context& context, const std::uint8_t* key, std::size_t keyLength);
void HmacSha256Update(HmacSha256Context& context, const std::uint8_t* data, std::size_t length);
void HmacSha256Finish(HmacSha256Context& context, std::uint8_t output[32]);

void HmacSha256(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* data, std::size_t length,
                std::uint8_t output[32]);
