#include "core/crypto/Aes.h"

#include <cstring>
#include <mutex>

#include "core/common/ByteOrder.h"
#include "core/crypto/AesNi.h"
#include "core/crypto/CryptoCpu.h"

namespace {

// Computed from the powers of 3 in GF(2^8) mod 0x11B rather than stored, so the
// source holds no long hex tables to mistype.
struct AesTables {
    std::uint8_t fsb[256];   // S-box
    std::uint8_t rsb[256];   // inverse S-box
    std::uint32_t ft[4][256];  // SubBytes + ShiftRows + MixColumns, one per row
    std::uint32_t rt[4][256];  // the inverse, with InvMixColumns
    std::uint32_t rcon[10];
    std::uint32_t kt[4][256];  // InvMixColumns of one byte of a round-key word
};

AesTables g_tables;
std::once_flag g_tablesOnce;

inline std::uint8_t XTime(std::uint8_t x)
{
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

inline std::uint32_t RotR8(std::uint32_t x) { return (x >> 8) | (x << 24); }

void Generate()
{
    AesTables& t = g_tables;
    int pow[256], log[256];
    int x = 1;
    for (int i = 0; i < 256; ++i) {
        pow[i] = x;
        log[x] = i;
        x = (x ^ XTime(static_cast<std::uint8_t>(x))) & 0xFF;
    }
    auto mul = [&](int a, int b) -> std::uint32_t {
        return (a && b) ? static_cast<std::uint32_t>(pow[(log[a] + log[b]) % 255]) : 0u;
    };

    x = 1;
    for (int i = 0; i < 10; ++i) {
        t.rcon[i] = static_cast<std::uint32_t>(x) << 24;
        x = XTime(static_cast<std::uint8_t>(x));
    }

    t.fsb[0x00] = 0x63;
    t.rsb[0x63] = 0x00;
    for (int i = 1; i < 256; ++i) {
        int inv = pow[255 - log[i]];
        int y = inv;
        int s = inv;
        for (int r = 0; r < 4; ++r) {
            y = ((y << 1) | (y >> 7)) & 0xFF;
            s ^= y;
        }
        s ^= 0x63;
        t.fsb[i] = static_cast<std::uint8_t>(s);
        t.rsb[s] = static_cast<std::uint8_t>(i);
    }

    for (int i = 0; i < 256; ++i) {
        const int s = t.fsb[i];
        const std::uint32_t f = (mul(s, 2) << 24) | (static_cast<std::uint32_t>(s) << 16) |
                                (static_cast<std::uint32_t>(s) << 8) | mul(s, 3);
        const int r = t.rsb[i];
        const std::uint32_t v = (mul(r, 0x0E) << 24) | (mul(r, 0x09) << 16) | (mul(r, 0x0D) << 8) | mul(r, 0x0B);
        t.ft[0][i] = f;
        t.rt[0][i] = v;
        for (int k = 1; k < 4; ++k) {
            t.ft[k][i] = RotR8(t.ft[k - 1][i]);
            t.rt[k][i] = RotR8(t.rt[k - 1][i]);
        }
    }
    // rt applies InvSubBytes first, so feeding it the S-box output leaves InvMixColumns alone.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k)
            t.kt[k][i] = t.rt[k][t.fsb[i]];
}

inline std::uint32_t SubWord(std::uint32_t w)
{
    const std::uint8_t* s = g_tables.fsb;
    return (static_cast<std::uint32_t>(s[w >> 24]) << 24) | (static_cast<std::uint32_t>(s[(w >> 16) & 0xFF]) << 16) |
           (static_cast<std::uint32_t>(s[(w >> 8) & 0xFF]) << 8) | s[w & 0xFF];
}

void PortableEncrypt(const AesContext& ctx, const std::uint8_t in[16], std::uint8_t out[16])
{
    const AesTables& t = g_tables;
    const std::uint32_t* rk = ctx.encryptKeys;
    std::uint32_t x0 = LoadBe32(in) ^ rk[0];
    std::uint32_t x1 = LoadBe32(in + 4) ^ rk[1];
    std::uint32_t x2 = LoadBe32(in + 8) ^ rk[2];
    std::uint32_t x3 = LoadBe32(in + 12) ^ rk[3];
    for (int r = 1; r < ctx.rounds; ++r) {
        rk += 4;
        const std::uint32_t y0 = rk[0] ^ t.ft[0][x0 >> 24] ^ t.ft[1][(x1 >> 16) & 0xFF] ^
                                 t.ft[2][(x2 >> 8) & 0xFF] ^ t.ft[3][x3 & 0xFF];
        const std::uint32_t y1 = rk[1] ^ t.ft[0][x1 >> 24] ^ t.ft[1][(x2 >> 16) & 0xFF] ^
                                 t.ft[2][(x3 >> 8) & 0xFF] ^ t.ft[3][x0 & 0xFF];
        const std::uint32_t y2 = rk[2] ^ t.ft[0][x2 >> 24] ^ t.ft[1][(x3 >> 16) & 0xFF] ^
                                 t.ft[2][(x0 >> 8) & 0xFF] ^ t.ft[3][x1 & 0xFF];
        const std::uint32_t y3 = rk[3] ^ t.ft[0][x3 >> 24] ^ t.ft[1][(x0 >> 16) & 0xFF] ^
                                 t.ft[2][(x1 >> 8) & 0xFF] ^ t.ft[3][x2 & 0xFF];
        x0 = y0;
        x1 = y1;
        x2 = y2;
        x3 = y3;
    }
    rk += 4;
    const std::uint8_t* s = t.fsb;
    auto last = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
        return k ^ ((static_cast<std::uint32_t>(s[a >> 24]) << 24) | (static_cast<std::uint32_t>(s[(b >> 16) & 0xFF]) << 16) |
                     (static_cast<std::uint32_t>(s[(c >> 8) & 0xFF]) << 8) | s[d & 0xFF]);
    };
    const std::uint32_t y0 = last(x0, x1, x2, x3, rk[0]);
    const std::uint32_t y1 = last(x1, x2, x3, x0, rk[1]);
    const std::uint32_t y2 = last(x2, x3, x0, x1, rk[2]);
    const std::uint32_t y3 = last(x3, x0, x1, x2, rk[3]);
    StoreBe32(out, y0);
    StoreBe32(out + 4, y1);
    StoreBe32(out + 8, y2);
    StoreBe32(out + 12, y3);
}

void PortableDecrypt(const AesContext& ctx, const std::uint8_t in[16], std::uint8_t out[16])
{
    const AesTables& t = g_tables;
    const std::uint32_t* rk = ctx.decryptKeys;
    std::uint32_t x0 = LoadBe32(in) ^ rk[0];
    std::uint32_t x1 = LoadBe32(in + 4) ^ rk[1];
    std::uint32_t x2 = LoadBe32(in + 8) ^ rk[2];
    std::uint32_t x3 = LoadBe32(in + 12) ^ rk[3];
    for (int r = 1; r < ctx.rounds; ++r) {
        rk += 4;
        const std::uint32_t y0 = rk[0] ^ t.rt[0][x0 >> 24] ^ t.rt[1][(x3 >> 16) & 0xFF] ^
                                 t.rt[2][(x2 >> 8) & 0xFF] ^ t.rt[3][x1 & 0xFF];
        const std::uint32_t y1 = rk[1] ^ t.rt[0][x1 >> 24] ^ t.rt[1][(x0 >> 16) & 0xFF] ^
                                 t.rt[2][(x3 >> 8) & 0xFF] ^ t.rt[3][x2 & 0xFF];
        const std::uint32_t y2 = rk[2] ^ t.rt[0][x2 >> 24] ^ t.rt[1][(x1 >> 16) & 0xFF] ^
                                 t.rt[2][(x0 >> 8) & 0xFF] ^ t.rt[3][x3 & 0xFF];
        const std::uint32_t y3 = rk[3] ^ t.rt[0][x3 >> 24] ^ t.rt[1][(x2 >> 16) & 0xFF] ^
                                 t.rt[2][(x1 >> 8) & 0xFF] ^ t.rt[3][x0 & 0xFF];
        x0 = y0;
        x1 = y1;
        x2 = y2;
        x3 = y3;
    }
    rk += 4;
    const std::uint8_t* s = t.rsb;
    auto last = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
        return k ^ ((static_cast<std::uint32_t>(s[a >> 24]) << 24) | (static_cast<std::uint32_t>(s[(b >> 16) & 0xFF]) << 16) |
                     (static_cast<std::uint32_t>(s[(c >> 8) & 0xFF]) << 8) | s[d & 0xFF]);
    };
    const std::uint32_t y0 = last(x0, x3, x2, x1, rk[0]);
    const std::uint32_t y1 = last(x1, x0, x3, x2, rk[1]);
    const std::uint32_t y2 = last(x2, x1, x0, x3, rk[2]);
    const std::uint32_t y3 = last(x3, x2, x1, x0, rk[3]);
    StoreBe32(out, y0);
    StoreBe32(out + 4, y1);
    StoreBe32(out + 8, y2);
    StoreBe32(out + 12, y3);
}

}  // namespace

void AesGenerateTables() { std::call_once(g_tablesOnce, Generate); }

int AesSetKey(AesContext& ctx, const std::uint8_t key[32])
{
    AesGenerateTables();
    const AesTables& t = g_tables;
    constexpr int nk = 8;
    ctx.rounds = 14;
    const int words = 4 * (ctx.rounds + 1);
    std::uint32_t* w = ctx.encryptKeys;
    for (int i = 0; i < nk; ++i)
        w[i] = LoadBe32(key + 4 * i);
    for (int i = nk; i < words; ++i) {
        std::uint32_t temp = w[i - 1];
        if (i % nk == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ t.rcon[i / nk - 1];
        else if (i % nk == 4)
            temp = SubWord(temp);
        w[i] = w[i - nk] ^ temp;
    }
    for (int i = words; i < 64; ++i)
        w[i] = 0;

    std::uint32_t* d = ctx.decryptKeys;
    for (int k = 0; k < 4; ++k) {
        d[k] = w[ctx.rounds * 4 + k];
        d[ctx.rounds * 4 + k] = w[k];
    }
    for (int r = 1; r < ctx.rounds; ++r) {
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t v = w[(ctx.rounds - r) * 4 + k];
            d[r * 4 + k] = t.kt[0][v >> 24] ^ t.kt[1][(v >> 16) & 0xFF] ^ t.kt[2][(v >> 8) & 0xFF] ^ t.kt[3][v & 0xFF];
        }
    }
    for (int i = words; i < 64; ++i)
        d[i] = 0;

    for (int i = 0; i < words; ++i) {
        StoreBe32(ctx.encryptBytes + 4 * i, w[i]);
        StoreBe32(ctx.decryptBytes + 4 * i, d[i]);
    }
    return 0;
}

void AesEncryptBlock(const AesContext& ctx, const std::uint8_t input[16], std::uint8_t output[16])
{
    if (CryptoCpu::UseAesInstructions())
        AesNiEncryptBlock(ctx.encryptBytes, ctx.rounds, input, output);
    else
        PortableEncrypt(ctx, input, output);
}

void AesDecryptBlock(const AesContext& ctx, const std::uint8_t input[16], std::uint8_t output[16])
{
    if (CryptoCpu::UseAesInstructions())
        AesNiDecryptBlock(ctx.decryptBytes, ctx.rounds, input, output);
    else
        PortableDecrypt(ctx, input, output);
}

void AesCbcEncrypt(const AesContext& ctx, std::uint8_t iv[16], const std::uint8_t* input, std::uint8_t* output,
                   std::size_t blocks)
{
    if (CryptoCpu::UseAesInstructions()) {
        AesNiCbcEncrypt(ctx.encryptBytes, ctx.rounds, iv, input, output, blocks);
        return;
    }
    for (std::size_t b = 0; b < blocks; ++b, input += 16, output += 16) {
        std::uint8_t block[16];
        for (int i = 0; i < 16; ++i)
            block[i] = input[i] ^ iv[i];
        PortableEncrypt(ctx, block, output);
        std::memcpy(iv, output, 16);
    }
}

void AesCbcDecrypt(const AesContext& ctx, std::uint8_t iv[16], const std::uint8_t* input, std::uint8_t* output,
                   std::size_t blocks)
{
    if (CryptoCpu::UseAesInstructions()) {
        AesNiCbcDecrypt(ctx.decryptBytes, ctx.rounds, iv, input, output, blocks);
        return;
    }
    for (std::size_t b = 0; b < blocks; ++b, input += 16, output += 16) {
        std::uint8_t cipher[16];
        std::memcpy(cipher, input, 16);  // input may be the output
        PortableDecrypt(ctx, cipher, output);
        for (int i = 0; i < 16; ++i)
            output[i] ^= iv[i];
        std::memcpy(iv, cipher, 16);
    }
}
