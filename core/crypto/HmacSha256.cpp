#include "core/crypto/HmacSha256.h"

#include "core/crypto/SecretBuffer.h"

void HmacSha256Starts(HmacSha256Context& ctx, const std::uint8_t* key, std::size_t keyLength)
{
    std::uint8_t hashedKey[kSha256Size];
    if (keyLength > 64) {
        Sha256(key, keyLength, hashedKey);
        key = hashedKey;
        keyLength = kSha256Size;
    }
    std::uint8_t innerPad[64], outerPad[64];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint8_t k = i < keyLength ? key[i] : 0;
        innerPad[i] = static_cast<std::uint8_t>(k ^ 0x36);
        outerPad[i] = static_cast<std::uint8_t>(k ^ 0x5C);
    }
    Sha256Starts(ctx.inner);
    Sha256Update(ctx.inner, innerPad, 64);
    Sha256Starts(ctx.outer);
    Sha256Update(ctx.outer, outerPad, 64);
    SecureWipe(innerPad, sizeof innerPad);
    SecureWipe(outerPad, sizeof outerPad);
    SecureWipe(hashedKey, sizeof hashedKey);
}

void HmacSha256Update(HmacSha256Context& ctx, const std::uint8_t* data, std::size_t length)
{
    Sha256Update(ctx.inner, data, length);
}

void HmacSha256Finish(HmacSha256Context& ctx, std::uint8_t output[32])
{
    std::uint8_t innerDigest[kSha256Size];
    Sha256Finish(ctx.inner, innerDigest);
    Sha256Update(ctx.outer, innerDigest, sizeof innerDigest);
    Sha256Finish(ctx.outer, output);
    SecureWipe(innerDigest, sizeof innerDigest);
    SecureWipe(&ctx, sizeof ctx);
}

void HmacSha256(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* data, std::size_t length,
                std::uint8_t output[32])
{
    HmacSha256Context ctx;
    HmacSha256Starts(ctx, key, keyLength);
    HmacSha256Update(ctx, data, length);
    HmacSha256Finish(ctx, output);
}
