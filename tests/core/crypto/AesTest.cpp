#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/crypto/Aes.h"
#include "tests/core/crypto/CryptoPathTest.h"
#include "tests/support/TestSupport.h"

namespace {

class AesTest : public CryptoPathTest {};
INSTANTIATE_CRYPTO_PATHS(AesTest);

AesContext KeyFromHex(const std::string& hex)
{
    AesContext ctx;
    const auto key = FromHex(hex);
    EXPECT_EQ(AesSetKey(ctx, key.data()), 0);
    return ctx;
}

TEST_P(AesTest, Fips197AppendixC3)
{
    const AesContext ctx = KeyFromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const auto plain = FromHex("00112233445566778899aabbccddeeff");
    const auto cipher = FromHex("8ea2b7ca516745bfeafc49904b496089");
    std::uint8_t out[16];
    AesEncryptBlock(ctx, plain.data(), out);
    EXPECT_EQ(ToHex(out, 16), ToHex(cipher));
    AesDecryptBlock(ctx, out, out);  // in place
    EXPECT_EQ(ToHex(out, 16), ToHex(plain));

    std::uint8_t block[16];
    std::memcpy(block, plain.data(), 16);
    AesEncryptBlock(ctx, block, block);
    EXPECT_EQ(ToHex(block, 16), ToHex(cipher));
}

TEST_P(AesTest, Fips197AppendixA3KeyExpansion)
{
    const AesContext ctx = KeyFromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    EXPECT_EQ(ctx.rounds, 14);
    EXPECT_EQ(ctx.encryptKeys[8], 0x9ba35411u);
    EXPECT_EQ(ctx.encryptKeys[9], 0x8e6925afu);
    EXPECT_EQ(ctx.encryptKeys[59], 0x706c631eu);
    // The first and last decryption round keys are the last and first encryption keys.
    EXPECT_EQ(ctx.decryptKeys[0], ctx.encryptKeys[56]);
    EXPECT_EQ(ctx.decryptKeys[59], ctx.encryptKeys[3]);
}

// NIST SP 800-38A F.2.5/F.2.6: AES-256 CBC over four blocks.
TEST_P(AesTest, Sp80038aCbcVectors)
{
    const AesContext ctx = KeyFromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const auto plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher =
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
    auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
    std::vector<std::uint8_t> out(plain.size());
    AesCbcEncrypt(ctx, iv.data(), plain.data(), out.data(), 4);
    EXPECT_EQ(ToHex(out), cipher);
    EXPECT_EQ(ToHex(iv), cipher.substr(96));  // the chaining value carries on

    iv = FromHex("000102030405060708090a0b0c0d0e0f");
    AesCbcDecrypt(ctx, iv.data(), out.data(), out.data(), 4);
    EXPECT_EQ(ToHex(out), ToHex(plain));
}

// The pipelined decryption handles eight blocks at a time; every count around
// that, split into uneven pieces, must match block-by-block CBC.
TEST_P(AesTest, CbcMatchesSingleBlocksForEveryCount)
{
    const AesContext ctx = KeyFromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string data = RandomBytes(16 * 40, 11);
    const auto* plain = reinterpret_cast<const std::uint8_t*>(data.data());
    for (std::size_t blocks = 0; blocks <= 40; ++blocks) {
        SCOPED_TRACE(blocks);
        std::uint8_t chain[16] = {1, 2, 3};
        std::vector<std::uint8_t> expected(16 * blocks);
        for (std::size_t b = 0; b < blocks; ++b) {
            std::uint8_t x[16];
            for (int i = 0; i < 16; ++i)
                x[i] = plain[16 * b + i] ^ chain[i];
            AesEncryptBlock(ctx, x, &expected[16 * b]);
            std::memcpy(chain, &expected[16 * b], 16);
        }

        std::uint8_t iv[16] = {1, 2, 3};
        std::vector<std::uint8_t> cipher(16 * blocks);
        const std::size_t first = blocks / 3;
        AesCbcEncrypt(ctx, iv, plain, cipher.data(), first);
        AesCbcEncrypt(ctx, iv, plain + 16 * first, cipher.data() + 16 * first, blocks - first);
        ASSERT_EQ(ToHex(cipher), ToHex(expected));

        std::uint8_t iv2[16] = {1, 2, 3};
        std::vector<std::uint8_t> back = cipher;
        const std::size_t split = blocks > 9 ? 9 : blocks;
        AesCbcDecrypt(ctx, iv2, back.data(), back.data(), split);
        AesCbcDecrypt(ctx, iv2, back.data() + 16 * split, back.data() + 16 * split, blocks - split);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), plain));
        EXPECT_EQ(ToHex(iv2, 16), blocks ? ToHex(&cipher[16 * (blocks - 1)], 16) : ToHex(iv, 16));
    }
}

// A check against an outside implementation over many blocks.
TEST_P(AesTest, CbcAgreesWithOpenssl)
{
    if (!HaveTool("openssl"))
        GTEST_SKIP() << "openssl not installed";
    const std::string key = "8d2e60365f17c7df1040d7501b4a7b5a59f0b8d6c8e1b4a3f2e1d0c9b8a79685";
    const std::string ivHex = "f0e1d2c3b4a5968778695a4b3c2d1e0f";
    const std::string data = RandomBytes(16 * 1000, 5);
    const ToolResult r = RunTool({"openssl", "enc", "-aes-256-cbc", "-nopad", "-K", key, "-iv", ivHex}, data);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const AesContext ctx = KeyFromHex(key);
    auto iv = FromHex(ivHex);
    std::vector<std::uint8_t> out(data.size());
    AesCbcEncrypt(ctx, iv.data(), reinterpret_cast<const std::uint8_t*>(data.data()), out.data(), 1000);
    EXPECT_EQ(ToHex(out), ToHex(r.output));
}

}  // namespace
