#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/common/zip/ZipWriter.h"
#include "tests/core/common/zip/ZipTestTools.h"

namespace {

constexpr int64_t kOld = 1551675967;    // 2019-03-04 05:06:07 UTC
constexpr int64_t kOlder = 1262304000;  // 2010-01-01 00:00:00 UTC

// One entry of the source tree: a file (content), a folder (name ends with '/') or a
// link (target set).
struct Item {
    const char* name;
    mode_t mode;
    int64_t mtime;
    std::string content;
    std::string target;
};

const Item kItems[] = {
    {"bin/", 0755, kOlder, "", ""},
    {"bin/run.sh", 0755, kOld, "#!/bin/sh\necho hi\n", ""},
    {"keys/", 0700, kOlder, "", ""},
    {"keys/id", 0600, kOld, "private key", ""},
    {"shared.txt", 0640, kOld + 1, "group readable", ""},
    {"plain.txt", 0644, kOld + 2, "plain", ""},
    {"bin/relative", 0777, kOld + 3, "", "run.sh"},
    {"absolute", 0777, kOld + 4, "", "/nonexistent/harbell-target"},
};

void SetTime(const fs::path& path, int64_t mtime)
{
    const struct timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Files and links first, folders' modes and times last (writing inside a folder changes its time).
void MakeSource(const fs::path& root)
{
    fs::create_directories(root);
    for (const Item& item : kItems) {
        const fs::path path = root / item.name;
        if (std::string(item.name).back() == '/')
            fs::create_directories(path);
        else if (!item.target.empty())
            fs::create_symlink(item.target, path);
        else
            WriteFile(path, item.content);
    }
    for (const Item& item : kItems) {
        const fs::path path = root / item.name;
        if (item.target.empty()) {
            ASSERT_EQ(::chmod(path.c_str(), item.mode), 0);
        }
        SetTime(path, item.mtime);
    }
    for (const Item& item : kItems)
        if (std::string(item.name).back() == '/')
            SetTime(root / item.name, item.mtime);
}

// `folderTimes`: false where folders were written before what they hold; `linkTimes`:
// false for unzip, which leaves a link's time.
void ExpectRestored(const fs::path& root, bool folderTimes = true, bool linkTimes = true)
{
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.name);
        const bool folder = std::string(item.name).back() == '/';
        struct stat info {};
        ASSERT_EQ(::lstat((root / item.name).c_str(), &info), 0);
        if ((folderTimes || !folder) && (linkTimes || item.target.empty())) {
            EXPECT_EQ(info.st_mtime, item.mtime);
        }
        if (!item.target.empty()) {
            ASSERT_TRUE(S_ISLNK(info.st_mode));
            EXPECT_EQ(fs::read_symlink(root / item.name).string(), item.target);
            continue;
        }
        EXPECT_EQ(info.st_mode & 07777, item.mode);
        EXPECT_EQ(folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode), true);
        if (!folder) {
            EXPECT_EQ(ReadFile(root / item.name), item.content);
        }
    }
}

class ZipFileFactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeSource(m_dir / "src");
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(FromFsPath(m_archive)).Ok());
        for (const Item& item : kItems) {
            const fs::path path = m_dir / "src" / item.name;
            const ZipStatus added = std::string(item.name).back() == '/'
                                        ? writer.AddFolder(item.name, FixedTime(), ReadEntryFacts(path.string()))
                                        : writer.AddFile(item.name, FromFsPath(path), 6, FixedTime());
            ASSERT_TRUE(added.Ok()) << item.name << " " << CodeName(added);
        }
        ASSERT_TRUE(writer.Close().Ok());
        for (const ZipEntryResult& result : writer.TakeResults())
            ASSERT_TRUE(result.status.Ok()) << result.name << " " << result.status.detail;
    }

    TempDir m_dir;
    fs::path m_archive = m_dir / "facts.zip";
};

TEST_F(ZipFileFactsTest, EntriesKeepModesTimesAndLinksAsInfoZipDoes)
{
    // What other tools read from the central directory: Unix origin, st_mode, UT time.
    const ToolResult listing = RunPython(
        "import sys, zipfile, struct\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    ut = i.extra.find(b'UT\\x05\\x00')\n"
        "    t = struct.unpack('<I', i.extra[ut+5:ut+9])[0] if ut >= 0 else -1\n"
        "    print(i.filename, i.create_system, oct(i.external_attr >> 16), t)\n",
        {m_archive.string()});
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    for (const char* line : {"bin/run.sh 3 0o100755 1551675967", "keys/id 3 0o100600 1551675967",
                                    "shared.txt 3 0o100640 1551675968", "keys/ 3 0o40700 1262304000",
                                    "bin/relative 3 0o120777 1551675970", "absolute 3 0o120777 1551675971"})
        EXPECT_NE(listing.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << listing.output;
    const ToolResult data = RunPython("import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('bin/relative'))\n",
                                      {m_archive.string()});
    EXPECT_EQ(data.output, "b'run.sh'\n");

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(m_archive)).Ok());
    const ZipEntry id = reader.GetEntry(*reader.Find("keys/id"));
    EXPECT_EQ(id.facts.mode, 0100600u);
    EXPECT_EQ(id.facts.mtime, kOld);
    EXPECT_TRUE(reader.GetEntry(*reader.Find("absolute")).IsLink());
}

TEST_F(ZipFileFactsTest, ExtractionAndUnzipGiveBackModesTimesAndLinks)
{
    // Whatever the umask, the stored bits come back exactly.
    const mode_t saved = ::umask(077);
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(m_archive)).Ok());
    const ZipExtractResult all = reader.ExtractAll(FromFsPath(m_dir / "all"));
    ::umask(saved);
    ASSERT_TRUE(all.status.Ok()) << all.status.detail;
    EXPECT_TRUE(all.notices.empty());
    ExpectRestored(m_dir / "all");

    // One entry at a time, as a snapshot restore and a change-list replay take them.
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(reader.ExtractEntryToFolder(*reader.Find(item.name), FromFsPath(m_dir / "one")).Ok());
    }
    ExpectRestored(m_dir / "one", false);
    fs::create_directories(m_dir / "file");
    ASSERT_TRUE(reader.ExtractEntryToFile(*reader.Find("keys/id"), FromFsPath(m_dir / "file" / "id")).Ok());
    struct stat info {};
    ASSERT_EQ(::stat((m_dir / "file" / "id").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_mtime, kOld);
    ASSERT_TRUE(reader.ExtractEntryToFile(*reader.Find("bin/relative"), FromFsPath(m_dir / "file" / "link")).Ok());
    EXPECT_EQ(fs::read_symlink(m_dir / "file" / "link").string(), "run.sh");

    if (!HaveTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    const ToolResult unzip = RunTool({"unzip", "-X", "-q", m_archive.string(), "-d", (m_dir / "unzip").string()});
    ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
    ExpectRestored(m_dir / "unzip", true, false);
}

TEST_F(ZipFileFactsTest, ALinkInTheTreeIsNeverWrittenThrough)
{
    // An entry below a link's name, in either order, never lands where the link points.
    fs::create_directories(m_dir / "outside");
    const fs::path hostile = m_dir / "hostile.zip";
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(FromFsPath(hostile)).Ok());
    ZipEntryFacts link;
    link.mode = S_IFLNK | 0777;
    const std::string target = (m_dir / "outside").string();
    ASSERT_TRUE(writer.AddBuffer("dir", target.data(), target.size(), 0, FixedTime(), link).Ok());
    ASSERT_TRUE(writer.AddBuffer("dir/file", "x", 1, 0, FixedTime()).Ok());
    ASSERT_TRUE(writer.Close().Ok());
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(hostile)).Ok());
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(m_dir / "out"));
    EXPECT_FALSE(result.status.Ok());
    EXPECT_TRUE(fs::is_empty(m_dir / "outside"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "out" / "dir"));
}

TEST(ZipFileFactsManyFolders, EveryFolderOfATreeOfFewFilesPerFolderGetsItsModeAndTime)
{
    // Four levels of folders holding a file or two each, as home folders often are: the
    // workers' claims then span many folders, several threads make folders side by side,
    // and the folders' facts are set level by level. Every folder and file must come back
    // with its own mode and time, whichever thread made it.
    TempDir dir;
    const fs::path archive = dir / "tree.zip";
    constexpr mode_t kFolderModes[] = {0755, 0700, 0750, 0711};
    constexpr mode_t kFileModes[] = {0644, 0600, 0755, 0640};
    struct Expected {
        std::string name;
        mode_t mode;
        int64_t mtime;
        std::string content;
    };
    std::vector<Expected> expected;
    int serial = 0;
    const std::function<void(const std::string&, int)> add = [&](const std::string& folder, int depth) {
        ++serial;
        expected.push_back({folder, kFolderModes[serial % 4], kOlder + serial * 61, ""});
        for (int f = 0; f < 1 + serial % 2; ++f)
            expected.push_back({folder + "f" + std::to_string(f) + ".txt", kFileModes[(serial + f) % 4],
                                kOld + serial * 7 + f, std::string(static_cast<std::size_t>(serial % 300), 'a' + f) +
                                                         folder});
        if (depth < 4)
            for (int sub = 0; sub < (depth == 1 ? 12 : 4); ++sub)
                add(folder + "d" + std::to_string(sub) + "/", depth + 1);
    };
    for (int top = 0; top < 3; ++top)
        add("t" + std::to_string(top) + "/", 1);
    ASSERT_GT(expected.size(), 1000u);

    ZipWriter writer;
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    for (const Expected& item : expected) {
        ZipEntryFacts facts;
        facts.mtime = item.mtime;
        const bool folder = item.name.back() == '/';
        facts.mode = (folder ? S_IFDIR : S_IFREG) | item.mode;
        const ZipStatus added = folder ? writer.AddFolder(item.name, FixedTime(), facts)
                                       : writer.AddBuffer(item.name, item.content.data(), item.content.size(), 6,
                                                          FixedTime(), facts);
        ASSERT_TRUE(added.Ok()) << item.name << " " << CodeName(added);
    }
    ASSERT_TRUE(writer.Close().Ok());

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ZipExtractOptions options;
    options.threads = 8;
    const mode_t saved = ::umask(027);
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(dir / "out"), options);
    ::umask(saved);
    ASSERT_TRUE(result.status.Ok()) << result.status.detail;
    EXPECT_TRUE(result.notices.empty());
    EXPECT_EQ(result.succeeded, expected.size());
    for (const Expected& item : expected) {
        SCOPED_TRACE(item.name);
        const fs::path path = dir / "out" / item.name;
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, item.mode);
        EXPECT_EQ(info.st_mtime, item.mtime);
        if (item.name.back() == '/') {
            EXPECT_TRUE(S_ISDIR(info.st_mode));
        } else {
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(ReadFile(path), item.content);
        }
    }
}

TEST(ZipFileFactsOldFormat, ArchivesWithoutUnixFactsRestoreAsBefore)
{
    // Made as before: no extended timestamp, "version made by" of no particular system.
    TempDir dir;
    const fs::path archive = dir / "old.zip";
    const ToolResult made = RunPython(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    i = zipfile.ZipInfo('a/b.txt', (2020, 5, 6, 7, 8, 10))\n"
        "    i.create_system = 0\n"
        "    z.writestr(i, 'old')\n",
        {archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    const ZipEntry entry = reader.GetEntry(0);
    EXPECT_EQ(entry.facts.mode, 0u);
    EXPECT_FALSE(entry.facts.mtime);
    const mode_t saved = ::umask(022);
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(dir / "out"));
    ::umask(saved);
    ASSERT_TRUE(result.status.Ok()) << result.status.detail;
    EXPECT_EQ(ReadFile(dir / "out" / "a" / "b.txt"), "old");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "out" / "a" / "b.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
