#include "core/crypto/Sha256Ni.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define HARBELL_SHANI __attribute__((target("sha,ssse3,sse4.1")))

// The instructions keep the state as the two halves ABEF and CDGH; each
// sha256rnds2 performs two rounds, so four message words take two of them.
HARBELL_SHANI void Sha256NiBlocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);

    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));           // DCBA
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));    // HGFE
    tmp = _mm_shuffle_epi32(tmp, 0xB1);                                               // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B);                                         // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);                                 // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);                                      // CDGH

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefSave = state0;
        const __m128i cdghSave = state1;
        __m128i m[4];
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            __m128i& cur = m[g & 3];
            if (g < 4) {
                cur = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), byteSwap);
            } else {
                const __m128i& prev1 = m[(g + 3) & 3];  // words of group g-1
                const __m128i& prev2 = m[(g + 2) & 3];  // group g-2
                const __m128i& prev3 = m[(g + 1) & 3];  // group g-3
                cur = _mm_sha256msg1_epu32(cur, prev3);
                cur = _mm_add_epi32(cur, _mm_alignr_epi8(prev1, prev2, 4));
                cur = _mm_sha256msg2_epu32(cur, prev1);
            }
            __m128i msg = _mm_add_epi32(
                cur, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * g)));
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
        }
        state0 = _mm_add_epi32(state0, abefSave);
        state1 = _mm_add_epi32(state1, cdghSave);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);         // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);      // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);   // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);      // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

#else

#include <cstdlib>

void Sha256NiBlocks(std::uint32_t*, const std::uint8_t*, std::size_t) { std::abort(); }

#endif
