// Source trees a user may well have, backed up and restored by harbell-bench with the
// real engine: names as long as the file system allows, pipes, sockets and devices,
// and empty folders, checked with the real zip tools.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestSupport.h"

namespace {

struct DriverOutcome {
    DriverRun driver;
    std::string lines;  // what the run printed on standard error
};

class OddSourceTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBenchDriverPath))
            GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
    }

    // One job per case, each in its own data and destination folders.
    DriverOutcome Backup(const std::string& job, const std::string& kind)
    {
        return Drive({"backup", "--data", (m_temp / job / "data").string(), "--job", job, "--source",
                      Source(job).string(), "--dest", (m_temp / job / "dest").string(), "--kind", kind, "--level",
                      "1"});
    }
    DriverOutcome Restore(const std::string& job, const std::string& archive)
    {
        const fs::path target = m_temp / job / ("restored" + std::to_string(++m_restores));
        return Drive({"restore", "--data", (m_temp / job / "data").string(), "--job", job, "--archive", archive,
                      "--target", target.string()});
    }
    fs::path Source(const std::string& job) const { return m_temp / job / "s"; }
    fs::path Restored(const std::string& job) const
    {
        return m_temp / job / ("restored" + std::to_string(m_restores)) / job;
    }

    DriverOutcome Drive(const std::vector<std::string>& args)
    {
        const fs::path errors = m_temp / ("stderr" + std::to_string(++m_runs) + ".txt");
        DriverOutcome run{RunBenchDriver(args, errors), std::string()};
        run.lines = fs::exists(errors) ? ReadFile(errors) : std::string();
        return run;
    }

    SandboxHome m_home;
    TempDir m_temp;
    int m_runs = 0;
    int m_restores = 0;
};

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A file name of `bytes` bytes.
std::string LongName(std::size_t bytes, char fill)
{
    return std::string(bytes - 4, fill) + ".bin";
}

// A bound Unix socket at `path` (short enough for sun_path); the socket file stays.
bool MakeSocket(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.native().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Names of the archive's entries as Python's zipfile reads them, each followed by '/'
// when zipfile takes it for a folder.
std::string PythonEntries(const std::string& archive)
{
    const ToolResult listed = RunTool({Python(), "-c",
                                       "import sys, zipfile\n"
                                       "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                       "    print(i.filename.rstrip('/') + ('/' if i.is_dir() else ''))\n",
                                       archive});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    return "\n" + listed.output;
}

}  // namespace

// A file whose name leaves no room for the names of its patch files is stored whole;
// the rest of the change backup goes on, and every link restores the tree it saved.
TEST_F(OddSourceTreeTest, AFileWithoutRoomForItsPatchNamesIsStoredWhole)
{
    struct Case {
        const char* job;
        std::size_t nameBytes;
        std::function<void(std::string&)> change;  // applied before each change backup
    };
    const Case kCases[] = {
        // Grown at its end: the appended-bytes file takes 18 letters more than the name.
        {"grown", 240, [](std::string& data) { data += RandomBytes(5000, static_cast<uint32_t>(data.size())); }},
        // Changed in place: even the patch information file's name is too long.
        {"changed", 250, [](std::string& data) { ++data[data.size() / 2]; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.job);
        const fs::path source = Source(c.job);
        const std::string name = LongName(c.nameBytes, 'n');
        std::string data = RandomBytes(300000, 3);
        WriteTree(source, {{name, data}, {"other.txt", "other"}});
        const DriverOutcome full = Backup(c.job, "full");
        ASSERT_EQ(full.driver.exitCode, 0) << full.lines;

        std::vector<std::pair<std::string, TestTree>> links;
        int week = 0;
        for (const char* kind : {"differential", "incremental"}) {
            SCOPED_TRACE(kind);
            c.change(data);
            WriteFile(source / name, data);
            WriteFile(source / "other.txt", "other, week " + std::to_string(++week));
            WriteFile(source / ("new" + std::to_string(week) + ".txt"), "new");
            const DriverOutcome run = Backup(c.job, kind);
            EXPECT_EQ(run.driver.exitCode, 0) << run.lines;
            EXPECT_EQ(run.driver.report.at("status"), "0") << run.lines;
            EXPECT_EQ(run.driver.report.at("warnings"), "0") << run.lines;
            if (run.driver.exitCode == 0)
                links.emplace_back(run.driver.report.at("archive"), ReadTree(source));
        }
        for (const auto& [archive, tree] : links) {
            const DriverOutcome restored = Restore(c.job, archive);
            EXPECT_EQ(restored.driver.exitCode, 0) << restored.lines;
            EXPECT_EQ(ReadTree(Restored(c.job)), tree);
        }
    }
}

// Pipes, sockets and devices are named as not backed up, the run ends with warnings,
// and nothing hangs on opening them; the regular files are all there.
TEST_F(OddSourceTreeTest, SpecialFilesAreReportedAndTheRunEndsWithWarnings)
{
    struct Case {
        const char* job;
        const char* kind;
        const char* notStored;  // the line's start, before the name
    };
    const Case kCases[] = {
        {"full", "full", "Warning: File not backed up: \""},
        {"differential", "differential", "Warning: File not backed up: \""},
        {"incremental", "incremental", "Warning: File not backed up: \""},
        {"mirror", "mirror", "Warning: File not mirrored: \""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.job);
        const fs::path source = Source(c.job);
        WriteTree(source, {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
        if (std::string(c.kind) == "differential" || std::string(c.kind) == "incremental") {
            const DriverOutcome parent = Backup(c.job, "full");
            ASSERT_EQ(parent.driver.exitCode, 0) << parent.lines;
            WriteFile(source / "sub/c.txt", "gamma");
        }
        std::vector<std::string> special{"pipe", "sub/socket"};
        ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0644), 0);
        ASSERT_TRUE(MakeSocket(source / "sub/socket"));
        if (::mknod((source / "null").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
            special.push_back("null");  // needs the right to make device files

        const DriverOutcome run = Backup(c.job, c.kind);
        EXPECT_EQ(run.driver.exitCode, 0) << run.lines;
        for (const std::string& name : special)
            EXPECT_TRUE(Has(run.lines, c.notStored + name + "\".")) << name << "\n" << run.lines;
        // Completed with warnings: the run made its archive and counts what it left out.
        EXPECT_EQ(run.driver.report.at("status"), "0") << run.lines;
        EXPECT_NE(run.driver.report.at("warnings"), "0") << run.lines;
        if (run.driver.exitCode != 0)
            continue;
        if (std::string(c.kind) == "mirror") {
            const fs::path mirror = run.driver.report.at("archive");
            fs::remove(mirror / ".harbellinfo");
            EXPECT_EQ(ReadTree(mirror), (TestTree{{"a.txt", "alpha"}, {"sub/b.txt", "beta"}}));
            continue;
        }
        const DriverOutcome restored = Restore(c.job, run.driver.report.at("archive"));
        EXPECT_EQ(restored.driver.exitCode, 0) << restored.lines;
        TestTree expected{{"a.txt", "alpha"}, {"sub/b.txt", "beta"}};
        if (std::string(c.kind) != "full")
            expected["sub/c.txt"] = "gamma";
        EXPECT_EQ(ReadTree(Restored(c.job)), expected);
    }
}

// Empty folders are folder entries that unzip and Python's zipfile read, in full and
// change backups alike, and every restore recreates them.
TEST_F(OddSourceTreeTest, EmptyFoldersAreStoredAsFolderEntriesAndRestored)
{
    if (!HaveTool("unzip"))
        GTEST_SKIP() << "unzip is missing";
    const std::string job = "folders";
    const fs::path source = Source(job);
    WriteTree(source, {{"a.txt", "alpha"}, {"empty/", ""}, {"nested/deeper/", ""}, {"full/f.txt", "f"},
                       {"full/inner/", ""}});

    struct Step {
        const char* kind;
        std::function<void()> change;
        std::vector<std::string> entries;  // folder entries the archive must hold
    };
    const Step kSteps[] = {
        {"full", [] {}, {"empty/", "nested/", "nested/deeper/", "full/inner/"}},
        {"differential",
         [&] {
             fs::remove(source / "empty");
             fs::create_directories(source / "later/empty2");
         },
         {".newfiles/later/", ".newfiles/later/empty2/"}},
        {"incremental",
         [&] {
             fs::create_directories(source / "third");
             fs::remove(source / "full/f.txt");  // "full" stays, now holding an empty folder only
         },
         {".newfiles/third/"}},
    };
    std::vector<std::pair<std::string, TestTree>> links;
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.kind);
        step.change();
        const DriverOutcome run = Backup(job, step.kind);
        ASSERT_EQ(run.driver.exitCode, 0) << run.lines;
        EXPECT_EQ(run.driver.report.at("status"), "0") << run.lines;
        EXPECT_EQ(run.driver.report.at("warnings"), "0") << run.lines;
        const std::string archive = run.driver.report.at("archive");
        links.emplace_back(archive, ReadTree(source));

        const ToolResult listed = RunTool({"unzip", "-Z1", archive});
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        const std::string zipfile = PythonEntries(archive);
        for (const std::string& entry : step.entries) {
            EXPECT_TRUE(Has("\n" + listed.output, "\n" + entry + "\n")) << entry << "\n" << listed.output;
            EXPECT_TRUE(Has(zipfile, "\n" + entry + "\n")) << entry << "\n" << zipfile;
        }
        EXPECT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0);
    }

    // The full backup unpacked by unzip alone holds the empty folders.
    const fs::path unzipped = m_temp / "unzipped";
    const ToolResult extracted = RunTool({"unzip", "-q", links[0].first, "-d", unzipped.string()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
    fs::remove(unzipped / ".harbellinfo");
    EXPECT_EQ(ReadTree(unzipped), links[0].second);

    for (const auto& [archive, tree] : links) {
        SCOPED_TRACE(archive);
        const DriverOutcome restored = Restore(job, archive);
        ASSERT_EQ(restored.driver.exitCode, 0) << restored.lines;
        EXPECT_EQ(ReadTree(Restored(job)), tree);
    }
}

namespace {

// Every entry below `root` as "type content-or-target", links read as links.
std::map<std::string, std::string> EntriesAsLinks(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string rel = entry.path().lexically_relative(root).generic_string();
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            entries[rel] = "link " + fs::read_symlink(entry.path()).string();
        else if (fs::is_directory(status))
            entries[rel] = "folder";
        else
            entries[rel] = "file " + ReadFile(entry.path());
    }
    return entries;
}

}  // namespace

// A link to a folder of the source, one to a folder outside it and a dangling one: the
// change backups after them are made and every link restores the tree it saved, with
// the links as links.
TEST_F(OddSourceTreeTest, FolderLinksKeepEveryChangeBackupRestorable)
{
    const std::string job = "links";
    const fs::path source = Source(job);
    WriteTree(source, {{"dir/sub/a.txt", "a"}, {"b.txt", "b"}});
    WriteTree(m_temp / "outside", {{"far.txt", "far"}});
    fs::create_directory_symlink("dir", source / "link");
    fs::create_directory_symlink(m_temp / "outside", source / "out");
    fs::create_symlink("nowhere", source / "dangling");

    std::vector<std::pair<std::string, std::map<std::string, std::string>>> links;
    int week = 0;
    for (const char* kind : {"full", "differential", "incremental"}) {
        SCOPED_TRACE(kind);
        WriteFile(source / ("week" + std::to_string(++week) + ".txt"), kind);
        const DriverOutcome run = Backup(job, kind);
        ASSERT_EQ(run.driver.exitCode, 0) << run.lines;
        EXPECT_EQ(run.driver.report.at("status"), "0") << run.lines;
        links.emplace_back(run.driver.report.at("archive"), EntriesAsLinks(source));
    }
    for (const auto& [archive, entries] : links) {
        SCOPED_TRACE(archive);
        const DriverOutcome restored = Restore(job, archive);
        ASSERT_EQ(restored.driver.exitCode, 0) << restored.lines;
        EXPECT_EQ(EntriesAsLinks(Restored(job)), entries);
        const DriverOutcome tested =
            Drive({"test", "--data", (m_temp / job / "data").string(), "--job", job, "--archive", archive});
        EXPECT_EQ(tested.driver.exitCode, 0) << tested.lines;
    }
}

// A 1 GiB disk image holding 4 KiB of data comes back byte for byte the same, in a few
// blocks of disk: its zeros are holes again.
TEST_F(OddSourceTreeTest, ASparseGibibyteComesBackSparse)
{
    const std::string job = "sparse";
    const fs::path image = Source(job) / "disk.img";
    fs::create_directories(image.parent_path());
    {
        const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        ASSERT_GE(fd, 0);
        const std::string data = RandomBytes(4096, 21);
        ASSERT_EQ(::pwrite(fd, data.data(), data.size(), off_t{512} << 20), 4096);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
        ::close(fd);
    }
    const DriverOutcome backup = Backup(job, "full");
    ASSERT_EQ(backup.driver.exitCode, 0) << backup.lines;
    const DriverOutcome restored = Restore(job, backup.driver.report.at("archive"));
    ASSERT_EQ(restored.driver.exitCode, 0) << restored.lines;
    const fs::path copy = Restored(job) / "disk.img";
    struct stat info {};
    ASSERT_EQ(::lstat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, off_t{1} << 30);
    EXPECT_LE(static_cast<std::uint64_t>(info.st_blocks) * 512, 4u << 20);
    const ToolResult compared = RunTool({"cmp", copy.string(), image.string()});
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
}
