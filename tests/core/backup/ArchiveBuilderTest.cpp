#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/ArchiveBuilder.h"
#include "core/common/zip/ZipReader.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/support/FreshManagers.h"

namespace {

class ArchiveBuilderTest : public ::testing::Test {
protected:
    ArchiveBuilderTest() : m_useClock(m_clock)
    {
        fs::create_directories(m_work);
    }

    Job FolderJob(const fs::path& folder)
    {
        Job job;
        job.Title = "Docs";
        job.AddSource(SourceKind::Folder, WxFolder(folder));
        return job;
    }

    // The job's backup run, which the test reads by the job's title.
    static ::Run& BackupRunOf(const Job& job) { return *RunLog::Get().Find(RunKind::Backup, job.Title); }

    // Builds the archive of `job` and returns the builder after Finish.
    std::unique_ptr<ArchiveBuilder> Build(const Job& job, const fs::path& archive, bool expectOk = true)
    {
        auto builder = std::make_unique<ArchiveBuilder>(job, BackupRunOf(job), *GetScanRoots(job), job.UseVss,
                                                        Wx(archive), WxFolder(m_work));
        builder->Scan();
        const ArchiveBuildStatus status = builder->Finish();
        EXPECT_EQ(status.Ok(), expectOk) << status.detail.utf8_string();
        return builder;
    }

    TempDir m_temp;
    fs::path m_source = m_temp / "src";
    fs::path m_work = m_temp / "work";
    FakeClock m_clock{wxDateTime(31, wxDateTime::Jan, 2020, 23, 59, 59)};
    ScopedInstance<Clock> m_useClock;
    FreshManagers<RunLog> m_managers;
};

TEST_F(ArchiveBuilderTest, RoundTripThroughEveryReaderAtSeveralLevels)
{
    const TestTree tree = {{"a.txt", "alpha"},
                           {"empty.bin", ""},
                           {"Sub/Deeper/b.txt", "bravo"},
                           {"Sub/Deeper/empty", ""},
                           {"Ünïcødé/ファイル.txt", "日本語のテキスト"},
                           {"big/random.bin", RandomBytes(3 * 1048576 + 17, 7)},
                           {"big/text.txt", std::string(2 * 1048576, 'w')},
                           {"Case/UPPER.TXT", "kept as is"}};
    WriteTree(m_source, tree);
    for (int level : {0, 1, 5, 9}) {
        SCOPED_TRACE(level);
        Job job = FolderJob(m_source);
        job.ArchiveCompressionLevel = level;
        const fs::path archive = m_temp / ("level" + std::to_string(level) + ".zip");
        auto builder = Build(job, archive);
        EXPECT_EQ(builder->GetStoredFileCount(), tree.size());
        EXPECT_EQ(builder->GetAddedFileCount(), tree.size() + 1);  // and the information file
        EXPECT_TRUE(builder->GetProblems().empty());
        builder.reset();

        ExpectToolsAccept(archive);
        std::vector<std::string> names = EntryNames(archive);
        // Every folder has an entry of its own, before what it holds.
        std::erase_if(names, [](const std::string& name) { return name.back() == '/'; });
        ASSERT_EQ(names.size(), tree.size() + 1);
        EXPECT_EQ(names.back(), ".harbellinfo");  // at the root, last
        for (const auto& [relative, content] : tree)
            EXPECT_NE(std::find(names.begin(), names.end(), relative), names.end()) << relative;

        // Our reader and Info-ZIP's unzip both give the tree back byte for byte.
        const fs::path ours = m_temp / ("ours" + std::to_string(level));
        ZipReader reader;
        ASSERT_TRUE(reader.Open(Wx(archive)).Ok());
        EXPECT_TRUE(reader.ExtractAll(WxFolder(ours)).status.Ok());
        fs::remove(ours / ".harbellinfo");
        ExpectTree(ours, tree);
        const fs::path theirs = m_temp / ("unzip" + std::to_string(level));
        const ToolResult unzip = RunTool({"unzip", "-q", archive.string(), "-d", theirs.string()});
        ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
        fs::remove(theirs / ".harbellinfo");
        ExpectTree(theirs, tree);
    }
    // The sources were only read.
    ExpectTree(m_source, tree);
}

TEST_F(ArchiveBuilderTest, InformationFileHasTheHeaderInOrderAndOneCheckedFileElementPerEntry)
{
    WriteTree(m_source, {{"Sub/a.txt", "alpha"}, {"z.bin", RandomBytes(70000, 3)}, {"e", ""}});
    Job job = FolderJob(m_source);
    job.Title = wxString::FromUTF8("Docs & <Ünï>");
    const fs::path archive = m_temp / "info.zip";
    Build(job, archive);

    const std::vector<std::string> lines = InfoLines(ReadInfoEntry(archive), archive);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "ROOT BackupInfo");
    EXPECT_EQ(lines[1], "JobName Title=Docs & <Ünï>");
    EXPECT_EQ(lines[2], "BackupSource");
    EXPECT_EQ(lines[3], "  Source Type=Folder Path=" + m_source.string() + "/");
    EXPECT_EQ(lines[4], "BackupType Type=Full");
    EXPECT_EQ(lines[5], "DateTime");
    EXPECT_EQ(lines[6], "  BackupCreatedOn Date=2020-01-31T23:59:59");
    std::vector<std::string> files(lines.begin() + 7, lines.end());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u);
    // Checksums are checked against zlib.crc32 of the stored bytes by the script.
    EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(File name=Sub\\a\.txt checksum=[0-9a-f]{8} size=5 crc=ok)")))
        << files[0];
    EXPECT_EQ(files[1], "File name=e checksum=00000000 size=0 crc=ok");
    EXPECT_TRUE(std::regex_match(files[2], std::regex(R"(File name=z\.bin checksum=[0-9a-f]{8} size=70000 crc=ok)")))
        << files[2];

    // Saved in the work folder, never beside the sources.
    EXPECT_FALSE(fs::exists(m_source / ".harbellinfo"));
    EXPECT_TRUE(fs::exists(m_work / ".harbellinfo"));
}

// Enough folders that several are read ahead of the walk at once: the archive and the
// information file still follow the walk, each folder's entry before what it holds.
TEST_F(ArchiveBuilderTest, ManyFoldersAreStoredInTheWalksOrder)
{
    TestTree tree;
    for (int top = 0; top < 12; ++top) {
        const std::string folder = "f" + std::to_string(top) + "/";
        tree[folder + "top.txt"] = folder;
        for (int sub = 0; sub < 5; ++sub)
            for (int file = 0; file < 3; ++file)
                tree[folder + "s" + std::to_string(sub) + "/" + std::to_string(file) + ".txt"] =
                    std::string(static_cast<std::size_t>(40 * file), 'x');
    }
    WriteTree(m_source, tree);
    fs::create_directories(m_source / "f3" / "empty");

    // The walk's order: depth first, each folder as the file system lists it.
    std::vector<std::string> expected;
    const auto walk = [&expected](const auto& self, const fs::path& folder, const std::string& relative) -> void {
        for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
            const std::string name = relative + item.path().filename().string();
            if (item.is_directory()) {
                expected.push_back(name + "/");
                self(self, item.path(), name + "/");
            } else {
                expected.push_back(name);
            }
        }
    };
    walk(walk, m_source, "");

    const fs::path archive = m_temp / "order.zip";
    auto builder = Build(FolderJob(m_source), archive);
    EXPECT_EQ(builder->GetStoredFileCount(), tree.size());
    builder.reset();
    std::vector<std::string> names = EntryNames(archive);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), ".harbellinfo");
    names.pop_back();
    EXPECT_EQ(names, expected);

    std::vector<std::string> files;
    for (const std::string& line : InfoLines(ReadInfoEntry(archive), archive))
        if (line.rfind("File name=", 0) == 0)
            files.push_back(line.substr(10, line.find(" checksum=") - 10));
    std::vector<std::string> expectedFiles;
    for (const std::string& name : expected)
        if (name.back() != '/') {
            std::string stored = name;
            std::replace(stored.begin(), stored.end(), '/', '\\');
            expectedFiles.push_back(stored);
        }
    EXPECT_EQ(files, expectedFiles);
}

TEST_F(ArchiveBuilderTest, EmptySourceGivesOnlyTheInformationFile)
{
    fs::create_directories(m_source);
    const fs::path archive = m_temp / "empty.zip";
    auto builder = Build(FolderJob(m_source), archive);
    EXPECT_EQ(builder->GetStoredFileCount(), 0u);
    builder.reset();
    ExpectToolsAccept(archive);
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{".harbellinfo"});
    const std::vector<std::string> lines = InfoLines(ReadInfoEntry(archive), archive);
    EXPECT_EQ(lines.size(), 7u);  // the header, no File
}

TEST_F(ArchiveBuilderTest, UnreadableFileIsReportedAndHasNeitherEntryNorFileElement)
{
    WriteTree(m_source, {{"good.txt", "good"}, {"sub/also-good", "fine"}});
    WriteUnreadableFile(m_source / "sub" / "gone.txt");
    const fs::path archive = m_temp / "partial.zip";
    ScopedNoPermissionOverride asAnyUser;
    auto builder = Build(FolderJob(m_source), archive);
    ASSERT_EQ(builder->GetProblems().size(), 1u);
    EXPECT_EQ(builder->GetProblems()[0], "sub/gone.txt");
    EXPECT_EQ(builder->GetStoredFileCount(), 2u);
    builder.reset();

    const std::vector<std::string> lines = RunLines("Docs");
    EXPECT_TRUE(HasLine(lines, "Warning: File not backed up: \"sub/gone.txt\". The file cannot be opened."));
    ExpectToolsAccept(archive);
    const std::vector<std::string> names = EntryNames(archive);
    EXPECT_EQ(std::count(names.begin(), names.end(), "sub/gone.txt"), 0);
    for (const std::string& line : InfoLines(ReadInfoEntry(archive), archive))
        EXPECT_EQ(line.find("gone.txt"), std::string::npos) << line;
}

TEST_F(ArchiveBuilderTest, SeveralSourcesAreStoredBelowTheirNamesWithoutBeingCopied)
{
    WriteTree(m_temp / "Photos", {{"a.jpg", "jpeg"}, {"2020/b.jpg", "jpeg 2"}});
    WriteTree(m_temp / "Music", {{"b.mp3", "mp3"}});
    WriteFile(m_temp / "notes.txt", "notes");
    Job job;
    job.Title = "Mixed";
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "Photos"));
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "Music"));
    job.AddSource(SourceKind::File, Wx(m_temp / "notes.txt"));
    const fs::path archive = m_temp / "mixed.zip";
    Build(job, archive);
    std::vector<std::string> names = EntryNames(archive);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".harbellinfo", "Music/", "Music/b.mp3", "Photos/", "Photos/2020/",
                                               "Photos/2020/b.jpg", "Photos/a.jpg", "notes.txt"}));
    ExpectToolsAccept(archive);
    for (const std::string& line : InfoLines(ReadInfoEntry(archive), archive)) {
        if (line.rfind("File ", 0) == 0) {
            EXPECT_TRUE(line.ends_with("crc=ok")) << line;
        }
    }
}

TEST_F(ArchiveBuilderTest, SameNameFromTwoSourcesIsReportedNotOverwritten)
{
    WriteTree(m_temp / "one" / "Data", {{"x.txt", "first"}});
    WriteTree(m_temp / "two" / "Data", {{"x.txt", "second"}, {"y.txt", "only here"}});
    Job job;
    job.Title = "Twins";
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "one" / "Data"));
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "two" / "Data"));
    const fs::path archive = m_temp / "twins.zip";
    auto builder = Build(job, archive);
    EXPECT_EQ(builder->GetProblems(), std::vector<wxString>{"Data/x.txt"});
    builder.reset();
    ExpectToolsAccept(archive);
    const fs::path out = m_temp / "out";
    ZipReader reader;
    ASSERT_TRUE(reader.Open(Wx(archive)).Ok());
    EXPECT_TRUE(reader.ExtractAll(WxFolder(out)).status.Ok());
    EXPECT_EQ(ReadFile(out / "Data" / "x.txt"), "first");
    EXPECT_EQ(ReadFile(out / "Data" / "y.txt"), "only here");
}

TEST_F(ArchiveBuilderTest, AbortAndFailedFinishLeaveNoArchive)
{
    WriteTree(m_source, {{"a", "a"}});
    const fs::path archive = m_temp / "aborted.zip";
    {
        Job job = FolderJob(m_source);
        ArchiveBuilder builder(job, BackupRunOf(job), *GetScanRoots(job), false, Wx(archive), WxFolder(m_work));
        builder.Scan();
        builder.Abort();
    }
    EXPECT_FALSE(fs::exists(archive));

    // A work folder that cannot take the information file fails the build.
    Job job = FolderJob(m_source);
    ArchiveBuilder builder(job, BackupRunOf(job), *GetScanRoots(job), false, Wx(archive),
                           Wx(m_temp / "no" / "such" / "folder") + "/");
    builder.Scan();
    EXPECT_EQ(builder.Finish().code, ArchiveBuildError::InfoFileNotSaved);
    builder.Abort();
    EXPECT_FALSE(fs::exists(archive));

    // An archive that cannot be created fails too, and nothing is recorded.
    ArchiveBuilder nowhere(job, BackupRunOf(job), *GetScanRoots(job), false, Wx(m_temp / "missing" / "x.zip"),
                           WxFolder(m_work));
    nowhere.Scan();
    EXPECT_EQ(nowhere.Finish().code, ArchiveBuildError::ArchiveNotWritten);
    EXPECT_EQ(nowhere.GetStoredFileCount(), 0u);
}

}  // namespace

namespace {

// Slow (a minute or more): run with --gtest_also_run_disabled_tests. A sparse 5 GiB file
// needs ZIP64 records in the archive and a 64-bit size in its File element.
TEST_F(ArchiveBuilderTest, DISABLED_FileOverFourGibibytes)
{
    constexpr uint64_t kSize = 5ull << 30;
    fs::create_directories(m_source);
    {
        WriteFile(m_source / "small.txt", "small");
        std::FILE* file = std::fopen((m_source / "huge.bin").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (const uint64_t offset : {uint64_t{0}, uint64_t{1} << 32, kSize - 1}) {
            ASSERT_EQ(fseeko(file, static_cast<off_t>(offset), SEEK_SET), 0);
            std::fputc('x', file);
        }
        std::fclose(file);
    }
    Job job = FolderJob(m_source);
    job.ArchiveCompressionLevel = 1;
    const fs::path archive = m_temp / "huge.zip";
    auto builder = Build(job, archive);
    EXPECT_EQ(builder->GetStoredBytes(), kSize + 5);
    builder.reset();

    ZipReader reader;
    ASSERT_TRUE(reader.Open(Wx(archive)).Ok());
    EXPECT_TRUE(reader.TestAll().status.Ok());
    ExpectToolsAccept(archive);
    bool found = false;
    for (const std::string& line : InfoLines(ReadInfoEntry(archive), archive)) {
        if (line.rfind("File name=huge.bin ", 0) == 0) {
            found = true;
            EXPECT_TRUE(line.ends_with(" size=" + std::to_string(kSize) + " crc=ok")) << line;
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
