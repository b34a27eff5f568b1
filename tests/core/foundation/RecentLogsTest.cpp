#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <iterator>
#include <set>
#include <thread>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "core/settings/ConfigManager.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

const wxString kTitle = wxString::FromUTF8("Photos & <Films> \"2024\"");

RecentLogEntry Entry(const wxString& title, const wxString& began, const wxString& execution,
                     const wxString& duration, const wxString& status, const wxString& file,
                     const wxString& backupFile = {})
{
    return {title, began, execution, duration, status, file, backupFile};
}

void ExpectGolden(const std::string& name, const std::string& actual)
{
    const fs::path golden = fs::path(ProjectSourceDir()) / "tests/core/foundation/golden" / name;
    const char* update = std::getenv("HARBELL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        WriteFile(golden, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; run once with HARBELL_UPDATE_GOLDEN=1";
    EXPECT_EQ(ReadFile(golden), actual) << "differs from " << golden;
}

// Every Log's attributes in document order, as an independent parser reads them.
std::string ReadWithElementTree(const fs::path& file)
{
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "for logs in root.findall('Logs'):\n"
        "    for log in logs.findall('Log'):\n"
        "        print('|'.join(k + '=' + v for k, v in log.attrib.items()))\n";
    const ToolResult result = RunTool({Python(), "-c", script, file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

class RecentLogsTest : public ::testing::Test {
protected:
    void SetUp() override { ConfigManager::Get().Clear(); }
    void TearDown() override { ConfigManager::Get().Clear(); }
    SandboxHome home;
    TempDir dir;
};

}  // namespace

TEST_F(RecentLogsTest, BackupThenRestoreGiveTwoEntriesInOrderGoldenAndIndependentlyReadable)
{
    const fs::path file = dir / "Photos" / "recent.hbr";
    const wxString path = FromFsPath(file);
    ASSERT_TRUE(RecentLogs::Append(path,
                                   Entry(kTitle, "2024-03-05-14:07:09", "Full Backup Creation", "125:03:04",
                                         "Completed Successfully",
                                         "/home/u/.local/share/Harbell3/Logs/Photos/Full Backup 1.pdf"),
                                   false));
    ASSERT_TRUE(RecentLogs::Append(path,
                                   Entry(kTitle, "2024-03-06-09:00:00", "Full Backup Restore", "00:00:00", "Failed",
                                         "/home/u/.local/share/Harbell3/Logs/Photos/Restore 1.pdf",
                                         "ignored: not a test list"),
                                   false));

    ExpectGolden("recent-backups.hbr", ReadFile(file));
    EXPECT_EQ(ReadWithElementTree(file),
              "JobTitle=Photos & <Films> \"2024\"|Began=2024-03-05-14:07:09|Execution=Full Backup Creation|"
              "Duration=125:03:04|Status=Completed Successfully|"
              "File=/home/u/.local/share/Harbell3/Logs/Photos/Full Backup 1.pdf\n"
              "JobTitle=Photos & <Films> \"2024\"|Began=2024-03-06-09:00:00|Execution=Full Backup Restore|"
              "Duration=00:00:00|Status=Failed|File=/home/u/.local/share/Harbell3/Logs/Photos/Restore 1.pdf\n");

    const auto entries = RecentLogs::Load(path);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].JobTitle, kTitle);
    EXPECT_EQ((*entries)[1].Execution, "Full Backup Restore");
    EXPECT_TRUE((*entries)[1].BackupFile.empty());
}

TEST_F(RecentLogsTest, TestEntriesGoToTheTestsListWithBackupFileLast)
{
    RecentLogEntry entry = Entry("Photos", "2024-03-05-14:07:09", "Backup Test", "00:01:02", "Canceled",
                                 "/logs/test.pdf", "/backups/Photos/Full.zip");
    ASSERT_TRUE(RecentLogs::AppendTestEntry(entry));  // creates BackupTests/Photos/

    const fs::path file = ToFsPath(GetBackupTestsFolder()) / "Photos" / "recent.hbr";
    EXPECT_EQ(RecentLogs::GetTestsFilePath("Photos"), FromFsPath(file));
    ExpectGolden("recent-tests.hbr", ReadFile(file));
    EXPECT_EQ(ReadWithElementTree(file),
              "JobTitle=Photos|Began=2024-03-05-14:07:09|Execution=Backup Test|Duration=00:01:02|Status=Canceled|"
              "File=/logs/test.pdf|BackupFile=/backups/Photos/Full.zip\n");
    // Backups and restores of the job have their own list.
    EXPECT_FALSE(fs::exists(ToFsPath(RecentLogs::GetBackupsFilePath("Photos"))));
}

TEST_F(RecentLogsTest, BackupsListFollowsTheLogsFolderSetting)
{
    EXPECT_EQ(RecentLogs::GetBackupsFilePath("Photos"), GetLogsFolder() + "Photos/recent.hbr");
    const wxString custom = FromFsPath(dir.Path() / "MyLogs");  // no trailing separator
    ConfigManager::Get().SetSetting(SettingKey::LogsFolder, custom);
    EXPECT_EQ(RecentLogs::GetBackupsFilePath("Photos"), custom + "/Photos/recent.hbr");

    ASSERT_TRUE(RecentLogs::AppendBackupEntry(Entry("Photos", "b", "e", "00:00:01", "s", "f")));
    const auto entries = RecentLogs::Load(custom + "/Photos/recent.hbr");
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 1u);
}

TEST_F(RecentLogsTest, TitlesThatCannotNameAFolderGetNoList)
{
    for (const char* title : {"", ".", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(title);
        EXPECT_TRUE(RecentLogs::GetBackupsFilePath(title).empty());
        EXPECT_TRUE(RecentLogs::GetTestsFilePath(title).empty());
        EXPECT_FALSE(RecentLogs::AppendTestEntry(Entry(title, "b", "e", "d", "s", "f", "x")));
    }
    EXPECT_FALSE(fs::exists(ToFsPath(GetDataFolder()) / "escape"));
}

TEST_F(RecentLogsTest, EmptyListAndFilesThatTakeNoEntry)
{
    const fs::path empty = dir / "empty.hbr";
    WriteFile(empty, "old content");
    ASSERT_TRUE(RecentLogs::CreateEmptyFile(FromFsPath(empty)));
    ExpectGolden("recent-empty.hbr", ReadFile(empty));

    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"no Logs element", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RecentLogs>\n  <Other/>\n</RecentLogs>\n"},
        {"damaged", "<?xml version=\"1.0\"?>\n<RecentLogs>\n  <Logs>\n    <Log JobTitle=\"x\"\n"},
        {"not XML", std::string("\x00\x01garbage", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".hbr");
        WriteFile(file, c.content);
        EXPECT_FALSE(RecentLogs::Append(FromFsPath(file), Entry("J", "b", "e", "d", "s", "f"), false));
        EXPECT_EQ(ReadFile(file), c.content);
    }
    EXPECT_FALSE(RecentLogs::Load(FromFsPath(dir / "damaged.hbr")));
    EXPECT_FALSE(RecentLogs::Load(FromFsPath(dir / "missing.hbr")));
    const auto none = RecentLogs::Load(FromFsPath(dir / "no Logs element.hbr"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(RecentLogsTest, ReadersSeeEveryLogsElementAndIgnoreTheRootName)
{
    const fs::path file = dir / "recent.hbr";
    WriteFile(file,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Other>\n  <Logs>\n    <Log JobTitle=\"a\"/>\n"
              "    <Note/>\n  </Logs>\n  <Logs>\n    <Log JobTitle=\"b\" Duration=\"01:00:00\"/>\n  </Logs>\n</Other>\n");
    const auto entries = RecentLogs::Load(FromFsPath(file));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].JobTitle, "a");
    EXPECT_TRUE((*entries)[0].Duration.empty());
    EXPECT_EQ((*entries)[1].Duration, "01:00:00");
}

TEST_F(RecentLogsTest, RemovingTheOnlyTestRecordLeavesAnEmptyLogsElement)
{
    const wxString path = FromFsPath(dir / "recent.hbr");
    ASSERT_TRUE(RecentLogs::Append(path, Entry("P", "b1", "e", "d", "s", "f1", "/b/1.zip"), true));
    ASSERT_TRUE(RecentLogs::Append(path, Entry("P", "b2", "e", "d", "s", "f2", "/b/2.zip"), true));
    ASSERT_TRUE(RecentLogs::Append(path, Entry("P", "b3", "e", "d", "s", "f3", "/b/1.zip"), true));

    EXPECT_TRUE(RecentLogs::RemoveFirstTestEntry(path, "/b/1.zip"));
    auto entries = RecentLogs::Load(path);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].Began, "b2");
    EXPECT_EQ((*entries)[1].Began, "b3");
    EXPECT_FALSE(RecentLogs::RemoveFirstTestEntry(path, "/b/none.zip"));
    EXPECT_TRUE(RecentLogs::RemoveFirstTestEntry(path, "/b/2.zip"));
    EXPECT_TRUE(RecentLogs::RemoveFirstTestEntry(path, "/b/1.zip"));
    ExpectGolden("recent-empty.hbr", ReadFile(dir / "recent.hbr"));

    EXPECT_FALSE(RecentLogs::RemoveFirstTestEntry(FromFsPath(dir / "missing.hbr"), "/b/1.zip"));
    EXPECT_FALSE(fs::exists(dir / "missing.hbr"));
}

TEST_F(RecentLogsTest, DeletedListStartsAfreshOnTheNextAppend)
{
    const wxString path = FromFsPath(dir / "J" / "recent.hbr");
    ASSERT_TRUE(RecentLogs::Append(path, Entry("J", "b1", "e", "d", "s", "f"), false));
    ASSERT_TRUE(RecentLogs::DeleteFile(path));
    EXPECT_FALSE(RecentLogs::Load(path));
    ASSERT_TRUE(RecentLogs::Append(path, Entry("J", "b2", "e", "d", "s", "f"), false));
    const auto entries = RecentLogs::Load(path);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].Began, "b2");
}

TEST_F(RecentLogsTest, ConcurrentAppendsAreAllKept)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 20;
    const wxString path = FromFsPath(dir / "Shared" / "recent.hbr");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const wxString id = wxString::Format("%d-%d", t, i);
                // Backups, restores and readers of one job meet on the same file.
                EXPECT_TRUE(RecentLogs::Append(path, Entry("Shared", id, "e", "d", "s", "f"), false));
                EXPECT_TRUE(RecentLogs::Load(path).has_value());
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    const auto entries = RecentLogs::Load(path);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), std::size_t(kThreads * kEach));
    std::set<std::string> ids;
    for (const RecentLogEntry& entry : *entries)
        ids.insert(entry.Began.utf8_string());
    EXPECT_EQ(ids.size(), std::size_t(kThreads * kEach));
    const std::string parsed = ReadWithElementTree(dir / "Shared" / "recent.hbr");
    EXPECT_EQ(std::count(parsed.begin(), parsed.end(), '\n'), kThreads * kEach);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Shared"), fs::directory_iterator()), 1);
}
