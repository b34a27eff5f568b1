#include <gtest/gtest.h>

#include "core/crypto/StoredBackupCrypt.h"
#include "platform/fake/FakeRandom.h"
#include "tests/core/crypto/AesCryptTestSupport.h"

namespace {

class StoredBackupCryptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_source);
        fs::create_directories(m_target);
        m_content = RandomBytes(70000, 12);
        WriteFile(m_source / "Docs 2024-05-01 Full.zip", m_content);
    }

    TempDir m_dir;
    fs::path m_source = m_dir / "source";
    fs::path m_target = m_dir / "Harbell" / "Docs";
    std::string m_content;
    FakeRandom m_random{5};
    ScopedInstance<RandomSource> m_useRandom{m_random};
};

TEST_F(StoredBackupCryptTest, EncryptsIntoTheTargetFolderAndDecryptsBack)
{
    const fs::path backup = m_source / "Docs 2024-05-01 Full.zip";
    const auto encrypted = StoredBackupCrypt::EncryptBackup(W(backup), W(m_target) + "/", "pw");
    ASSERT_TRUE(encrypted.status.Ok()) << encrypted.status.detail;
    const fs::path aes = m_target / "Docs 2024-05-01 Full.zip.aes";
    EXPECT_EQ(encrypted.path, W(aes));
    EXPECT_EQ(encrypted.size, fs::file_size(aes));
    EXPECT_EQ(encrypted.size, 301u + (70000 + 15) / 16 * 16);
    EXPECT_TRUE(ReadFile(backup) == m_content);  // the source is only read
    EXPECT_EQ(Names(m_target), std::vector<std::string>{"Docs 2024-05-01 Full.zip.aes"});

    // An empty target folder means the backup's own folder.
    const fs::path back = m_dir / "back";
    fs::create_directories(back);
    fs::copy_file(aes, back / "Docs 2024-05-01 Full.zip.aes");
    const auto decrypted = StoredBackupCrypt::DecryptBackup(W(back / "Docs 2024-05-01 Full.zip.aes"), "", "pw");
    ASSERT_TRUE(decrypted.status.Ok()) << decrypted.status.detail;
    EXPECT_EQ(decrypted.path, W(back / "Docs 2024-05-01 Full.zip"));
    EXPECT_EQ(decrypted.size, m_content.size());
    EXPECT_TRUE(ReadFile(back / "Docs 2024-05-01 Full.zip") == m_content);
}

TEST_F(StoredBackupCryptTest, RefusalsAndFailuresLeaveTheTargetFolderEmpty)
{
    const fs::path backup = m_source / "Docs 2024-05-01 Full.zip";
    ASSERT_TRUE(StoredBackupCrypt::EncryptBackup(W(backup), "", "pw").status.Ok());
    const fs::path aes = m_source / "Docs 2024-05-01 Full.zip.aes";

    struct Case {
        const char* name;
        bool encrypt;
        fs::path path;
        const char* password;
        AesCryptError code;
    };
    const Case cases[] = {
        {"empty password on encryption", true, backup, "", AesCryptError::EmptyPassword},
        {"empty password on decryption", false, aes, "", AesCryptError::EmptyPassword},
        {"missing backup", true, m_source / "missing.zip", "pw", AesCryptError::InputError},
        {"missing encrypted backup", false, m_source / "missing.zip.aes", "pw", AesCryptError::InputError},
        {"decrypting a plain name", false, backup, "pw", AesCryptError::NotEncrypted},
        {"upper-case extension is not encrypted", false, m_source / "x.AES", "pw", AesCryptError::NotEncrypted},
        {"wrong password", false, aes, "wrong", AesCryptError::WrongPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = c.encrypt ? StoredBackupCrypt::EncryptBackup(W(c.path), W(m_target), c.password)
                                      : StoredBackupCrypt::DecryptBackup(W(c.path), W(m_target), c.password);
        EXPECT_EQ(result.status.code, c.code);
        EXPECT_FALSE(result.status.message.empty());
        EXPECT_TRUE(result.path.empty());
        EXPECT_TRUE(Names(m_target).empty());
    }
}

TEST(StoredBackupCryptNameTest, EncryptedBackupsAreRecognisedByName)
{
    struct Case {
        const char* path;
        bool encrypted;
    };
    const Case cases[] = {
        {"/b/Docs Full.zip.aes", true}, {"/b/Docs Full.zip.AES", false}, {"/b/Docs Full.zip", false},
        {"aes", false},                 {".aes", true},                  {"", false},
        {"/b/x.aes/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(StoredBackupCrypt::IsEncryptedBackup(c.path), c.encrypted);
    }
}

}  // namespace
