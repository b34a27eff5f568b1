#include <gtest/gtest.h>

#include <vector>

#include "core/common/xml/XmlLoader.h"
#include "core/settings/AccountFiles.h"
#include "core/settings/DamagedFiles.h"
#include "core/settings/SettingsFileParser.h"
#include "tests/core/settings/SettingsTestSupport.h"

namespace {

// Records what is reported for the scope; earlier reports still waiting are dropped.
class RecordedDamage {
public:
    RecordedDamage()
    {
        SetDamagedFileReceiver([this](const DamagedFile& file) { m_files.push_back(file); });
        m_files.clear();
    }
    ~RecordedDamage() { SetDamagedFileReceiver({}); }
    std::vector<DamagedFile>& Files() { return m_files; }

private:
    std::vector<DamagedFile> m_files;
};

std::string Path(const fs::path& path)
{
    return path.string();
}

// A deep or oversized file of the program's own no longer crashes or stops the start:
// it is renamed aside, whole, and the user is told which file and where it went.
TEST(DamagedFiles, DeepOrHugeSettingsFileIsSetAsideAndReported)
{
    SettingsSandbox sandbox;
    RecordedDamage damage;
    const fs::path file = sandbox.SettingsFolder() / "Settings.cfg";
    const std::string deep = NestedXml("Settings", 300000);
    const std::string huge =
        "<Settings><General><Strings><A A=\"" + std::string((16 << 20) + 1, 'x') + "\"/></Strings></General></Settings>";
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    const Case kCases[] = {{"300,000 levels", deep, "levels"}, {"past 16 MiB", huge, "16 MiB"}};
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, c.content);
        EXPECT_FALSE(SettingsFileParser::LoadSettings(""));
        const fs::path aside = file.string() + ".damaged-" + std::to_string(++n);
        EXPECT_TRUE(ReadFile(aside) == c.content);
        EXPECT_TRUE(SettingsFileParser::LoadSettings(""));  // a fresh skeleton in its place
        ASSERT_EQ(damage.Files().size(), 1u);
        EXPECT_EQ(Path(ToFsPath(damage.Files()[0].Path)), Path(file));
        EXPECT_EQ(Path(ToFsPath(damage.Files()[0].SetAsideAs)), Path(aside));
        EXPECT_NE(damage.Files()[0].Reason.Find(c.reason), wxNOT_FOUND);
        damage.Files().clear();
    }

    // An import that is not the program's own stays where the user has it.
    const fs::path import = sandbox.SettingsFolder().parent_path() / "deep.harbellsettings";
    WriteFile(import, deep);
    EXPECT_FALSE(SettingsFileParser::LoadSettings(FromFsPath(import)));
    EXPECT_TRUE(fs::exists(import));
    EXPECT_TRUE(damage.Files().empty());
}

TEST(DamagedFiles, DeepOrHugeAccountFileIsSetAsideAndStartsAfresh)
{
    SettingsSandbox sandbox;
    RecordedDamage damage;
    const fs::path file = sandbox.SettingsFolder() / "dropbox.cfg";
    const std::string kContents[] = {
        NestedXml("DropboxInfo", 300000),
        "<DropboxInfo><Accounts><DropboxAccount Name=\"" + std::string((16 << 20) + 1, 'x') +
            "\"/></Accounts></DropboxInfo>",
    };
    for (const std::string& content : kContents) {
        WriteFile(file, content);
        EXPECT_TRUE(LoadDropboxAccounts().empty());
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(damage.Files().size(), 1u);
        EXPECT_TRUE(ReadFile(ToFsPath(damage.Files()[0].SetAsideAs)) == content);
        damage.Files().clear();
        fs::remove(file.string() + ".damaged-1");
    }
    // A change made through the set-aside file's name starts a fresh file.
    WriteFile(file, NestedXml("DropboxInfo", 300000));
    CloudAccount account;
    account.DisplayName = "Ann";
    account.Email = "ann@example.org";
    EXPECT_TRUE(AddDropboxAccount(account));
    ASSERT_EQ(LoadDropboxAccounts().size(), 1u);
    EXPECT_EQ(damage.Files().size(), 1u);
}

// Files set aside before anyone listens are told to the first receiver, once.
TEST(DamagedFiles, ReportsWaitForTheReceiver)
{
    TempDir dir;
    SetDamagedFileReceiver({});
    WriteFile(dir / "job.harbelljob", "x");
    const std::optional<wxString> aside = SetDamagedFileAside(wxString::FromUTF8((dir / "job.harbelljob").string()), "why");
    ASSERT_TRUE(aside);
    EXPECT_EQ(ReadFile(ToFsPath(*aside)), "x");
    EXPECT_EQ(SetDamagedFileAside(wxString::FromUTF8((dir / "missing").string()), "why"), wxString());

    std::vector<DamagedFile> told;
    SetDamagedFileReceiver([&](const DamagedFile& file) { told.push_back(file); });
    SetDamagedFileReceiver([&](const DamagedFile& file) { told.push_back(file); });
    SetDamagedFileReceiver({});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].SetAsideAs, *aside);
    EXPECT_EQ(told[0].Reason, "why");
}

}  // namespace
