#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sstream>

#include "core/crypto/AESCryptWorkerThreads.h"
#include "platform/fake/FakeRandom.h"
#include "tests/core/crypto/AesCryptTestSupport.h"
#include "tests/core/crypto/CryptoPathTest.h"

namespace {

constexpr std::size_t kExtensionsEnd = 5 + 2 + 33 + 2 + 128 + 2;  // where the file IV starts
constexpr std::size_t kContentStart = kExtensionsEnd + 16 + 48 + 32;

const std::size_t kSizes[] = {0, 1, 15, 16, 17, (3 << 20) + 5};

class AesCryptTest : public CryptoPathTest {
protected:
    fs::path Plain(std::size_t size, std::uint32_t seed = 1)
    {
        const fs::path path = m_dir / ("plain-" + std::to_string(size) + ".bin");
        WriteFile(path, RandomBytes(size, seed));
        return path;
    }

    // Our encryption of a fresh plain file; returns the .aes path.
    fs::path Encrypt(std::size_t size, const wxString& password = "secret")
    {
        const fs::path plain = Plain(size);
        const AesCryptStatus status = AESCryptWorkerThreads::DoEncryptFile(W(plain), password);
        EXPECT_TRUE(status.Ok()) << status.detail;
        return plain.string() + ".aes";
    }

    TempDir m_dir;
    FakeRandom m_random{42};
    ScopedInstance<RandomSource> m_useRandom{m_random};
};
INSTANTIATE_CRYPTO_PATHS(AesCryptTest);

TEST_P(AesCryptTest, WritesVersion2Layout)
{
    struct Case {
        std::size_t size;
        std::size_t blocks;
        std::uint8_t modulo;
    };
    for (const Case c : {Case{0, 0, 0}, Case{15, 1, 15}, Case{16, 1, 0}, Case{17, 2, 1}}) {
        SCOPED_TRACE(c.size);
        const std::size_t before = m_random.Requests().size();
        const std::string file = ReadFile(Encrypt(c.size));
        ASSERT_EQ(file.size(), 301 + 16 * c.blocks);
        std::string expected("AES\x02\x00\x00\x21", 7);
        expected += std::string("CREATED_BY\0", 11) + "Harbell For Windows v3";
        expected += std::string("\x00\x80", 2) + std::string(128, '\0') + std::string(2, '\0');
        EXPECT_EQ(ToHex(file.substr(0, kExtensionsEnd)), ToHex(expected));
        EXPECT_EQ(static_cast<std::uint8_t>(file[file.size() - 33]), c.modulo);

        // Four values of 256 draws of 32 bytes each, all through the random seam.
        const auto requests = m_random.Requests();
        ASSERT_EQ(requests.size() - before, 4u * 256u);
        for (std::size_t i = before; i < requests.size(); ++i)
            EXPECT_EQ(requests[i], 32u);
    }
}

TEST_P(AesCryptTest, RoundTripsEverySize)
{
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        const fs::path encrypted = Encrypt(size);
        const fs::path plain = m_dir / ("plain-" + std::to_string(size) + ".bin");
        const std::string original = ReadFile(plain);
        fs::remove(plain);
        const AesCryptStatus status = AESCryptWorkerThreads::DoDecryptFile(W(encrypted), "secret");
        ASSERT_TRUE(status.Ok()) << status.detail;
        EXPECT_TRUE(ReadFile(plain) == original);
        EXPECT_TRUE(ReadFile(encrypted).size() > size);  // the input stays in place
    }
}

// Our files open in the independent implementation, and match it byte for byte
// when it is given the same IVs and key.
TEST_P(AesCryptTest, OurFilesDecryptInTheReference)
{
    std::vector<std::vector<std::string>> decrypts;
    for (const std::size_t size : kSizes) {
        const std::string encrypted = Encrypt(size).string();
        decrypts.push_back({"decrypt", "--password", "secret", "--in", encrypted, "--out", encrypted + ".ref"});
        decrypts.push_back({"keys", "--password", "secret", "--in", encrypted});
    }
    const auto results = RunReferenceBatch(decrypts);

    std::vector<std::vector<std::string>> encrypts;
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        SCOPED_TRACE(kSizes[i]);
        const fs::path plain = m_dir / ("plain-" + std::to_string(kSizes[i]) + ".bin");
        ASSERT_EQ(results[2 * i].exitCode, 0) << results[2 * i].output;
        EXPECT_TRUE(ReadFile(plain.string() + ".aes.ref") == ReadFile(plain));

        ASSERT_EQ(results[2 * i + 1].exitCode, 0) << results[2 * i + 1].output;
        std::istringstream keys(results[2 * i + 1].output);
        std::string iv, contentIv, contentKey;
        keys >> iv >> contentIv >> contentKey;
        encrypts.push_back({"encrypt", "--password", "secret", "--in", plain.string(), "--out",
                            plain.string() + ".again", "--version", "2", "--iv", iv, "--content-iv", contentIv,
                            "--content-key", contentKey, "--creator", "Harbell For Windows v3", "--pad", "zero"});
    }
    const auto again = RunReferenceBatch(encrypts);
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        SCOPED_TRACE(kSizes[i]);
        const fs::path plain = m_dir / ("plain-" + std::to_string(kSizes[i]) + ".bin");
        ASSERT_EQ(again[i].exitCode, 0) << again[i].output;
        EXPECT_TRUE(ReadFile(plain.string() + ".again") == ReadFile(plain.string() + ".aes"));
    }
}

TEST_P(AesCryptTest, ReferenceFilesOfEveryVersionDecryptHere)
{
    struct Made {
        int version;
        std::size_t size;
        fs::path plain, encrypted;
    };
    std::vector<Made> made;
    std::vector<std::vector<std::string>> commands;
    for (const int version : {0, 1, 2}) {
        for (const std::size_t size : kSizes) {
            const fs::path plain = Plain(size, 7);
            const fs::path encrypted = m_dir / ("ref-v" + std::to_string(version) + "-" + std::to_string(size) + ".aes");
            made.push_back({version, size, plain, encrypted});
            commands.push_back({"encrypt", "--password", "secret", "--in", plain.string(), "--out", encrypted.string(),
                                "--version", std::to_string(version), "--iv", "000102030405060708090a0b0c0d0e0f",
                                "--content-iv", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", "--content-key",
                                "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"});
        }
    }
    const auto results = RunReferenceBatch(commands);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "version " << made[i].version << ", size " << made[i].size);
        ASSERT_EQ(results[i].exitCode, 0) << results[i].output;
        const fs::path out = m_dir / "ours.bin";
        const AesCryptStatus status = AESCryptWorkerThreads::DecryptFile(W(made[i].encrypted), W(out), "secret");
        ASSERT_TRUE(status.Ok()) << status.detail;
        EXPECT_TRUE(ReadFile(out) == ReadFile(made[i].plain));
    }
}

// Characters outside ASCII, including one beyond the basic plane (a surrogate
// pair in UTF-16), give the same key in both implementations.
TEST_P(AesCryptTest, NonAsciiPasswordsAgreeBothWays)
{
    const std::string utf8 = "P\xC3\xA4sswort \xE2\x82\xAC \xF0\x9D\x84\x9E";
    const wxString password = wxString::FromUTF8(utf8);
    const fs::path encrypted = Encrypt(100, password);
    const fs::path out = m_dir / "ref-out.bin";
    ToolResult r = RunReference({"decrypt", "--password", utf8, "--in", encrypted.string(), "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ReadFile(out) == RandomBytes(100, 1));

    const fs::path theirs = m_dir / "theirs.aes";
    r = RunReference({"encrypt", "--password", utf8, "--in", (m_dir / "plain-100.bin").string(), "--out", theirs.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const AesCryptStatus status = AESCryptWorkerThreads::DecryptFile(W(theirs), W(m_dir / "ours.bin"), password);
    ASSERT_TRUE(status.Ok()) << status.detail;
    EXPECT_TRUE(ReadFile(m_dir / "ours.bin") == RandomBytes(100, 1));

    SecretBuffer units;
    AESCryptWorkerThreads::PasswordToUtf16Le(wxString::FromUTF8("\xC3\xA4\xF0\x9D\x84\x9E"), units);
    EXPECT_EQ(ToHex(units.Data(), units.Size()), "e40034d81edd");
}

TEST_P(AesCryptTest, ReadsTheUnusualCornersOfTheFormat)
{
    const fs::path plain = Plain(1000, 3);
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"version 0 with the high bits of its fifth byte set", {"--version", "0", "--reserved-high", "0xF0"}},
        {"an extension of 258 bytes", {"--version", "2", "--extra-extension", "258"}},
        {"zero padding", {"--version", "2", "--pad", "zero"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path encrypted = m_dir / "ref.aes";
        std::vector<std::string> args = {"encrypt", "--password", "pw", "--in", plain.string(), "--out", encrypted.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolResult r = RunReference(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const fs::path out = m_dir / "ours.bin";
        const AesCryptStatus status = AESCryptWorkerThreads::DecryptFile(W(encrypted), W(out), "pw");
        ASSERT_TRUE(status.Ok()) << status.detail;
        EXPECT_TRUE(ReadFile(out) == ReadFile(plain));
    }
}

// Sizes around the 1 MiB buffer: the last short block must still be cut to the
// size modulo when it falls at a buffer's end.
TEST_P(AesCryptTest, SizesAroundTheBufferBoundary)
{
    const std::size_t mib = 1 << 20;
    struct Made {
        std::size_t size;
        int version;
        fs::path plain, theirs;
    };
    std::vector<Made> made;
    std::vector<std::vector<std::string>> commands;
    for (const std::size_t size : {mib - 1, mib, mib + 1, 2 * mib - 17, 2 * mib + 31}) {
        for (const int version : {0, 2}) {
            const fs::path plain = Plain(size, 8);
            const fs::path theirs = m_dir / ("ref-" + std::to_string(size) + "-" + std::to_string(version) + ".aes");
            made.push_back({size, version, plain, theirs});
            commands.push_back({"encrypt", "--password", "pw", "--in", plain.string(), "--out", theirs.string(),
                                "--version", std::to_string(version)});
        }
    }
    const auto results = RunReferenceBatch(commands);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "size " << made[i].size << ", version " << made[i].version);
        ASSERT_EQ(results[i].exitCode, 0) << results[i].output;
        const fs::path out = m_dir / "ours.bin";
        AesCryptStatus status = AESCryptWorkerThreads::DecryptFile(W(made[i].theirs), W(out), "pw");
        ASSERT_TRUE(status.Ok()) << status.detail;
        EXPECT_TRUE(ReadFile(out) == ReadFile(made[i].plain));

        status = AESCryptWorkerThreads::EncryptFile(W(made[i].plain), W(m_dir / "ours.aes"), "pw");
        ASSERT_TRUE(status.Ok()) << status.detail;
        status = AESCryptWorkerThreads::DecryptFile(W(m_dir / "ours.aes"), W(out), "pw");
        ASSERT_TRUE(status.Ok()) << status.detail;
        EXPECT_TRUE(ReadFile(out) == ReadFile(made[i].plain));
    }
}

TEST(AesCryptPathsTest, AcceleratedAndPortableWriteTheSameBytes)
{
    TempDir dir;
    WriteFile(dir / "in.bin", RandomBytes((1 << 20) + 77, 5));
    std::string files[2];
    for (int portable = 0; portable < 2; ++portable) {
        ScopedPortableCrypto path(portable == 1);
        FakeRandom random(9);
        ScopedInstance<RandomSource> use(random);
        const fs::path out = dir / ("out" + std::to_string(portable) + ".aes");
        ASSERT_TRUE(AESCryptWorkerThreads::EncryptFile(W(dir / "in.bin"), W(out), "pw").Ok());
        files[portable] = ReadFile(out);
    }
    EXPECT_TRUE(files[0] == files[1]);
}

}  // namespace
