#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <wx/xml/xml.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SettingsFileParser.h"
#include "tests/core/settings/SettingsTestSupport.h"

namespace {

// A store with every kind of value worth pinning: negatives, markup in texts, keys never stored.
void FillStore()
{
    ConfigManager& config = ConfigManager::Get();
    config.ResetToDefaults();
    config.SetSetting("TempFolder", "/srv/scratch/HarbellTemp/");
    config.SetSetting("LogsFolder", wxString::FromUTF8("/srv/logs & \"old\" <x> ä/"));
    config.SetSetting("WindowPosX", -1);
    config.SetSetting("WindowPosY", -8);
    config.SetSetting("ImageSplitSize", 2147483647);
    config.SetSetting("SilentMode", true);
    config.SetSetting("EnableEncryption", true);
    config.SetSetting("EncryptedBackupPassword", "never written here");
}

const char* kIndependentReader = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'Settings' and not root.attrib
print(','.join(s.tag for s in root))
count = 0
for section in root:
    assert [g.tag for g in section] == ['Bools', 'Ints', 'Strings'], section.tag
    for group in section:
        for e in group:
            assert list(e.attrib) == [e.tag] and len(e) == 0 and not (e.text or '').strip()
            count += 1
print(count)
print(root.find('Layout/Ints/WindowPosX').get('WindowPosX'))
print(root.find('General/Strings/LogsFolder').get('LogsFolder'))
print(len(root.find('Security/Strings')))
)";

TEST(SettingsFile, GoldenLayoutReadByAnIndependentParser)
{
    SettingsSandbox sandbox;
    FillStore();
    ASSERT_TRUE(ConfigManager::Get().Save());
    const fs::path file = sandbox.SettingsFolder() / "Settings.cfg";
    const std::string bytes = ReadFile(file);
    ExpectGolden("Settings.cfg", bytes);
    EXPECT_EQ(bytes.find("never written here"), std::string::npos);
    EXPECT_NE(bytes.find("<AskBackupDelete AskBackupDelete=\"1\"/>"), std::string::npos);

    const ToolResult python = RunPython(kIndependentReader, {file.string()});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(python.output,
              "General,View,Layout,Interface,Logging,Security,Services,Imaging,Notifications\n81\n"
              "18446744073709551615\n/srv/logs & \"old\" <x> \xC3\xA4/\n0\n");
    if (HaveTool("xmllint")) {
        const ToolResult lint = RunTool({"xmllint", "--noout", file.string()});
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

TEST(SettingsFile, SaveAndLoadRoundTrip)
{
    SettingsSandbox sandbox;
    FillStore();
    ConfigManager& config = ConfigManager::Get();
    AssertRecorder asserts;
    config.SetSetting("NotInCatalogue", 5);  // lives in memory only
    const fs::path exported = sandbox.SettingsFolder().parent_path() / "mine.harbellsettings";
    ASSERT_TRUE(SettingsFileParser::SaveSettings(FromFsPath(exported)));
    EXPECT_FALSE(fs::exists(sandbox.SettingsFolder() / "Settings.cfg"));  // an export writes only its file
    EXPECT_EQ(ReadFile(exported).find("NotInCatalogue"), std::string::npos);

    config.Clear();
    ASSERT_TRUE(SettingsFileParser::LoadSettings(FromFsPath(exported)));
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), -1);
    EXPECT_EQ(config.GetLongSetting("WindowPosY", 0), -8);
    EXPECT_EQ(config.GetLongSetting("ImageSplitSize", 0), 2147483647);
    EXPECT_EQ(config.GetStringSetting("LogsFolder", ""), wxString::FromUTF8("/srv/logs & \"old\" <x> ä/"));
    EXPECT_EQ(config.GetStringSetting("EncryptedBackupPassword", "absent"), "absent");
    EXPECT_TRUE(config.GetBoolSetting("SilentMode", false));
    EXPECT_EQ(config.GetLongSetting("NotInCatalogue", -3), -3);
    // Never-stored keys came back as false, 0 and the empty text.
    EXPECT_FALSE(config.GetBoolSetting("AlwaysOnTop", true));
    EXPECT_EQ(config.GetLongSetting("BackupsSplitterPos", 306), 0);
}

void WriteSettings(const fs::path& file, const std::string& body)
{
    WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
}

TEST(SettingsFile, ReadingRules)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    const fs::path file = sandbox.SettingsFolder().parent_path() / "in.harbellsettings";

    struct IntCase {
        const char* text;
        long value;
    };
    const IntCase ints[] = {{"18446744073709551615", -1}, {"-1", -1},  {"  42", 42},     {"+7", 7},  {"12abc", 12},
                            {"abc", 0},                   {"", 0},     {"4294967296", 0}, {"4294967297", 1},
                            {"18446744073709551616", 0},  {"2147483648", -2147483647 - 1}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        config.SetSetting("WindowSizeX", 999);
        WriteSettings(file, std::string("<Settings><Layout><Ints><WindowSizeX WindowSizeX=\"") + c.text +
                                "\"/></Ints></Layout></Settings>");
        ASSERT_TRUE(SettingsFileParser::LoadSettings(FromFsPath(file)));
        EXPECT_EQ(config.GetLongSetting("WindowSizeX", 0), c.value);
    }

    struct BoolCase {
        const char* text;
        bool value;
    };
    const BoolCase bools[] = {{"1", true}, {"true", true}, {"yes", true}, {"2", true}, {"0", false}, {"", false}};
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.text);
        config.SetSetting("AlwaysOnTop", !c.value);
        WriteSettings(file, std::string("<Anything><Interface><Bools><AlwaysOnTop AlwaysOnTop=\"") + c.text +
                                "\"/></Bools></Interface></Anything>");
        ASSERT_TRUE(SettingsFileParser::LoadSettings(FromFsPath(file)));
        EXPECT_EQ(config.GetBoolSetting("AlwaysOnTop", !c.value), c.value);
    }

    // A load merges: only what the file names changes; misplaced keys are ignored.
    config.Clear();
    config.SetSetting("WindowPosX", 11);
    config.SetSetting("SilentMode", false);
    WriteSettings(file,
                  "<Settings><General><Bools><SilentMode SilentMode=\"1\"/><NoKey NoKey=\"1\"/></Bools>"
                  "<Ints><SilentMode SilentMode=\"5\"/></Ints><Other/></General>"
                  "<View><Bools><SilentMode SilentMode=\"0\"/><StatusColumnVisible/></Bools></View>"
                  "<Unknown><Bools><SilentMode SilentMode=\"0\"/></Bools></Unknown>"
                  "<General><Strings><LogsFolder LogsFolder=\"/first/\"/></Strings></General>"
                  "<General><Strings><LogsFolder LogsFolder=\"/second/\"/></Strings></General>"
                  "<Security><Strings><EncryptedBackupPassword EncryptedBackupPassword=\"older\"/></Strings></Security>"
                  "</Settings>");
    ASSERT_TRUE(SettingsFileParser::LoadSettings(FromFsPath(file)));
    EXPECT_TRUE(config.GetBoolSetting("SilentMode", false));
    EXPECT_EQ(config.GetLongSetting("SilentMode", -1), -1);
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), 11);
    EXPECT_FALSE(config.GetBoolSetting("StatusColumnVisible", true));  // missing attribute reads as empty
    EXPECT_EQ(config.GetStringSetting("LogsFolder", ""), "/second/");
    EXPECT_EQ(config.GetStringSetting("EncryptedBackupPassword", ""), "older");
    {
        AssertRecorder asserts;
        EXPECT_FALSE(config.GetBoolSetting("NoKey", false));
    }
    ASSERT_TRUE(ConfigManager::Get().Save());
    EXPECT_EQ(ReadFile(sandbox.SettingsFolder() / "Settings.cfg").find("\"older\""), std::string::npos);
}

TEST(SettingsFile, DangerousTempFolderIsRefusedOnImport)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    const fs::path file = sandbox.SettingsFolder().parent_path() / "in.harbellsettings";
    const std::string home = std::getenv("HOME");
    for (const std::string& value : {std::string("/"), home, home + "/", FromFsPath(sandbox.SettingsFolder().parent_path()).utf8_string()}) {
        SCOPED_TRACE(value);
        config.SetSetting("TempFolder", "/safe/HarbellTemp/");
        WriteSettings(file, "<Settings><General><Strings><TempFolder TempFolder=\"" + value +
                                "\"/><LogsFolder LogsFolder=\"/logs/\"/></Strings></General></Settings>");
        ASSERT_TRUE(SettingsFileParser::LoadSettings(FromFsPath(file)));
        EXPECT_EQ(config.GetStringSetting("TempFolder", ""), "/safe/HarbellTemp/");
        EXPECT_EQ(config.GetStringSetting("LogsFolder", ""), "/logs/");
    }
    WriteSettings(file, "<Settings><General><Strings><TempFolder TempFolder=\"/var/tmp/\"/></Strings></General></Settings>");
    ASSERT_TRUE(SettingsFileParser::LoadSettings(FromFsPath(file)));
    EXPECT_EQ(config.GetStringSetting("TempFolder", ""), "/var/tmp/");
}

TEST(SettingsFile, FirstRunSkeletonAndDamagedFiles)
{
    SettingsSandbox sandbox;
    ConfigManager& config = ConfigManager::Get();
    const fs::path file = sandbox.SettingsFolder() / "Settings.cfg";

    // First run: no file, the skeleton is written; loading it succeeds and stores nothing.
    EXPECT_FALSE(SettingsFileParser::LoadSettings(""));
    ExpectGolden("Skeleton.cfg", ReadFile(file));
    EXPECT_TRUE(SettingsFileParser::LoadSettings(""));
    EXPECT_EQ(config.GetLongSetting("WindowPosX", -5), -5);

    // An import that is not XML changes neither the store nor the default file.
    config.SetSetting("WindowPosX", 3);
    const std::string before = ReadFile(file);
    const fs::path bad = sandbox.SettingsFolder().parent_path() / "bad.harbellsettings";
    WriteFile(bad, "this is not xml");
    EXPECT_FALSE(SettingsFileParser::LoadSettings(FromFsPath(bad)));
    EXPECT_EQ(ReadFile(bad), "this is not xml");
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), 3);
    EXPECT_FALSE(SettingsFileParser::LoadSettings(FromFsPath(bad.parent_path() / "missing.harbellsettings")));
    EXPECT_FALSE(fs::exists(bad.parent_path() / "missing.harbellsettings"));

    // A damaged default file is moved aside, never overwritten.
    WriteFile(file, "<Settings><General>truncated");
    EXPECT_FALSE(SettingsFileParser::LoadSettings(""));
    EXPECT_EQ(ReadFile(file.string() + ".damaged-1"), "<Settings><General>truncated");
    EXPECT_EQ(ReadFile(file), before);  // a fresh skeleton
    WriteFile(file, "again damaged");
    EXPECT_FALSE(SettingsFileParser::LoadSettings(""));
    EXPECT_EQ(ReadFile(file.string() + ".damaged-2"), "again damaged");
    EXPECT_EQ(config.GetLongSetting("WindowPosX", 0), 3);
}

TEST(SettingsFile, FailedWriteKeepsTheOldFile)
{
    SettingsSandbox sandbox;
    FillStore();
    ASSERT_TRUE(ConfigManager::Get().Save());
    const fs::path file = sandbox.SettingsFolder() / "Settings.cfg";
    const std::string before = ReadFile(file);

    ConfigManager::Get().SetSetting("WindowPosX", 77);
    bool saved = true;
    {
        FileSizeLimit limit(64);
        saved = ConfigManager::Get().Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(file), before);
    for (const auto& entry : fs::directory_iterator(sandbox.SettingsFolder()))
        EXPECT_EQ(entry.path().filename(), "Settings.cfg") << "left behind: " << entry.path();

    // A save that cannot even start its temporary file.
    EXPECT_FALSE(SettingsFileParser::SaveSettings(FromFsPath(sandbox.SettingsFolder() / "no-such-folder/x.harbellsettings")));
    EXPECT_TRUE(ConfigManager::Get().Save());
    EXPECT_NE(ReadFile(file), before);
}

}  // namespace
