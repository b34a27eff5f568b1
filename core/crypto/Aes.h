#pragma once

#include <cstddef>
#include <cstdint>

// AES with a 256-bit key (FIPS-197). Contexts belong to their callers; several
// threads may use their own contexts at once. The processor's AES instructions
// are used when present (see CryptoCpu); the table code gives the same bytes.
struct AesContext {
    // Round-key words hold four key bytes big-endian, as FIPS-197 numbers them.
    std::uint32_t encryptKeys[64];
    std::uint32_t decryptKeys[64];  // equivalent inverse cipher (FIPS-197 5.3.5)
    int rounds;
    // The same round keys in byte order, as the AES instructions load them.
    alignas(16) std::uint8_t encryptBytes[15 * 16];
    alignas(16) std::uint8_t decryptBytes[15 * 16];
};

// Computes the process-wide tables once; AesSetKey calls it, so callers need not.
void AesGenerateTables();

// Expands a 32-byte key (14 rounds). Always returns 0.
int AesSetKey(AesContext& context, const std::uint8_t key[32]);

// One block; input and output may be the same buffer.
void AesEncryptBlock(const AesContext& context, const std::uint8_t input[16], std::uint8_t output[16]);
void AesDecryptBlock(const AesContext& context, const std::uint8_t input[16], std::uint8_t output[16]);

// CBC over whole blocks. `iv` carries the chaining value in and out, so a long
// stream can be processed in pieces. Input and output may be the same buffer.
void AesCbcEncrypt(const AesContext& context, std::uint8_t iv[16], const std::uint8_t* input,
                   std::uint8_t* output, std::size_t blocks);
void AesCbcDecrypt(const AesContext& context, std::uint8_t iv[16], const std::uint8_t* input,
                   std::uint8_t* output, std::size_t blocks);
