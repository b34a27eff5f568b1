#include "core/crypto/Sha256.h"

#include <algorithm>
#include <cstring>

#include "core/common/ByteOrder.h"
#include "core/crypto/CryptoCpu.h"
#include "core/crypto/Sha256Ni.h"

const std::uint32_t kSha256RoundConstants[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

namespace {

inline std::uint32_t RotR(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline std::uint32_t BigSigma0(std::uint32_t x) { return RotR(x, 2) ^ RotR(x, 13) ^ RotR(x, 22); }
inline std::uint32_t BigSigma1(std::uint32_t x) { return RotR(x, 6) ^ RotR(x, 11) ^ RotR(x, 25); }
inline std::uint32_t SmallSigma0(std::uint32_t x) { return RotR(x, 7) ^ RotR(x, 18) ^ (x >> 3); }
inline std::uint32_t SmallSigma1(std::uint32_t x) { return RotR(x, 17) ^ RotR(x, 19) ^ (x >> 10); }

// Next message word in a ring of 16: W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16].
inline std::uint32_t Schedule(std::uint32_t w[16], int t)
{
    return w[t & 15] += SmallSigma1(w[(t - 2) & 15]) + w[(t - 7) & 15] + SmallSigma0(w[(t - 15) & 15]);
}

// One round with the working variables renamed instead of shifted: eight calls
// with rotated arguments make one full turn.
#define HB_SHA256_ROUND(a, b, c, d, e, f, g, h, t, word)                                            \
    do {                                                                                          \
        const std::uint32_t t1 = h + BigSigma1(e) + (g ^ (e & (f ^ g))) + kSha256RoundConstants[t] + (word); \
        const std::uint32_t t2 = BigSigma0(a) + ((a & b) | (c & (a | b)));                        \
        d += t1;                                                                                  \
        h = t1 + t2;                                                                              \
    } while (0)

#define HB_SHA256_EIGHT(t, word)                            \
    HB_SHA256_ROUND(a, b, c, d, e, f, g, h, (t) + 0, word((t) + 0)); \
    HB_SHA256_ROUND(h, a, b, c, d, e, f, g, (t) + 1, word((t) + 1)); \
    HB_SHA256_ROUND(g, h, a, b, c, d, e, f, (t) + 2, word((t) + 2)); \
    HB_SHA256_ROUND(f, g, h, a, b, c, d, e, (t) + 3, word((t) + 3)); \
    HB_SHA256_ROUND(e, f, g, h, a, b, c, d, (t) + 4, word((t) + 4)); \
    HB_SHA256_ROUND(d, e, f, g, h, a, b, c, (t) + 5, word((t) + 5)); \
    HB_SHA256_ROUND(c, d, e, f, g, h, a, b, (t) + 6, word((t) + 6)); \
    HB_SHA256_ROUND(b, c, d, e, f, g, h, a, (t) + 7, word((t) + 7))

void PortableBlocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks)
{
    for (; blocks > 0; --blocks, data += 64) {
        std::uint32_t w[16];
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
#define HB_LOAD(t) (w[t] = LoadBe32(data + 4 * (t)))
#define HB_NEXT(t) Schedule(w, t)
        HB_SHA256_EIGHT(0, HB_LOAD);
        HB_SHA256_EIGHT(8, HB_LOAD);
        for (int t = 16; t < 64; t += 8) {
            HB_SHA256_EIGHT(t, HB_NEXT);
        }
#undef HB_LOAD
#undef HB_NEXT
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#undef HB_SHA256_EIGHT
#undef HB_SHA256_ROUND

void AddLength(Sha256Context& ctx, std::size_t length)
{
    const std::uint64_t low = static_cast<std::uint64_t>(ctx.total[0]) + length;
    ctx.total[0] = static_cast<std::uint32_t>(low);
    ctx.total[1] += static_cast<std::uint32_t>(low >> 32);
}

}  // namespace

void Sha256Blocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks)
{
    if (blocks == 0)
        return;
    if (CryptoCpu::UseShaInstructions())
        Sha256NiBlocks(state, data, blocks);
    else
        PortableBlocks(state, data, blocks);
}

void Sha256Starts(Sha256Context& ctx)
{
    ctx.total[0] = 0;
    ctx.total[1] = 0;
    ctx.state[0] = 0x6A09E667;
    ctx.state[1] = 0xBB67AE85;
    ctx.state[2] = 0x3C6EF372;
    ctx.state[3] = 0xA54FF53A;
    ctx.state[4] = 0x510E527F;
    ctx.state[5] = 0x9B05688C;
    ctx.state[6] = 0x1F83D9AB;
    ctx.state[7] = 0x5BE0CD19;
}

void Sha256Process(Sha256Context& ctx, const std::uint8_t block[64]) { Sha256Blocks(ctx.state, block, 1); }

void Sha256Update(Sha256Context& ctx, const std::uint8_t* data, std::size_t length)
{
    if (length == 0)
        return;
    std::size_t used = ctx.total[0] & 0x3F;
    AddLength(ctx, length);
    if (used > 0) {
        const std::size_t take = std::min<std::size_t>(64 - used, length);
        std::memcpy(ctx.buffer + used, data, take);
        data += take;
        length -= take;
        if (used + take < 64)
            return;
        Sha256Blocks(ctx.state, ctx.buffer, 1);
    }
    const std::size_t blocks = length / 64;
    Sha256Blocks(ctx.state, data, blocks);
    data += blocks * 64;
    length -= blocks * 64;
    if (length > 0)
        std::memcpy(ctx.buffer, data, length);
}

void Sha256Finish(Sha256Context& ctx, std::uint8_t output[32])
{
    const std::uint32_t high = (ctx.total[1] << 3) | (ctx.total[0] >> 29);
    const std::uint32_t low = ctx.total[0] << 3;
    std::uint8_t length[8];
    StoreBe32(length, high);
    StoreBe32(length + 4, low);

    static const std::uint8_t kPadding[64] = {0x80};
    const std::size_t used = ctx.total[0] & 0x3F;
    const std::size_t pad = (used < 56) ? (56 - used) : (120 - used);
    Sha256Update(ctx, kPadding, pad);
    Sha256Update(ctx, length, 8);
    for (int i = 0; i < 8; ++i)
        StoreBe32(output + 4 * i, ctx.state[i]);
}

void Sha256(const std::uint8_t* data, std::size_t length, std::uint8_t output[32])
{
    Sha256Context ctx;
    Sha256Starts(ctx);
    Sha256Update(ctx, data, length);
    Sha256Finish(ctx, output);
}
