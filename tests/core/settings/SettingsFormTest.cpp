#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "core/settings/DesktopIntegration.h"
#include "core/settings/SavedPasswordFile.h"
#include "core/settings/SettingsForm.h"
#include "platform/DesktopFiles.h"
#include "platform/fake/FakeRandom.h"
#include "tests/core/settings/SettingsTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

ConfigManager& Config()
{
    return ConfigManager::Get();
}

TEST(SettingsFormTest, AnEmptyStoreShowsTheWindowsDefaults)
{
    SettingsSandbox sandbox;
    const SettingsForm form = SettingsForm::Load();
    EXPECT_TRUE(form.AutoStartMinimized);
    EXPECT_FALSE(form.IntegrateIntoFileManager);
    EXPECT_EQ(form.TempFolder, GetDefaultTempFolder());
    EXPECT_TRUE(form.AutomaticallyUpdateTranslations && form.RunUpdateCheckAtStart && form.EnableAnalytics);
    EXPECT_TRUE(form.AskBackupCreate && form.AskBackupRestore && form.AskBackupDelete && form.AskJobDelete);
    EXPECT_FALSE(form.AlwaysOnTop);
    EXPECT_TRUE(form.MarkOddEvenRows && form.ShowGettingStarted);
    EXPECT_EQ(form.ColorScheme, 1);
    EXPECT_EQ(form.Accent, 4);
    EXPECT_EQ(form.LanguagePosition, 0);
    EXPECT_EQ(form.LogsFolder, GetLogsFolder());
    EXPECT_EQ(form.DeleteLogsOlderThan, 0);
    EXPECT_EQ(form.DeleteLogsLargerThan, 0);
    EXPECT_FALSE(form.EnableEncryption);
    EXPECT_TRUE(form.Password.empty() && form.RepeatPassword.empty());
    EXPECT_FALSE(form.SendEmailForSuccessfulJobs || form.SendEmailForFailedJobs || form.AttachDetailedReport ||
                 form.SilentMode);
    EXPECT_TRUE(form.FadeNotificationsDialog);
}

TEST(SettingsFormTest, LanguageAndChoicePositionsMapBothWays)
{
    const struct {
        long code;
        int position;
    } kLanguages[] = {{0, 0}, {59, 1}, {88, 2}, {109, 3}, {159, 4}, {79, 5}};
    for (const auto& language : kLanguages) {
        SCOPED_TRACE(language.code);
        EXPECT_EQ(LanguagePositionOfCode(language.code), language.position);
        EXPECT_EQ(LanguageCodeOfPosition(language.position), language.code);
    }
    for (long unknown : {1L, 58L, 60L, -1L, 1000L})
        EXPECT_EQ(LanguagePositionOfCode(unknown), 0) << unknown;

    SettingsSandbox sandbox;
    // A stored scheme or accent outside the choice shows no selection and stores 0.
    Config().SetLongSetting(SettingKey::ColorScheme, 7);
    Config().SetLongSetting(SettingKey::ColorSchemeAccent, -2);
    const SettingsForm form = SettingsForm::Load();
    EXPECT_EQ(form.ColorScheme, -1);
    EXPECT_EQ(form.Accent, -1);
    StoreGeneralInterfaceAndLogs(form);
    EXPECT_EQ(Config().GetLongSetting(SettingKey::ColorScheme, 9), 0);
    EXPECT_EQ(Config().GetLongSetting(SettingKey::ColorSchemeAccent, 9), 0);
}

TEST(SettingsFormTest, FoldersAreStoredWithASeparatorAndEmptyOnesStoreTheirDefaults)
{
    SettingsSandbox sandbox;
    const struct {
        const char* name;
        wxString temp, logs, storedTemp, storedLogs;
    } kCases[] = {
        {"picked", "/data/scratch", "/data/logs/", "/data/scratch/", "/data/logs/"},
        {"emptied", "", "", GetDefaultTempFolder(), GetLogsFolder()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SettingsForm form = SettingsForm::Load();
        form.TempFolder = c.temp;
        form.LogsFolder = c.logs;
        StoreGeneralInterfaceAndLogs(form);
        EXPECT_EQ(Config().GetStringSetting(SettingKey::TempFolder, ""), c.storedTemp);
        EXPECT_EQ(Config().GetStringSetting(SettingKey::LogsFolder, ""), c.storedLogs);
        EXPECT_TRUE(Config().GetBoolSetting(SettingKey::ReportsUseRandomColors, false));
    }
    EXPECT_TRUE(GetDefaultTempFolder().EndsWith("HarbellTemp/"));
}

TEST(SettingsFormTest, ResetChangesOnlyTheControlsItNames)
{
    SettingsSandbox sandbox;
    SettingsForm form;
    form.AutoStartMinimized = false;
    form.EnableAnalytics = false;
    form.ShowGettingStarted = false;
    form.ColorScheme = 0;
    form.LanguagePosition = 3;
    form.Password = "kept";
    form.AlwaysOnTop = true;
    form.EnableEncryption = true;
    form.SilentMode = true;
    form.FadeNotificationsDialog = false;
    form.DeleteLogsOlderThan = 30;
    form.TempFolder = "/elsewhere/";
    form.ResetToDefaults();
    EXPECT_FALSE(form.AutoStartMinimized || form.EnableAnalytics || form.ShowGettingStarted);
    EXPECT_EQ(form.ColorScheme, 0);
    EXPECT_EQ(form.LanguagePosition, 3);
    EXPECT_EQ(form.Password, "kept");
    EXPECT_FALSE(form.AlwaysOnTop || form.EnableEncryption || form.SilentMode);
    EXPECT_TRUE(form.FadeNotificationsDialog);
    EXPECT_EQ(form.DeleteLogsOlderThan, 0);
    EXPECT_EQ(form.TempFolder, GetDefaultTempFolder());
}

TEST(SettingsFormTest, SecurityPageChecks)
{
    const struct {
        const char* name;
        bool enable;
        const char* password;
        const char* repeat;
        bool fileExists;
        const char* stored;
        SecurityCheck expected;
    } kCases[] = {
        {"off ignores the fields", false, "a", "b", true, "c", SecurityCheck::Off},
        {"empty password", true, "", "x", false, "", SecurityCheck::NoPassword},
        {"empty repeat", true, "x", "", false, "", SecurityCheck::NoRepeat},
        {"case differs", true, "Secret", "secret", false, "", SecurityCheck::Mismatch},
        {"same as stored", true, "s3cret", "s3cret", true, "s3cret", SecurityCheck::Accept},
        {"new while a file exists", true, "new", "new", true, "old", SecurityCheck::AskReplace},
        {"new without a file", true, "new", "new", false, "old", SecurityCheck::Accept},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SettingsForm form;
        form.EnableEncryption = c.enable;
        form.Password = c.password;
        form.RepeatPassword = c.repeat;
        EXPECT_EQ(CheckSecurityPage(form, c.fileExists, c.stored), c.expected);
    }
}

TEST(SettingsFormTest, SecurityPageWritesThePasswordFileBeforeTheSettings)
{
    SettingsSandbox sandbox;
    const fs::path file = ToFsPath(GetSavedPasswordPath());
    SettingsForm form;
    form.EnableEncryption = true;
    form.Password = form.RepeatPassword = wxString::FromUTF8("Pässwort 1");
    ASSERT_TRUE(StoreSecurityPage(form));
    EXPECT_TRUE(fs::exists(file));
    Config().Clear();
    ASSERT_TRUE(Config().LoadEncryptedPassword());
    EXPECT_EQ(Config().GetStringSetting(SettingKey::EncryptedBackupPassword, ""), wxString::FromUTF8("Pässwort 1"));

    // A file that cannot be written: nothing changes and the failure is reported.
    Config().SetSetting(SettingKey::EnableEncryption, true);
    const std::string before = ReadFile(file);
    fs::remove(file);
    fs::create_directory(file);  // a folder where the file should be
    form.Password = form.RepeatPassword = "other";
    EXPECT_FALSE(StoreSecurityPage(form));
    EXPECT_EQ(Config().GetStringSetting(SettingKey::EncryptedBackupPassword, ""), wxString::FromUTF8("Pässwort 1"));
    fs::remove(file);
    WriteFile(file, before);

    form.EnableEncryption = false;
    EXPECT_TRUE(StoreSecurityPage(form));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(Config().GetBoolSetting(SettingKey::EnableEncryption, true));
    EXPECT_EQ(Config().GetStringSetting(SettingKey::EncryptedBackupPassword, "x"), "");
    EXPECT_TRUE(StoreSecurityPage(form)) << "no file to remove is no failure";
}

TEST(SettingsFormTest, PasswordGeneratorDrawsFromTheTickedClasses)
{
    const struct {
        const char* name;
        PasswordClasses classes;
        std::string allowed;
    } kCases[] = {
        {"symbols", {false, false, false, true}, "!%@#"},
        {"digits", {false, false, true, false}, "0123456789"},
        {"lower", {false, true, false, false}, "abcdefghijklmnopqrstuvwxyz"},
        {"letters and digits", {true, false, true, false},
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
    };
    FakeRandom random(42);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (std::size_t length : {0u, 4u, 20u}) {
            const std::optional<wxString> password = GeneratePassword(c.classes, length, random);
            ASSERT_TRUE(password);
            EXPECT_EQ(password->length(), length);
            for (char ch : password->utf8_string())
                EXPECT_NE(c.allowed.find(ch), std::string::npos) << ch;
        }
    }
    EXPECT_FALSE(GeneratePassword({}, 8, random));

    // Every pool character can be drawn.
    const std::optional<wxString> many = GeneratePassword({false, false, false, true}, 400, random);
    const std::string text = many->utf8_string();
    EXPECT_EQ(std::set<char>(text.begin(), text.end()), (std::set<char>{'!', '%', '@', '#'}));

    // A draw beyond the largest multiple of the pool size is thrown away, not folded in.
    FakeRandom scripted;
    scripted.Script(std::string("\xff\xff\xff\xff", 4) + std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(*GeneratePassword({false, false, true, false}, 1, scripted), "1");
}

// The autostart and the file manager's menu module, for real: a sandboxed home, the
// old registry folder in a folder of the test's, the built hbregsvr and module.
class DesktopIntegrationTest : public ::testing::Test {
protected:
    DesktopIntegrationTest()
    {
        ::setenv("HARBELL_REGISTRY_ROOT", (m_home.Home() / "registry").c_str(), 1);
        ::setenv("HARBELL_NAUTILUS_EXTENSION_DIR", m_extensions.c_str(), 1);
    }
    ~DesktopIntegrationTest() override
    {
        ::unsetenv("HARBELL_REGISTRY_ROOT");
        ::unsetenv("HARBELL_NAUTILUS_EXTENSION_DIR");
    }
    fs::path Registry() const { return m_home.Home() / "registry"; }

    SandboxHome m_home;
    const fs::path m_extensions = m_home.Home() / "extensions";
    const std::string m_programFolder = ProjectBinaryDir() + "/";
};

TEST_F(DesktopIntegrationTest, AutostartIsWrittenAndRemoved)
{
    wxString error;
    ASSERT_TRUE(SetAutostart(false, "/opt/Harbell 3/", error)) << "nothing to remove is no failure";

    ASSERT_TRUE(SetAutostart(true, "/opt/Harbell 3/$x/", error)) << error;
    const std::string entry = ReadFile(AutostartEntryPath());
    EXPECT_NE(entry.find("Exec=\"/opt/Harbell 3/\\$x/hbHelper\" /onboot\n"), std::string::npos) << entry;
    // Once the program is removed the desktop skips the entry rather than failing at logon.
    EXPECT_NE(entry.find("\nTryExec=/opt/Harbell 3/$x/hbHelper\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(AutostartEntryPath().find(m_home.Home().string()), std::string::npos);

    ASSERT_TRUE(SetAutostart(false, "/opt/Harbell 3/", error)) << error;
    EXPECT_FALSE(fs::exists(AutostartEntryPath()));
}

// The hive files of earlier versions held a copy of the autostart command beside the entry:
// they go at the next autostart change, whichever way, and nothing else in their folder does.
TEST_F(DesktopIntegrationTest, OldRegistryFilesGoWithTheNextAutostartChange)
{
    const std::string userHive = "[Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
                                 "\"Harbell\"=\"\\\"/opt/Harbell 3/hbHelper\\\" /onboot\"\n";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        WriteFile(Registry() / "HKCU.reg", userHive);
        WriteFile(Registry() / "HKCR.reg", "[CLSID]\n");
        WriteFile(Registry() / "HKLM.reg", "");
        WriteFile(Registry() / ".lock", "");
        wxString error;
        ASSERT_TRUE(SetAutostart(on, "/opt/Harbell 3/", error)) << error;
        EXPECT_EQ(fs::exists(AutostartEntryPath()), on);
        EXPECT_FALSE(fs::exists(Registry()));
    }
    WriteFile(Registry() / "HKCU.reg", userHive);
    WriteFile(Registry() / "notes.txt", "mine");
    wxString error;
    ASSERT_TRUE(SetAutostart(false, "/opt/Harbell 3/", error)) << error;
    EXPECT_FALSE(fs::exists(Registry() / "HKCU.reg"));
    EXPECT_EQ(ReadFile(Registry() / "notes.txt"), "mine");
}

TEST_F(DesktopIntegrationTest, AutostartThatCannotBeWrittenIsReported)
{
    // The autostart folder is a file: the entry cannot be made.
    WriteFile(fs::path(AutostartEntryPath()).parent_path(), "in the way");
    wxString error;
    EXPECT_FALSE(SetAutostart(true, m_programFolder, error));
    EXPECT_NE(error.find("Harbell.desktop"), wxString::npos) << error;
}

TEST_F(DesktopIntegrationTest, FileManagerModuleIsRegisteredAndUnregistered)
{
    const fs::path link = m_extensions / "libharbell-shellext.so";
    wxString error;
    ASSERT_TRUE(SetFileManagerIntegration(true, m_programFolder, error)) << error;
    EXPECT_EQ(fs::canonical(link), fs::canonical(m_programFolder + "hbShellExt_64.so"));
    ASSERT_TRUE(SetFileManagerIntegration(false, m_programFolder, error)) << error;
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    // A program folder without the tool: the failure is reported, not swallowed.
    EXPECT_FALSE(SetFileManagerIntegration(true, m_home.Home().string() + "/", error));
    EXPECT_NE(error.find("hbregsvr"), wxString::npos) << error;
}

}  // namespace
