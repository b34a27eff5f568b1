#include <gtest/gtest.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SavedPasswordFile.h"
#include "tests/core/settings/SettingsTestSupport.h"

namespace {

// Writes a password file the way the older program did, independently of the code
// under test: cp1252 bytes, a 32-byte block (zero-terminated when shorter), Blowfish
// ECB under a 13-byte key, ciphertext cut before its first zero byte, LF written as
// CR LF. "find" appends a counter to the base until the stored value is intact (the
// password's end lies in a block the value fully covers) or damaged, as asked.
const char* kLegacyWriter = R"(
import sys, warnings
warnings.filterwarnings('ignore')
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
path, key, want, base = sys.argv[1], sys.argv[2].encode(), sys.argv[3], sys.argv[4]
def stored(password):
    raw = password.encode('cp1252')[:32]
    block = (raw + b'\0').ljust(32, b'\0')[:32]
    enc = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
    cipher = enc.update(block) + enc.finalize()
    cut = cipher.split(b'\0')[0]
    read_back = cut.split(b'\n')[0]
    end = block.find(b'\0') if b'\0' in block else 32
    intact = (end < len(read_back) // 8 * 8) if end < 32 else len(read_back) == 32
    return cut.replace(b'\n', b'\r\n'), intact
for n in range(100000):
    password = ('' if n == 0 else str(n)) + base
    value, intact = stored(password)
    if (want == 'intact') == intact:
        break
else:
    sys.exit('no candidate')
with open(path, 'wb') as f:
    f.write(b'[SavedBackupPassword]\r\nSparseInfo=' + value + b'\r\n')
sys.stdout.write(password)
)";

class SavedPassword : public ::testing::Test {
protected:
    fs::path File() const { return m_sandbox.SettingsFolder() / "Harbell.cfg"; }
    std::string Legacy(const std::string& want, const std::string& base, const std::string& key = "glorvintesham")
    {
        const ToolResult python = RunPython(kLegacyWriter, {File().string(), key, want, base});
        EXPECT_EQ(python.exitCode, 0) << python.output;
        return python.output;
    }
    bool Load(const SavedPasswordOptions& options = {})
    {
        return ConfigManager::Get().LoadEncryptedPassword(options);
    }
    wxString Password() const
    {
        return ConfigManager::Get().GetStringSetting(SettingKey::EncryptedBackupPassword, "<unset>");
    }

    SettingsSandbox m_sandbox;
};

TEST_F(SavedPassword, GoldenProtectedFileRoundTrips)
{
    const wxString password = wxString::FromUTF8("pässwörd ✓ 密码");
    ASSERT_TRUE(SavePasswordFile(password));
    const std::string bytes = ReadFile(File());
    ExpectGolden("Harbell.cfg", bytes);
    ASSERT_EQ(bytes.rfind("[SavedBackupPassword]\r\nSparseInfo=", 0), 0u);
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_GT(bytes.size() - 2 - std::string("[SavedBackupPassword]\r\nSparseInfo=").size(), 32u);

    EXPECT_TRUE(Load());
    EXPECT_EQ(Password(), password);

    // A second line without "=" is the value as a whole; later lines are ignored.
    const std::string value = bytes.substr(bytes.find('=') + 1, bytes.size() - bytes.find('=') - 3);
    WriteFile(File(), "ignored\n" + value + "\r\nthird line\r\n");
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "");
    EXPECT_TRUE(Load());
    EXPECT_EQ(Password(), password);
}

TEST_F(SavedPassword, MissingOrEmptyPasswordIsAFailure)
{
    EXPECT_FALSE(Load());  // no file
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "kept");
    for (const char* content : {"", "[SavedBackupPassword]", "[SavedBackupPassword]\r\n", "[SavedBackupPassword]\r\nSparseInfo=",
                                "[SavedBackupPassword]\r\nSparseInfo=\r\n"}) {
        SCOPED_TRACE(content);
        WriteFile(File(), content);
        EXPECT_FALSE(Load());
        EXPECT_EQ(Password(), "kept");
    }
    ASSERT_TRUE(SavePasswordFile(""));
    EXPECT_FALSE(Load());
    EXPECT_EQ(Password(), "kept");
}

TEST_F(SavedPassword, AnotherUsersOrTamperedValueFails)
{
    ASSERT_TRUE(SavePasswordFile("alice's password"));
    const std::string bytes = ReadFile(File());
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "kept");
    {
        FakeSecretProtector bob("bob");
        ScopedInstance<SecretProtector> use{bob};
        EXPECT_FALSE(Load());
    }
    std::string tampered = bytes;
    const size_t at = tampered.find('=') + 10;
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    WriteFile(File(), tampered);
    EXPECT_FALSE(Load());
    EXPECT_EQ(Password(), "kept");
}

TEST_F(SavedPassword, RealPerUserKeys)
{
    TempDir keys;
    UserKeyProtector alice((keys / "alice.key").string());
    UserKeyProtector bob((keys / "bob.key").string());
    {
        ScopedInstance<SecretProtector> use{alice};
        ASSERT_TRUE(SavePasswordFile(wxString::FromUTF8("ünïcödé")));
        EXPECT_TRUE(Load());
        EXPECT_EQ(Password(), wxString::FromUTF8("ünïcödé"));
    }
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "kept");
    ScopedInstance<SecretProtector> use{bob};
    EXPECT_FALSE(Load());
    EXPECT_EQ(Password(), "kept");
}

TEST_F(SavedPassword, OlderFormIsReadAndRewrittenProtected)
{
    const std::string password = Legacy("intact", "Tr0ub4dor&3-\xc3\xa9");
    ASSERT_FALSE(password.empty());
    const std::string legacyBytes = ReadFile(File());
    ASSERT_LE(legacyBytes.size(), std::string("[SavedBackupPassword]\r\nSparseInfo=").size() + 2 + 32 + 8);

    ASSERT_TRUE(Load());
    EXPECT_EQ(Password(), wxString::FromUTF8(password));

    // The file now holds the protected form, which reads back the same.
    const std::string rewritten = ReadFile(File());
    EXPECT_NE(rewritten, legacyBytes);
    ASSERT_EQ(rewritten.rfind("[SavedBackupPassword]\r\nSparseInfo=", 0), 0u);
    EXPECT_GT(rewritten.size(), legacyBytes.size());
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Password(), wxString::FromUTF8(password));
}

TEST_F(SavedPassword, OlderFormKeepsOnlyThirtyTwoBytes)
{
    const std::string password = Legacy("intact", "a password that is longer than 32 bytes");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Password(), wxString::FromUTF8(password.substr(0, 32)));
}

TEST_F(SavedPassword, DamagedOlderFormIsAFailure)
{
    Legacy("damaged", "correct horse battery staple");
    const std::string bytes = ReadFile(File());
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "kept");
    EXPECT_FALSE(Load());
    EXPECT_EQ(Password(), "kept");
    EXPECT_EQ(ReadFile(File()), bytes);  // nothing rewritten from a wrong password
}

TEST_F(SavedPassword, LegacyKeyIsASetting)
{
    const std::string password = Legacy("intact", "other key", "abcdefghijklm");
    SavedPasswordOptions options;
    options.legacyKey = "abcdefghijklm";
    ASSERT_TRUE(Load(options));
    EXPECT_EQ(Password(), wxString::FromUTF8(password));
}

TEST_F(SavedPassword, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(SavePasswordFile("first"));
    const std::string before = ReadFile(File());
    m_sandbox.Protector().SetFailing(true);
    EXPECT_FALSE(SavePasswordFile("second"));
    m_sandbox.Protector().SetFailing(false);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_TRUE(DeletePasswordFile());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(DeletePasswordFile());
}

TEST(LegacyCipher, MatchesAnIndependentBlowfish)
{
    const char* script = R"(
import sys, warnings
warnings.filterwarnings('ignore')
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
block = sys.argv[1].encode().ljust(32, b'\0')
enc = Cipher(algorithms.Blowfish(b'glorvintesham'), modes.ECB()).encryptor()
sys.stdout.write((enc.update(block) + enc.finalize()).hex())
)";
    const ToolResult python = RunPython(script, {"hello"});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    std::string expected;
    for (size_t i = 0; i + 1 < python.output.size(); i += 2)
        expected.push_back(static_cast<char>(std::stoi(python.output.substr(i, 2), nullptr, 16)));
    EXPECT_EQ(EncryptString("hello", "glorvintesham"), expected.substr(0, expected.find('\0')));
    if (expected.find('\0') == std::string::npos) {
        EXPECT_EQ(DecryptString(expected, "glorvintesham"), "hello");
    }
    // Longer inputs are cut to one 32-byte block.
    EXPECT_EQ(EncryptString(std::string(40, 'x'), "glorvintesham"), EncryptString(std::string(32, 'x'), "glorvintesham"));
}

}  // namespace
