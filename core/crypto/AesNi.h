#pragma once

#include <cstddef>
#include <cstdint>

// AES-NI kernels; callers check CryptoCpu::UseAesInstructions() first.
// Round keys are the byte-order arrays of AesContext.
void AesNiEncryptBlock(const std::uint8_t* roundKeys, int rounds, const std::uint8_t input[16],
                       std::uint8_t output[16]);
void AesNiDecryptBlock(const std::uint8_t* roundKeys, int rounds, const std::uint8_t input[16],
                       std::uint8_t output[16]);
void AesNiCbcEncrypt(const std::uint8_t* roundKeys, int rounds, std::uint8_t iv[16], const std::uint8_t* input,
                     std::uint8_t* output, std::size_t blocks);
void AesNiCbcDecrypt(const std::uint8_t* roundKeys, int rounds, std::uint8_t iv[16], const std::uint8_t* input,
                     std::uint8_t* output, std::size_t blocks);
