#include <gtest/gtest.h>

#include <thread>

#include "core/common/ScratchFolders.h"
#include "core/settings/ConfigManager.h"
#include "tests/core/settings/SettingsTestSupport.h"

namespace {

using S = SettingsSection;
using T = SettingType;

TEST(ConfigManagerCatalogue, CountsPerSectionAndType)
{
    struct Row {
        S section;
        size_t bools, longs, texts;
    };
    const Row rows[] = {
        {S::General, 12, 0, 2}, {S::View, 7, 0, 0},          {S::Interface, 11, 3, 0},
        {S::Logging, 0, 2, 0},  {S::Security, 1, 0, 1},     {S::Imaging, 3, 1, 0},
        {S::Notifications, 3, 0, 0}, {S::Services, 0, 0, 0}, {S::Layout, 0, 36, 0},
    };
    const ConfigManager& config = ConfigManager::Get();
    size_t nonEmptyLists = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(SettingsSectionName(row.section));
        EXPECT_EQ(config.GetKeys(row.section, T::Bool).size(), row.bools);
        EXPECT_EQ(config.GetKeys(row.section, T::Long).size(), row.longs);
        EXPECT_EQ(config.GetKeys(row.section, T::Text).size(), row.texts);
        nonEmptyLists += (row.bools > 0) + (row.longs > 0) + (row.texts > 0);
    }
    EXPECT_EQ(nonEmptyLists, 12u);
    EXPECT_EQ(config.GetAllKeys(T::Bool).size(), 37u);
    EXPECT_EQ(config.GetAllKeys(T::Long).size(), 42u);
    EXPECT_EQ(config.GetAllKeys(T::Text).size(), 3u);
}

TEST(ConfigManagerCatalogue, OrderWithinSections)
{
    const ConfigManager& config = ConfigManager::Get();
    EXPECT_EQ(config.GetKeys(S::General, T::Bool).front(), "SilentMode");
    EXPECT_EQ(config.GetKeys(S::General, T::Bool).back(), "AskJobDelete");
    EXPECT_EQ(config.GetKeys(S::General, T::Text), (std::vector<wxString>{"TempFolder", "LogsFolder"}));
    EXPECT_EQ(config.GetKeys(S::Interface, T::Long), (std::vector<wxString>{"ColorScheme", "ColorSchemeAccent", "UILanguage"}));
    EXPECT_EQ(config.GetKeys(S::Layout, T::Long).front(), "WindowPosX");
    EXPECT_EQ(config.GetKeys(S::Layout, T::Long)[19], "DashboardNotificationsMessageColumnWidth");
    EXPECT_EQ(config.GetKeys(S::Layout, T::Long).back(), "BackupTestLogFileColumnWidth");
    EXPECT_EQ(config.GetKeys(S::Imaging, T::Long), std::vector<wxString>{"ImageSplitSize"});

    EXPECT_TRUE(config.IsValidSettingsKey("EncryptedBackupPassword"));
    EXPECT_FALSE(config.IsValidSettingsKey("silentmode"));  // exact, case-sensitive
    EXPECT_FALSE(config.IsValidSettingsKey("SilentMode "));
    EXPECT_FALSE(config.IsValidSettingsKey(""));
}

TEST(ConfigManagerStore, ResetStoresExactlyTheResetValues)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting(SettingKey::SilentMode, true);
    config.SetSetting(SettingKey::EnableEncryption, true);
    config.ResetToDefaults();

    struct LongRow {
        const char* key;
        long value;
    };
    const LongRow longs[] = {
        {"ColorScheme", 1},
        {"ColorSchemeAccent", 0},
        {"UILanguage", 59},
        {"DeleteLogsOlderThan", 0},
        {"DeleteLogsLargerThan", 0},
        {"WindowPosX", 1},
        {"WindowPosY", 5},
        {"WindowSizeX", 1364},
        {"WindowSizeY", 726},
        {"JobsSplitterPos", 200},
        {"JobsInspectorSplitterPos", 156},
        {"TitleColumnWidth", 196},
        {"DescriptionColumnWidth", 298},
        {"NextActivityColumnWidth", 207},
        {"NextActivityTypeColumnWidth", 140},
        {"ActiveScheduleColumnWidth", 164},
        {"StatusColumnWidth", 122},
        {"BackupTypesColumnWidth", 136},
        {"BackupCreatedColumnWidth", 217},
        {"BackupFileColumnWidth", 366},
        {"BackupNotesColumnWidth", 161},
        {"BackupTestCreatedColumnWidth", 225},
        {"BackupTestTypeColumnWidth", 138},
        {"BackupTestDurationColumnWidth", 100},
        {"BackupTestStatusColumnWidth", 282},
        {"BackupTestLogFileColumnWidth", 285},
    };
    const char* trueBools[] = {"RunUpdateCheckAtStart", "AutomaticallyUpdateTranslations", "EnableAnalytics",
                               "ShowGettingStarted", "AskBackupCreate", "AskBackupRestore", "AskBackupDelete",
                               "AskJobDelete", "TitleColumnVisible", "DescriptionColumnVisible",
                               "NextActivityTypeColumnVisible", "StatusColumnVisible", "ShowLeftPaneJobs",
                               "ShowLeftPaneJobsRight", "ShowLeftPaneBackups", "ShowLeftPaneTests", "ShowLeftPaneReports"};

    size_t stored = 0;
    for (const LongRow& row : longs) {
        SCOPED_TRACE(row.key);
        // A default no reset value equals shows whether the key was stored at all.
        EXPECT_EQ(config.GetLongSetting(row.key, -12345), row.value);
        ++stored;
    }
    for (const char* key : trueBools) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(config.GetBoolSetting(key, false));
        ++stored;
    }
    EXPECT_FALSE(config.GetBoolSetting("IsMax", true));
    ++stored;
    EXPECT_EQ(config.GetStringSetting("TempFolder", ""), GetDefaultTempFolder());
    EXPECT_EQ(GetLastPathComponent(config.GetStringSetting("TempFolder", "").BeforeLast('/')), "HarbellTemp");
    EXPECT_TRUE(config.GetStringSetting("TempFolder", "").EndsWith("/"));
    EXPECT_EQ(config.GetStringSetting("LogsFolder", ""), GetLogsFolder());
    stored += 2;
    EXPECT_EQ(stored, 46u);

    // Every other key is left alone: absent ones read as the caller's default.
    size_t untouched = 0;
    for (const wxString& key : config.GetAllKeys(T::Bool)) {
        if (config.GetBoolSetting(key, false) == config.GetBoolSetting(key, true) || key == "IsMax")
            continue;
        ++untouched;
    }
    for (const wxString& key : config.GetAllKeys(T::Long))
        untouched += config.GetLongSetting(key, -7) == -7 && config.GetLongSetting(key, -8) == -8;
    untouched += config.GetStringSetting("EncryptedBackupPassword", "x") == "x";
    EXPECT_EQ(untouched, 82u - 46u - 2u);  // SilentMode and EnableEncryption were stored before
    EXPECT_TRUE(config.GetBoolSetting("SilentMode", false));
    EXPECT_TRUE(config.GetBoolSetting("EnableEncryption", false));

    config.ResetToDefaults();
    EXPECT_EQ(config.GetLongSetting("UILanguage", 0), 59);
}

TEST(ConfigManagerStore, DefaultsTypesAndEmptyKeys)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    EXPECT_FALSE(config.GetBoolSetting("SilentMode", false));
    EXPECT_EQ(config.GetLongSetting("BackupsSplitterPos", 306), 306);

    config.SetSetting("DeleteLogsLargerThan", 42);
    EXPECT_FALSE(config.GetBoolSetting("DeleteLogsLargerThan", false));  // another type's map
    EXPECT_EQ(config.GetLongSetting("DeleteLogsLargerThan", 0), 42);

    {
        AssertRecorder asserts;
        config.SetSetting("", true);
        config.SetSetting("", 5);
        config.SetSetting("", "text");
        EXPECT_EQ(config.GetStringSetting("", "fallback"), "fallback");
        EXPECT_FALSE(config.GetBoolSetting("", false));
        EXPECT_EQ(config.GetLongSetting("", 9), 9);
    }

    config.SetSetting("TempFolder", "/a/b/");
    config.SetSetting("TempFolder", wxString::FromUTF8("/ä/ß/"));
    EXPECT_EQ(config.GetStringSetting("TempFolder", ""), wxString::FromUTF8("/ä/ß/"));

    // Longs are 32-bit values.
    config.SetSetting("WindowPosX", -1);
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), -1);
    config.SetSetting("WindowPosX", 0x1'0000'0005LL);
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), 5);
}

TEST(ConfigManagerStore, KeyOutsideTheCatalogueIsReportedAndStillStored)
{
    SettingsSandbox sandbox;
    AssertRecorder asserts;
    ConfigManager& config = ConfigManager::Get();

    config.SetSetting("NoSuchKey", true);
    EXPECT_TRUE(config.GetBoolSetting("NoSuchKey", false));
    config.SetSetting("NoSuchKey", 3);
    EXPECT_EQ(config.GetLongSetting("NoSuchKey", 0), 3);
    config.SetSetting("NoSuchKey", "v");
    EXPECT_EQ(config.GetStringSetting("NoSuchKey", ""), "v");

    const std::vector<AssertRecorder::Report> reports = asserts.Take();
    const std::vector<std::string> expected = {
        "[ConfigManager::SetSetting]: Key: \"NoSuchKey\" is invalid!",
        "[ConfigManager::GetBoolSetting]: Key: \"NoSuchKey\" is invalid!",
        "[ConfigManager::SetSetting]: Key: \"NoSuchKey\" is invalid!",
        "[ConfigManager::GetLongSetting]: Key: \"NoSuchKey\" is invalid!",
        "[ConfigManager::SetSetting]: Key: \"NoSuchKey\" is invalid!",
        "[ConfigManager::GetStringSetting]: Key: \"NoSuchKey\" is invalid!",
    };
    ASSERT_EQ(reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reports[i].condition, "IsValidSettingsKey(key)");
        EXPECT_EQ(reports[i].message, expected[i]);
    }

    config.GetBoolSetting("SilentMode", false);
    config.SetSetting("WindowPosX", 3);
    EXPECT_TRUE(asserts.Take().empty());
}

TEST(ConfigManagerStore, ConcurrentReadersAndWritersSeeWholeValues)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    const wxString a(wxString('a', 200)), b(wxString('b', 300));
    config.SetSetting("LogsFolder", a);
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    config.SetSetting("LogsFolder", i % 2 ? a : b);
                    config.SetSetting("WindowPosX", i);
                } else {
                    const wxString value = config.GetStringSetting("LogsFolder", "");
                    torn += value != a && value != b;
                    config.GetLongSetting("WindowPosX", 0);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(UILanguage, StoredNumbersMapToLocaleNames)
{
    struct Row {
        long number;
        const char* locale;
    };
    const Row rows[] = {{59, "en_US"}, {88, "de_DE"}, {109, "it_IT"}, {159, "ru_RU"}, {79, "fr_FR"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(UILanguageToLocaleName(row.number), row.locale);
        EXPECT_EQ(LocaleNameToUILanguage(row.locale), row.number);
    }
    EXPECT_EQ(UILanguageToLocaleName(0), "");  // the system's language
    EXPECT_EQ(UILanguageToLocaleName(276), "");  // another numbering's English is not ours
    EXPECT_EQ(LocaleNameToUILanguage("pt_BR"), 0);
}

TEST(TempFolder, AcceptableValues)
{
    SettingsSandbox sandbox;
    const std::string home = std::getenv("HOME");
    const wxString data = GetDataFolder();
    struct Row {
        std::string value;
        bool acceptable;
    };
    const Row rows[] = {
        {"", true},
        {"/", false},
        {"//", false},
        {"/.", false},
        {home, false},
        {home + "/", false},
        {home + "/.", false},
        {home + "/sub/..", false},
        {fs::path(home).parent_path().string(), false},  // holds the home folder
        {data.utf8_string(), false},
        {(data + "Settings/").utf8_string(), false},
        {(data + "..").utf8_string(), false},
        {"relative/tmp/", false},
        {home + "/scratch/", true},
        {GetDefaultTempFolder().utf8_string(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(IsAcceptableTempFolder(wxString::FromUTF8(row.value)), row.acceptable);
    }
}

TEST(TempFolder, CleanupRemovesOnlyScratchFolders)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    const fs::path temp = ToFsPath(GetDefaultTempFolder());
    WriteTree(temp, {{"abcdefghijabcdefghij/f.txt", "scratch"}, {"zyxwvutsrqzyxwvutsrq/", ""}});

    // No TempFolder entry: the default temp folder is cleaned, and goes once empty.
    config.CleanTempFolder();
    EXPECT_FALSE(fs::exists(temp));

    // The empty text removes nothing.
    WriteTree(temp, {{"abcdefghijabcdefghij/f.txt", "scratch"}});
    config.SetSetting("TempFolder", "");
    config.CleanTempFolder();
    EXPECT_TRUE(fs::exists(temp / "abcdefghijabcdefghij/f.txt"));

    // A user-chosen folder: its own content stays, whatever it is named.
    const fs::path chosen = fs::path(std::getenv("HOME")) / "chosen";
    const TestTree userData{{"notes.txt", "mine"}, {"abcdefghijabcdefghij/keep.txt", "mine too"}, {"docs/a.txt", "a"}};
    WriteTree(chosen, userData);
    config.SetSetting("TempFolder", FromFsPath(chosen) + "/");
    const fs::path leftover = chosen / "HarbellTemp/leftoverleftoverleft";
    WriteFile(leftover / "part.bin", "x");
    wxString scratch;
    const wxString work = CreateTempWorkFolder(scratch);  // a task's, still in use
    WriteFile(ToFsPath(work) / "part.bin", "in use");
    config.CleanTempFolder();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(ReadFile(ToFsPath(work) / "part.bin"), "in use");
    EXPECT_TRUE(RemoveFolderTree(work));
    config.CleanTempFolder();  // the temp folder, empty now, goes
    ExpectTree(chosen, userData);

    // The home folder is refused outright.
    const fs::path home = std::getenv("HOME");
    WriteFile(home / "abcdefghijabcdefghij/precious.txt", "do not touch");
    config.SetSetting("TempFolder", FromFsPath(home) + "/");
    config.CleanTempFolder();
    EXPECT_TRUE(fs::exists(home / "abcdefghijabcdefghij/precious.txt"));
}

}  // namespace
