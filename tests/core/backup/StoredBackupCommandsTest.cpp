#include <gtest/gtest.h>

#include "core/backup/StoredBackupCommands.h"
#include "tests/core/backup/ChangeTestSupport.h"

namespace {

using Target = BackupCryptPrompt::Target;

TEST(StoredBackupCommandsTest, ChecksComeInTheCommandsOrder)
{
    const auto E = BackupCryptCommand::Encrypt;
    const auto D = BackupCryptCommand::Decrypt;
    const struct {
        const char* name;
        BackupCryptCommand command;
        bool selected;
        bool usable;
        const char* password;
        const char* path;
        Target where;
        const char* title;
        const char* message;
    } kCases[] = {
        {"no row", E, false, true, "pw", "/b/x.zip", Target::JobPane, "No Selection:",
         "Please select a job to encrypt it's backups."},
        {"no row, decrypt", D, false, true, "pw", "/b/x.zip.aes", Target::JobPane, "No Selection:",
         "Please select a job to decrypt it's backups."},
        {"unusable job: silent", E, true, false, "", "", Target::None, "", ""},
        {"password before path", E, true, true, "", "", Target::BackupList, "Encryption error:",
         "Please set an encryption/decryption password in settings."},
        {"password, decrypt", D, true, true, "", "/b/x.zip.aes", Target::BackupList, "Decryption error:",
         "Please set an encryption/decryption password in settings."},
        {"no backup", E, true, true, "pw", "", Target::BackupList, "No Selection:",
         "Please select a backup to encrypt."},
        {"no backup, decrypt", D, true, true, "pw", "", Target::BackupList, "No Selection:",
         "Please select a backup to decrypt."},
        {"already encrypted", E, true, true, "pw", "/b/x.zip.aes", Target::BackupList, "Encryption error:",
         "Selected backup is already encrypted."},
        {"upper-case .AES is not encrypted", E, true, true, "pw", "/b/x.zip.AES", Target::None, "", ""},
        {"upper-case .AES, decrypt", D, true, true, "pw", "/b/x.zip.AES", Target::BackupList, "Decryption error:",
         "Selected backup isn't encrypted."},
        {"decrypt .aes", D, true, true, "pw", "/b/x.zip.aes", Target::None, "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const BackupCryptPrompt prompt = CheckBackupCrypt(c.command, c.selected, c.usable, c.password, c.path);
        EXPECT_EQ(prompt.Where, c.where);
        EXPECT_EQ(prompt.Title, c.title);
        EXPECT_EQ(prompt.Message, c.message);
    }
}

class StoredBackupCommandsFixture : public ChangeBackupFixture {
protected:
    StoredBackupCommandsFixture()
    {
        ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, Password());
    }
    static wxString Password() { return wxString::FromUTF8("pässword"); }
    void WriteSources()
    {
        WriteFile(m_source / "a.txt", "alpha");
        WriteFile(m_source / "sub" / "b.bin", RandomBytes(70000, 5));
    }
};

// A backup made to another destination than the job's stays where it is: the new file is
// written beside it and the old one goes only after the new one is in place.
TEST_F(StoredBackupCommandsFixture, EncryptAndDecryptBesideTheBackupThenRemoveTheOldFile)
{
    ListDocs();
    WriteSources();
    const wxString full = Made(ActivityType::Full);
    const std::string original = ReadFile(ToFsPath(full));
    Job job = Docs();
    job.BackupLocation = wxString();  // the job's own folder would be relative now

    wxString encrypted;
    BackupCryptPrompt prompt = RunBackupCrypt(BackupCryptCommand::Encrypt, full, Password(), job, &encrypted);
    EXPECT_EQ(prompt.Where, Target::None) << prompt.Message;
    EXPECT_EQ(encrypted, full + ".aes");
    EXPECT_FALSE(fs::exists(ToFsPath(full)));
    ASSERT_TRUE(fs::exists(ToFsPath(encrypted)));
    EXPECT_EQ(Docs().Backups.begin()->second.Path, encrypted);

    wxString decrypted;
    prompt = RunBackupCrypt(BackupCryptCommand::Decrypt, encrypted, Password(), job, &decrypted);
    EXPECT_EQ(prompt.Where, Target::None) << prompt.Message;
    EXPECT_EQ(decrypted, full);
    EXPECT_FALSE(fs::exists(ToFsPath(encrypted)));
    EXPECT_EQ(ReadFile(ToFsPath(full)), original);
    EXPECT_EQ(Docs().Backups.begin()->second.Path, full);
}

TEST_F(StoredBackupCommandsFixture, AFailedConversionKeepsTheOldFile)
{
    ListDocs();
    WriteSources();
    const wxString full = Made(ActivityType::Full);
    Job job = Docs();
    ASSERT_EQ(RunBackupCrypt(BackupCryptCommand::Encrypt, full, Password(), job).Where, Target::None);
    const wxString encrypted = full + ".aes";
    const std::string bytes = ReadFile(ToFsPath(encrypted));

    // The password the command was given is the one used, whatever the setting holds now.
    const BackupCryptPrompt prompt = RunBackupCrypt(BackupCryptCommand::Decrypt, encrypted, "wrong", job);
    EXPECT_EQ(prompt.Where, Target::BackupList);
    EXPECT_EQ(prompt.Title, "Decryption error:");
    EXPECT_EQ(prompt.Message, "Couldn't decrypt selected backup.");
    EXPECT_EQ(ReadFile(ToFsPath(encrypted)), bytes);
    EXPECT_FALSE(fs::exists(ToFsPath(full)));
    EXPECT_EQ(Docs().Backups.begin()->second.Path, encrypted);

    // A missing backup: nothing to remove, the failure is the command's.
    EXPECT_EQ(RunBackupCrypt(BackupCryptCommand::Encrypt, full, Password(), job).Message,
              "Couldn't encrypt selected backup.");
}

}  // namespace
