#include "core/common/Crc32.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Below this, zlib's table-driven CRC is as quick as folding.
constexpr size_t kFoldMinimum = 128;

#if defined(__x86_64__)

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The lane carried over the distance `constant` stands for, added to the next 16 bytes.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i constant, __m128i next)
{
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(lane, constant, 0x00), _mm_clmulepi64_si128(lane, constant, 0x11)), next);
}

// CRC-32 by carry-less multiplication: the data is folded 64 bytes at a time into four
// 128-bit lanes, the lanes into one, and that one's 16 bytes, whose CRC with a zero register
// is the data's, go through zlib with the rest. The constants are x^n mod P, bit-reflected,
// for folding over 512 and 128 bits.
__attribute__((target("pclmul,sse2"))) uint32_t FoldedCrc(uint32_t crc, const unsigned char* data, size_t size)
{
    const __m128i fold512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i fold128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = Load(data + 16);
    __m128i x2 = Load(data + 32);
    __m128i x3 = Load(data + 48);
    data += 64;
    size -= 64;
    while (size >= 64) {
        x0 = Fold(x0, fold512, Load(data));
        x1 = Fold(x1, fold512, Load(data + 16));
        x2 = Fold(x2, fold512, Load(data + 32));
        x3 = Fold(x3, fold512, Load(data + 48));
        data += 64;
        size -= 64;
    }
    __m128i x = Fold(x0, fold128, x1);
    x = Fold(x, fold128, x2);
    x = Fold(x, fold128, x3);
    while (size >= 16) {
        x = Fold(x, fold128, Load(data));
        data += 16;
        size -= 16;
    }
    unsigned char folded[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), x);
    const auto value = static_cast<uint32_t>(crc32_z(0xFFFFFFFFu, folded, sizeof folded));
    return static_cast<uint32_t>(crc32_z(value, data, size));
}

bool CanFold()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return can;
}

#endif

}  // namespace

uint32_t Crc32Of(uint32_t crc, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
    if (size >= kFoldMinimum && CanFold())
        return FoldedCrc(crc, bytes, size);
#endif
    return static_cast<uint32_t>(crc32_z(crc, bytes, size));
}

void Crc32::Update(const void* data, size_t size)
{
    m_value = Crc32Of(m_value, data, size);
}

std::string Crc32::ToHex() const
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", m_value);
    return text;
}
