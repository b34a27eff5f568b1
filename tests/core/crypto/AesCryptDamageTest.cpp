#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/crypto/AESCryptWorkerThreads.h"
#include "platform/fake/FakeRandom.h"
#include "tests/core/crypto/AesCryptTestSupport.h"

namespace {

constexpr std::size_t kIvAt = 172;
constexpr std::size_t kContentAt = kIvAt + 16 + 48 + 32;

class AesCryptDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_plain = RandomBytes(40000, 4);
        WriteFile(m_dir / "backup.zip", m_plain);
        ASSERT_TRUE(AESCryptWorkerThreads::DoEncryptFile(W(m_dir / "backup.zip"), "secret").Ok());
        m_good = ReadFile(m_dir / "backup.zip.aes");
        fs::remove(m_dir / "backup.zip");
    }

    TempDir m_dir;
    FakeRandom m_random{3};
    ScopedInstance<RandomSource> m_useRandom{m_random};
    std::string m_plain;
    std::string m_good;
};

std::string Flip(std::string s, std::size_t at)
{
    s[at] = static_cast<char>(s[at] ^ 0x01);
    return s;
}

// Each kind of damage has its own code, leaves no output and no temporary file,
// and an output that existed before stays as it was.
TEST_F(AesCryptDamageTest, EachDamageHasItsOwnCodeAndLeavesNoOutput)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
        const char* password;
        AesCryptError code;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"flipped magic", [](const std::string& s) { return Flip(s, 0); }, "secret", AesCryptError::BadHeader,
         "Error: Bad file header (not aescrypt file or is corrupted? [64, 69, 83])"},
        {"version above 2", [](std::string s) { s[3] = 3; return s; }, "secret", AesCryptError::UnsupportedVersion,
         "Error: Unsupported AES file version: 3"},
        {"flipped file IV", [](const std::string& s) { return Flip(s, kIvAt + 3); }, "secret",
         AesCryptError::WrongPassword, "Error: Message has been altered or password is incorrect"},
        {"flipped key block", [](const std::string& s) { return Flip(s, kIvAt + 20); }, "secret",
         AesCryptError::WrongPassword, "Error: Message has been altered or password is incorrect"},
        {"wrong password", [](const std::string& s) { return s; }, "Secret", AesCryptError::WrongPassword,
         "Error: Message has been altered or password is incorrect"},
        {"flipped first content byte", [](const std::string& s) { return Flip(s, kContentAt); }, "secret",
         AesCryptError::Damaged, "Error: Message has been altered and should not be trusted:"},
        {"flipped last content block", [](const std::string& s) { return Flip(s, s.size() - 40); }, "secret",
         AesCryptError::Damaged, "Error: Message has been altered and should not be trusted:"},
        {"flipped final HMAC", [](const std::string& s) { return Flip(s, s.size() - 1); }, "secret",
         AesCryptError::Damaged, "Error: Message has been altered and should not be trusted:"},
        {"last byte cut off", [](const std::string& s) { return s.substr(0, s.size() - 1); }, "secret",
         AesCryptError::Truncated, "Error: Input file is corrupt (3:0)"},
        {"cut inside the content", [](const std::string& s) { return s.substr(0, kContentAt + 1000 + 7); }, "secret",
         AesCryptError::Truncated, "Error: Input file is corrupt (3:"},
        {"cut inside the header", [](const std::string& s) { return s.substr(0, 100); }, "secret",
         AesCryptError::Truncated, "Error: Input file is too short"},
        {"cut inside the key block", [](const std::string& s) { return s.substr(0, kIvAt + 30); }, "secret",
         AesCryptError::Truncated, "Error: Input file is too short"},
        {"empty file", [](const std::string&) { return std::string(); }, "secret", AesCryptError::Truncated,
         "Error: Input file is too short"},
        {"content cut to a short tail", [](const std::string& s) { return s.substr(0, kContentAt + 40); }, "secret",
         AesCryptError::Truncated, "Error: Input file is corrupt (1:40)."},
        {"not an AES Crypt file", [](const std::string&) { return std::string("PK\x03\x04 zip archive"); },
         "secret", AesCryptError::BadHeader, "Error: Bad file header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_dir / "case";
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteFile(folder / "backup.zip.aes", c.damage(m_good));
        WriteFile(folder / "existing.zip", "old contents");

        AesCryptStatus status = AESCryptWorkerThreads::DoDecryptFile(W(folder / "backup.zip.aes"), c.password);
        EXPECT_EQ(status.code, c.code);
        EXPECT_FALSE(status.message.empty());
        EXPECT_TRUE(status.detail.StartsWith(c.diagnostic)) << status.detail;
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"backup.zip.aes", "existing.zip"}));

        status = AESCryptWorkerThreads::DecryptFile(W(folder / "backup.zip.aes"), W(folder / "existing.zip"), c.password);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(ReadFile(folder / "existing.zip"), "old contents");
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"backup.zip.aes", "existing.zip"}));
    }
}

TEST_F(AesCryptDamageTest, WrongPasswordHasTheNotificationText)
{
    const AesCryptStatus status = AESCryptWorkerThreads::DoDecryptFile(W(m_dir / "backup.zip.aes"), "wrong");
    EXPECT_EQ(status.code, AesCryptError::WrongPassword);
    EXPECT_EQ(status.message, "Error: Your encryption password is incorrect.");
}

TEST_F(AesCryptDamageTest, DamageInOlderVersionsAndEmptyContent)
{
    WriteFile(m_dir / "plain.bin", m_plain);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<std::string(const std::string&)> damage;
        const char* password;
        AesCryptError code;
    };
    const Case cases[] = {
        // Version 0 has only the final HMAC, which cannot tell a wrong password from damage.
        {"version 0, wrong password", {"--version", "0"}, [](const std::string& s) { return s; }, "wrong",
         AesCryptError::WrongPasswordOrDamaged},
        {"version 0, flipped content", {"--version", "0"}, [](const std::string& s) { return Flip(s, 30); }, "pw",
         AesCryptError::WrongPasswordOrDamaged},
        {"version 0, cut by one byte", {"--version", "0"}, [](const std::string& s) { return s.substr(0, s.size() - 1); },
         "pw", AesCryptError::Truncated},
        {"version 1, wrong password", {"--version", "1"}, [](const std::string& s) { return s; }, "wrong",
         AesCryptError::WrongPassword},
        {"version 1, flipped content", {"--version", "1"}, [](const std::string& s) { return Flip(s, 200); }, "pw",
         AesCryptError::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"encrypt", "--password", "pw", "--in", (m_dir / "plain.bin").string(),
                                         "--out", (m_dir / "ref.aes").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolResult r = RunReference(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        WriteFile(m_dir / "ref.aes", c.damage(ReadFile(m_dir / "ref.aes")));
        const AesCryptStatus status = AESCryptWorkerThreads::DoDecryptFile(W(m_dir / "ref.aes"), c.password);
        EXPECT_EQ(status.code, c.code) << status.detail;
        EXPECT_FALSE(fs::exists(m_dir / "ref"));
    }

    // An empty file whose size modulo claims a partial block.
    WriteFile(m_dir / "empty.bin", "");
    ASSERT_TRUE(AESCryptWorkerThreads::DoEncryptFile(W(m_dir / "empty.bin"), "pw").Ok());
    std::string empty = ReadFile(m_dir / "empty.bin.aes");
    ASSERT_EQ(empty.size(), 301u);
    empty[268] = 5;
    WriteFile(m_dir / "empty.bin.aes", empty);
    fs::remove(m_dir / "empty.bin");
    const AesCryptStatus status = AESCryptWorkerThreads::DoDecryptFile(W(m_dir / "empty.bin.aes"), "pw");
    EXPECT_EQ(status.code, AesCryptError::Truncated);
    EXPECT_TRUE(status.detail.StartsWith("Error: Input file is corrupt (2)")) << status.detail;
    EXPECT_FALSE(fs::exists(m_dir / "empty.bin"));
}

// A reader or writer that fails after a given number of bytes.
class FailingReader final : public AesCryptReader {
public:
    FailingReader(std::string data, std::size_t failAt) : m_data(std::move(data)), m_failAt(failAt) {}
    std::ptrdiff_t Read(void* out, std::size_t size) override
    {
        if (m_pos + size > m_failAt)
            return -1;
        const std::size_t n = std::min(size, m_data.size() - m_pos);
        std::memcpy(out, m_data.data() + m_pos, n);
        m_pos += n;
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    std::string m_data;
    std::size_t m_failAt;
    std::size_t m_pos = 0;
};

class FailingWriter final : public AesCryptWriter {
public:
    explicit FailingWriter(std::size_t failAt, bool failFlush = false) : m_failAt(failAt), m_failFlush(failFlush) {}
    bool Write(const void* data, std::size_t size) override
    {
        if (m_written + size > m_failAt)
            return false;
        m_written += size;
        return true;
    }
    bool Flush() override { return !m_failFlush; }

private:
    std::size_t m_failAt;
    bool m_failFlush;
    std::size_t m_written = 0;
};

TEST_F(AesCryptDamageTest, ReadAndWriteFailuresAreInputAndOutputErrors)
{
    SecretBuffer password;
    AESCryptWorkerThreads::PasswordToUtf16Le("secret", password);
    const std::size_t units = password.Size() / 2;
    struct Case {
        const char* name;
        bool encrypt;
        std::size_t readFailAt;
        std::size_t writeFailAt;
        bool failFlush;
        AesCryptError code;
        const char* diagnostic;
    };
    const std::size_t never = std::string::npos;
    const Case cases[] = {
        {"encrypt: header not written", true, never, 3, false, AesCryptError::OutputError,
         "Error: Could not write out header data"},
        {"encrypt: creator text not written", true, never, 10, false, AesCryptError::OutputError,
         "Error: Could not write tag to AES file (2)"},
        {"encrypt: content not written", true, never, 5000, false, AesCryptError::OutputError,
         "Error: Could not write to output file"},
        {"encrypt: HMAC not written", true, never, m_good.size() - 1, false, AesCryptError::OutputError,
         "Error: Could not write the file HMAC"},
        {"encrypt: flush fails", true, never, never, true, AesCryptError::OutputError,
         "Error: Could not flush output file buffer"},
        {"encrypt: input read fails", true, 100, never, false, AesCryptError::InputError,
         "Error: Couldn't read input file"},
        {"decrypt: header read fails", false, 2, never, false, AesCryptError::InputError,
         "Error: Reading the file header"},
        {"decrypt: content read fails", false, 400, never, false, AesCryptError::InputError,
         "Error: Reading input file ring"},
        {"decrypt: content not written", false, never, 100, false, AesCryptError::OutputError,
         "Error: Writing decrypted block:"},
        {"decrypt: flush fails", false, never, never, true, AesCryptError::OutputError,
         "Error: Could not flush output file buffer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingReader reader(c.encrypt ? m_plain : m_good, c.readFailAt);
        FailingWriter writer(c.writeFailAt, c.failFlush);
        const AesCryptStatus status =
            c.encrypt ? AESCryptWorkerThreads::AESEncryptFile(reader, writer, password.Data(), units)
                      : AESCryptWorkerThreads::AESDecryptFile(reader, writer, password.Data(), units);
        EXPECT_EQ(status.code, c.code);
        EXPECT_TRUE(status.detail.StartsWith(c.diagnostic)) << status.detail;
    }
}

TEST_F(AesCryptDamageTest, FilesThatCannotBeOpenedOrNamed)
{
    AesCryptStatus status = AESCryptWorkerThreads::DoEncryptFile(W(m_dir / "missing.zip"), "pw");
    EXPECT_EQ(status.code, AesCryptError::InputError);
    EXPECT_TRUE(status.detail.StartsWith("Error opening input file :")) << status.detail;

    WriteFile(m_dir / "in.zip", "data");
    status = AESCryptWorkerThreads::EncryptFile(W(m_dir / "in.zip"), W(m_dir / "no-such-folder" / "in.zip.aes"), "pw");
    EXPECT_EQ(status.code, AesCryptError::OutputError);
    EXPECT_TRUE(status.message.Contains("no-such-folder")) << status.message;

    // Cutting four characters off any other name would overwrite an unrelated file.
    status = AESCryptWorkerThreads::DoDecryptFile(W(m_dir / "in.zip"), "pw");
    EXPECT_EQ(status.code, AesCryptError::NotEncrypted);
    EXPECT_EQ(ReadFile(m_dir / "in.zip"), "data");

    m_random.SetFailing(true);
    status = AESCryptWorkerThreads::DoEncryptFile(W(m_dir / "in.zip"), "pw");
    EXPECT_EQ(status.code, AesCryptError::RandomFailed);
    EXPECT_FALSE(fs::exists(m_dir / "in.zip.aes"));
}

TEST_F(AesCryptDamageTest, ProgressAndCancel)
{
    const std::string big = RandomBytes((3 << 20) + 100, 6);
    WriteFile(m_dir / "big.bin", big);

    std::vector<std::uint64_t> seen;
    AesCryptOptions options;
    options.progress = [&](std::uint64_t done) { seen.push_back(done); };
    ASSERT_TRUE(AESCryptWorkerThreads::DoEncryptFile(W(m_dir / "big.bin"), "pw", options).Ok());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), big.size());

    seen.clear();
    fs::remove(m_dir / "big.bin");
    ASSERT_TRUE(AESCryptWorkerThreads::DoDecryptFile(W(m_dir / "big.bin.aes"), "pw", options).Ok());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.back(), (big.size() + 15) / 16 * 16);  // content blocks read
    EXPECT_TRUE(ReadFile(m_dir / "big.bin") == big);
    fs::remove(m_dir / "big.bin");

    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        std::atomic<bool> cancel{false};
        AesCryptOptions cancelling;
        cancelling.cancel = &cancel;
        cancelling.progress = [&](std::uint64_t) { cancel = true; };
        const fs::path folder = m_dir / "cancel";
        fs::create_directories(folder);
        fs::copy_file(m_dir / "big.bin.aes", folder / "big.bin.aes", fs::copy_options::overwrite_existing);
        WriteFile(folder / "big.bin", big);
        const auto before = Names(folder);
        const fs::path input = encrypt ? folder / "big.bin" : folder / "big.bin.aes";
        const fs::path output = folder / "out";
        const AesCryptStatus status = encrypt ? AESCryptWorkerThreads::EncryptFile(W(input), W(output), "pw", cancelling)
                                              : AESCryptWorkerThreads::DecryptFile(W(input), W(output), "pw", cancelling);
        EXPECT_EQ(status.code, AesCryptError::Cancelled);
        EXPECT_EQ(Names(folder), before);
    }
}

}  // namespace
