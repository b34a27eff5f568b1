#include <gtest/gtest.h>

#include <sstream>

#include "core/crypto/HmacSha256.h"
#include "core/crypto/Sha256.h"
#include "tests/core/crypto/CryptoPathTest.h"
#include "tests/support/TestSupport.h"

namespace {

class Sha256Test : public CryptoPathTest {};
INSTANTIATE_CRYPTO_PATHS(Sha256Test);

std::string Digest(const std::string& data)
{
    std::uint8_t out[32];
    Sha256(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), out);
    return ToHex(out, 32);
}

TEST_P(Sha256Test, Fips180Vectors)
{
    struct Case {
        const char* name;
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"56 bytes, two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"112 bytes",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Digest(c.message), c.digest);
    }
}

// Every length from 0 to 200 bytes crosses the padding edges (55/56 and 64
// bytes, and their next-block twins); an outside implementation gives the answers.
TEST_P(Sha256Test, PaddingEdgesAgreeWithPython)
{
    const ToolResult r = RunTool(
        {Python(), "-c",
         "import hashlib\n"
         "for n in range(201): print(hashlib.sha256(bytes((i * 7 + 3) & 255 for i in range(n))).hexdigest())"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    for (int n = 0; n <= 200; ++n) {
        std::string expected;
        std::getline(lines, expected);
        std::string message;
        for (int i = 0; i < n; ++i)
            message += static_cast<char>((i * 7 + 3) & 255);
        EXPECT_EQ(Digest(message), expected) << "length " << n;
    }
}

TEST_P(Sha256Test, PiecesGiveTheSameDigestAsOneUpdate)
{
    const std::string data = RandomBytes(5000, 3);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    const std::string whole = Digest(data);
    for (std::size_t piece : {1, 63, 64, 65, 1000}) {
        SCOPED_TRACE(piece);
        Sha256Context ctx;
        Sha256Starts(ctx);
        for (std::size_t at = 0; at < data.size(); at += piece)
            Sha256Update(ctx, bytes + at, std::min(piece, data.size() - at));
        Sha256Update(ctx, bytes, 0);
        std::uint8_t out[32];
        Sha256Finish(ctx, out);
        EXPECT_EQ(ToHex(out, 32), whole);
    }
}

// RFC 4231 test cases 1-7 (case 5 is compared on its first 128 bits).
TEST_P(Sha256Test, HmacRfc4231Vectors)
{
    struct Case {
        const char* name;
        std::string key;
        std::string data;
        const char* mac;
    };
    const Case cases[] = {
        {"1", std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"),
         std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"5", std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {"6", std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t out[32];
        HmacSha256(reinterpret_cast<const std::uint8_t*>(c.key.data()), c.key.size(),
                   reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size(), out);
        const std::string expected = c.mac;
        EXPECT_EQ(ToHex(out, 32).substr(0, expected.size()), expected);
    }
}

TEST_P(Sha256Test, HmacInPiecesMatchesOneShot)
{
    const std::string key = RandomBytes(32, 8);
    const std::string data = RandomBytes(300000, 9);
    const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
    const auto* d = reinterpret_cast<const std::uint8_t*>(data.data());
    std::uint8_t whole[32], pieces[32];
    HmacSha256(k, key.size(), d, data.size(), whole);
    HmacSha256Context ctx;
    HmacSha256Starts(ctx, k, key.size());
    for (std::size_t at = 0; at < data.size(); at += 65537)
        HmacSha256Update(ctx, d + at, std::min<std::size_t>(65537, data.size() - at));
    HmacSha256Finish(ctx, pieces);
    EXPECT_EQ(ToHex(pieces, 32), ToHex(whole, 32));

    const ToolResult r = RunTool({Python(), "-c",
                                  "import hmac, hashlib, sys\n"
                                  "d = sys.stdin.buffer.read()\n"
                                  "print(hmac.new(d[:32], d[32:], hashlib.sha256).hexdigest())"},
                                 key + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ToHex(whole, 32) + "\n", r.output);
}

}  // namespace
