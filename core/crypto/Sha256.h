#pragma once

#include <cstddef>
#include <cstdint>

// SHA-256 (FIPS 180-2). Contexts belong to their callers. The processor's SHA
// instructions are used when present (see CryptoCpu); the portable code gives
// the same digest.
struct Sha256Context {
    std::uint32_t total[2];  // bytes processed: low word, then overflows of it
    std::uint32_t state[8];
    std::uint8_t buffer[64];
};

constexpr std::size_t kSha256Size = 32;

void Sha256Starts(Sha256Context& context);
void Sha256Process(Sha256Context& context, const std::uint8_t block[64]);
void Sha256Update(Sha256Context& context, const std::uint8_t* data, std::size_t length);
void Sha256Finish(Sha256Context& context, std::uint8_t output[32]);

// Whole blocks straight into a state: the bulk path of Sha256Update.
void Sha256Blocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks);

// One-shot digest.
void Sha256(const std::uint8_t* data, std::size_t length, std::uint8_t output[32]);
