#pragma once

#include <cstddef>
#include <cstdint>

// SHA-NI compression of whole blocks; callers check CryptoCpu::UseShaInstructions().
void Sha256NiBlocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks);

// The 64 round constants of FIPS 180-2, shared with the portable code.
extern const std::uint32_t kSha256RoundConstants[64];
