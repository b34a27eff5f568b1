#include "core/crypto/AesNi.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// Only these functions carry the instruction-set attributes, so the rest of the
// build stays generic and runs on any x86-64.
#define HARBELL_AESNI __attribute__((target("aes,sse4.1")))

namespace {

struct RoundKeys {
    __m128i k[15];
};

HARBELL_AESNI inline RoundKeys Load(const std::uint8_t* bytes, int rounds)
{
    RoundKeys keys;
    for (int r = 0; r <= rounds; ++r)
        keys.k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * r));
    return keys;
}

HARBELL_AESNI inline __m128i Encrypt(const RoundKeys& keys, int rounds, __m128i b)
{
    b = _mm_xor_si128(b, keys.k[0]);
    for (int r = 1; r < rounds; ++r)
        b = _mm_aesenc_si128(b, keys.k[r]);
    return _mm_aesenclast_si128(b, keys.k[rounds]);
}

HARBELL_AESNI inline __m128i Decrypt(const RoundKeys& keys, int rounds, __m128i b)
{
    b = _mm_xor_si128(b, keys.k[0]);
    for (int r = 1; r < rounds; ++r)
        b = _mm_aesdec_si128(b, keys.k[r]);
    return _mm_aesdeclast_si128(b, keys.k[rounds]);
}

}  // namespace

HARBELL_AESNI void AesNiEncryptBlock(const std::uint8_t* roundKeys, int rounds, const std::uint8_t input[16],
                                     std::uint8_t output[16])
{
    const RoundKeys keys = Load(roundKeys, rounds);
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output), Encrypt(keys, rounds, b));
}

HARBELL_AESNI void AesNiDecryptBlock(const std::uint8_t* roundKeys, int rounds, const std::uint8_t input[16],
                                     std::uint8_t output[16])
{
    const RoundKeys keys = Load(roundKeys, rounds);
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output), Decrypt(keys, rounds, b));
}

HARBELL_AESNI void AesNiCbcEncrypt(const std::uint8_t* roundKeys, int rounds, std::uint8_t iv[16],
                                   const std::uint8_t* input, std::uint8_t* output, std::size_t blocks)
{
    const RoundKeys keys = Load(roundKeys, rounds);
    __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    for (std::size_t i = 0; i < blocks; ++i) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16 * i));
        chain = Encrypt(keys, rounds, _mm_xor_si128(p, chain));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 16 * i), chain);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(iv), chain);
}

// CBC decryption has no chain between blocks, so eight are kept in flight to
// cover the latency of the round instruction.
HARBELL_AESNI void AesNiCbcDecrypt(const std::uint8_t* roundKeys, int rounds, std::uint8_t iv[16],
                                   const std::uint8_t* input, std::uint8_t* output, std::size_t blocks)
{
    constexpr std::size_t kLanes = 8;
    const RoundKeys keys = Load(roundKeys, rounds);
    __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i c[kLanes], b[kLanes];
        for (std::size_t l = 0; l < kLanes; ++l) {
            c[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16 * (i + l)));
            b[l] = _mm_xor_si128(c[l], keys.k[0]);
        }
        for (int r = 1; r < rounds; ++r)
            for (std::size_t l = 0; l < kLanes; ++l)
                b[l] = _mm_aesdec_si128(b[l], keys.k[r]);
        for (std::size_t l = 0; l < kLanes; ++l)
            b[l] = _mm_aesdeclast_si128(b[l], keys.k[rounds]);
        b[0] = _mm_xor_si128(b[0], chain);
        for (std::size_t l = 1; l < kLanes; ++l)
            b[l] = _mm_xor_si128(b[l], c[l - 1]);
        chain = c[kLanes - 1];
        for (std::size_t l = 0; l < kLanes; ++l)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 16 * (i + l)), b[l]);
    }
    for (; i < blocks; ++i) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16 * i));
        const __m128i p = _mm_xor_si128(Decrypt(keys, rounds, c), chain);
        chain = c;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 16 * i), p);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(iv), chain);
}

#else

#include <cstdlib>

// Never reached: CryptoCpu reports no AES instructions off x86.
void AesNiEncryptBlock(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*) { std::abort(); }
void AesNiDecryptBlock(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*) { std::abort(); }
void AesNiCbcEncrypt(const std::uint8_t*, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) { std::abort(); }
void AesNiCbcDecrypt(const std::uint8_t*, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) { std::abort(); }

#endif
