#include <gtest/gtest.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SavedPasswordFile.h"
#include "core/settings/SettingsStartup.h"
#include "tests/core/settings/SettingsTestSupport.h"

namespace {

TEST(SettingsStartup, WorkFoldersGetDefaultsOnlyWhenEmpty)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting("TempFolder", "/t/");
    config.SetSetting("LogsFolder", "/l/");
    config.SetSetting("WindowPosX", 42);
    EnsureWorkFolders();
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), 42);

    config.SetSetting("LogsFolder", "");
    config.SetSetting("UILanguage", 88);
    EnsureWorkFolders();
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), 1);
    EXPECT_EQ(config.GetStringSetting("TempFolder", ""), GetDefaultTempFolder());
    EXPECT_EQ(config.GetStringSetting("LogsFolder", ""), GetLogsFolder());
    // The windows already show German: the repair leaves the language as it is.
    EXPECT_EQ(config.GetLongSetting("UILanguage", 0), 88);

    config.Clear();  // a store that never held a language gets the default one
    EnsureWorkFolders();
    EXPECT_EQ(config.GetLongSetting("UILanguage", 0), 59);
}

TEST(SettingsStartup, SavedPasswordMissingKeepsEncryptionOn)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    EXPECT_TRUE(RestoreSavedBackupPassword());  // encryption off: nothing to load

    config.SetSetting("EnableEncryption", true);
    EXPECT_FALSE(RestoreSavedBackupPassword());
    EXPECT_TRUE(config.GetBoolSetting("EnableEncryption", false));

    // A file without its password line counts as missing.
    config.SetSetting("EnableEncryption", true);
    WriteFile(ToFsPath(GetSavedPasswordPath()), "[SavedBackupPassword]\r\n");
    EXPECT_FALSE(RestoreSavedBackupPassword());
    EXPECT_TRUE(config.GetBoolSetting("EnableEncryption", false));

    ASSERT_TRUE(ApplyBackupPasswordChoice(true, "s3cret"));
    config.SetSetting("EncryptedBackupPassword", "");
    EXPECT_TRUE(RestoreSavedBackupPassword());
    EXPECT_TRUE(config.GetBoolSetting("EnableEncryption", false));
    EXPECT_EQ(config.GetStringSetting("EncryptedBackupPassword", ""), "s3cret");
}

TEST(SettingsStartup, PasswordChoice)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    const fs::path file = ToFsPath(GetSavedPasswordPath());

    EXPECT_FALSE(ApplyBackupPasswordChoice(true, ""));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(config.GetBoolSetting("EnableEncryption", false));

    sandbox.Protector().SetFailing(true);
    EXPECT_FALSE(ApplyBackupPasswordChoice(true, "pw"));
    sandbox.Protector().SetFailing(false);
    EXPECT_FALSE(config.GetBoolSetting("EnableEncryption", false));
    EXPECT_EQ(config.GetStringSetting("EncryptedBackupPassword", "unset"), "unset");

    ASSERT_TRUE(ApplyBackupPasswordChoice(true, "pw"));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(config.GetBoolSetting("EnableEncryption", false));
    EXPECT_EQ(config.GetStringSetting("EncryptedBackupPassword", ""), "pw");

    ASSERT_TRUE(ApplyBackupPasswordChoice(false, "ignored"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(config.GetBoolSetting("EnableEncryption", true));
    EXPECT_EQ(config.GetStringSetting("EncryptedBackupPassword", "unset"), "");
}

}  // namespace
