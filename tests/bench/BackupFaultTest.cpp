// Backups under faults, run as real driver processes: several runs of one job at once,
// a run killed part-way, and a disk that fills up.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr char kJob[] = "Fault Job";
constexpr char kPassword[] = "horse";

// A driver process started without waiting for it.
class DriverProcess {
public:
    DriverProcess(const std::vector<std::string>& args, const fs::path& errorFile)
    {
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        m_pid = StartBenchDriver(args, errorFile, devNull);
        ::close(devNull);
    }
    ~DriverProcess()
    {
        if (m_pid > 0 && !m_waited) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }
    // The exit code, or -1 when it was killed.
    int Wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_waited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running()
    {
        int status = 0;
        if (m_waited || ::waitpid(m_pid, &status, WNOHANG) == 0)
            return !m_waited;
        m_waited = true;
        return false;
    }
    void Kill() { ::kill(m_pid, SIGKILL); }

private:
    pid_t m_pid = -1;
    bool m_waited = false;
};

// A tmpfs of `size` mounted on `folder` for the scope: a disk that fills up for real.
class SmallDisk {
public:
    SmallDisk(const fs::path& folder, const std::string& size) : m_folder(folder)
    {
        fs::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    // Takes every free block but `leave` bytes.
    void Fill(std::size_t leave)
    {
        const std::string block(4096, 'x');
        const int fd = ::open((m_folder / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        ::close(fd);
        fs::resize_file(m_folder / "filler", fs::file_size(m_folder / "filler") - leave);
    }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

struct Record {
    std::string path;
    std::string type;
    std::string date;
};

class BackupFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBenchDriverPath))
            GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
    }

    fs::path Data() const { return m_temp / "data"; }
    fs::path Source() const { return m_temp / "source"; }
    fs::path DestRoot() const { return m_temp / "dest"; }
    fs::path Destination() const { return DestRoot() / "Harbell" / kJob; }
    fs::path CatalogueFolder() const { return Data() / "data/Harbell3/Backups" / kJob; }
    fs::path HarbellTemp() const { return Data() / "tmp/HarbellTemp"; }
    fs::path Errors() const { return m_temp / "stderr.txt"; }
    std::string ErrorText() const { return fs::exists(Errors()) ? ReadFile(Errors()) : std::string(); }

    // Fresh data, source and destination folders; the source holds `source`.
    void Reset(const TestTree& source)
    {
        fs::remove_all(Data());
        fs::remove_all(DestRoot());
        fs::remove_all(Source());
        WriteTree(Source(), source);
    }

    std::vector<std::string> BackupArgs(const std::string& kind, bool encrypted) const
    {
        std::vector<std::string> args{"backup", "--data", Data().string(), "--job",  kJob,
                                      "--source", Source().string(), "--dest", DestRoot().string(), "--kind",
                                      kind,     "--level", "1"};
        if (encrypted) {
            args.push_back("--password");
            args.push_back(kPassword);
        }
        return args;
    }

    DriverRun Backup(const std::string& kind, bool encrypted)
    {
        return RunBenchDriver(BackupArgs(kind, encrypted), Errors());
    }

    // The records of the job's catalogue file, in file order.
    std::vector<Record> Catalogue() const
    {
        const fs::path file = CatalogueFolder() / "Backups.hbpb";
        if (!fs::exists(file))
            return {};
        const ToolResult listed = RunTool({Python(), "-c",
                                           "import sys, xml.etree.ElementTree as T\n"
                                           "for b in T.parse(sys.argv[1]).getroot().iter('Backup'):\n"
                                           "    print(b.get('Path') + '\\t' + b.get('Type') + '\\t' + b.get('Date'))\n",
                                           file.string()});
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        std::vector<Record> records;
        std::istringstream lines(listed.output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            Record record;
            std::getline(fields, record.path, '\t');
            std::getline(fields, record.type, '\t');
            std::getline(fields, record.date, '\t');
            records.push_back(record);
        }
        return records;
    }

    // Every file in the destination is a backup the catalogue records, and each passes
    // the driver's test (which decrypts an encrypted one).
    void ExpectOnlyRecordedBackups(std::size_t count)
    {
        std::set<std::string> recorded;
        std::set<std::string> dates;
        for (const Record& record : Catalogue()) {
            recorded.insert(record.path);
            dates.insert(record.date);
        }
        EXPECT_EQ(recorded.size(), count);
        EXPECT_EQ(dates.size(), count) << "records of the same second hide each other when loaded";
        std::set<std::string> present;
        for (const auto& entry : fs::directory_iterator(Destination()))
            present.insert(entry.path().string());
        EXPECT_EQ(present, recorded);
        for (const std::string& archive : recorded) {
            const DriverRun test = RunBenchDriver(
                {"test", "--data", Data().string(), "--job", kJob, "--archive", archive, "--password", kPassword},
                Errors());
            EXPECT_EQ(test.exitCode, 0) << archive << ": " << test.lastLine;
        }
    }

    // Scratch folders (20 letters) left in Harbell's temp folder.
    std::vector<fs::path> ScratchFolders() const
    {
        std::vector<fs::path> found;
        if (!fs::exists(HarbellTemp()))
            return found;
        for (const auto& entry : fs::directory_iterator(HarbellTemp()))
            if (entry.path().filename().string().size() == 20)
                found.push_back(entry.path());
        return found;
    }

    SandboxHome m_home;
    TempDir m_temp;
};

const TestTree kSmallSource{{"a.txt", "alpha"}, {"sub/b.txt", "beta"}};

// Files of random bytes, so that compression cannot make the archive small.
TestTree BigSource(std::size_t files, std::size_t size)
{
    TestTree tree = kSmallSource;
    for (std::size_t i = 0; i < files; ++i)
        tree["big/file" + std::to_string(i) + ".bin"] = RandomBytes(size, static_cast<std::uint32_t>(100 + i));
    return tree;
}

}  // namespace

// Several runs of one job started at once, each in its own process: every run gets an
// archive of its own, and the catalogue keeps every record.
TEST_F(BackupFaultTest, RunsOfOneJobAtOnceKeepEveryBackup)
{
    struct Case {
        const char* name;
        const char* kind;
        bool encrypted;
        int processes;
    };
    const Case kCases[] = {
        {"plain full backups", "full", false, 4},
        {"encrypted full backups", "full", true, 3},
        {"differential backups", "differential", false, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset(BigSource(2, 1 << 20));
        std::size_t expected = 0;
        if (std::string(c.kind) != "full") {
            const DriverRun full = Backup("full", c.encrypted);
            ASSERT_EQ(full.exitCode, 0) << full.lastLine << "\n" << ErrorText();
            WriteFile(Source() / "changed.txt", "changed");
            ++expected;
        }

        std::vector<std::unique_ptr<DriverProcess>> runs;
        for (int i = 0; i < c.processes; ++i)
            runs.push_back(std::make_unique<DriverProcess>(BackupArgs(c.kind, c.encrypted), Errors()));
        for (auto& run : runs)
            EXPECT_EQ(run->Wait(), 0) << ErrorText();
        expected += static_cast<std::size_t>(c.processes);

        ExpectOnlyRecordedBackups(expected);
        EXPECT_TRUE(ScratchFolders().empty());
    }
}

// A run killed at a random moment leaves a partial archive and scratch folders; the next
// run of the job removes them (Harbell's own names only) and makes a good backup.
TEST_F(BackupFaultTest, NextRunRemovesWhatAKilledRunLeft)
{
    struct Case {
        const char* name;
        const char* kind;
        bool encrypted;
    };
    const Case kCases[] = {
        {"full backup", "full", false},
        {"encrypted full backup", "full", true},
        {"differential backup", "differential", false},
    };
    std::mt19937 random(12);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset(BigSource(1, 1 << 20));
        std::size_t backups = 0;
        if (std::string(c.kind) != "full") {
            const DriverRun full = Backup("full", c.encrypted);
            ASSERT_EQ(full.exitCode, 0) << full.lastLine << "\n" << ErrorText();
            ++backups;
        }
        WriteTree(Source(), BigSource(12, 4 << 20));
        fs::create_directories(Destination());
        const std::set<fs::path> before = [&] {
            std::set<fs::path> paths;
            for (const auto& entry : fs::directory_iterator(Destination()))
                paths.insert(entry.path());
            return paths;
        }();

        // Killed once its new file in the destination holds a random number of bytes.
        const std::uintmax_t killAt = std::uniform_int_distribution<std::uintmax_t>(1, 8 << 20)(random);
        DriverProcess run(BackupArgs(c.kind, c.encrypted), Errors());
        bool killed = false;
        while (!killed && run.Running()) {
            for (const auto& entry : fs::directory_iterator(Destination())) {
                std::error_code error;
                if (!before.count(entry.path()) && fs::file_size(entry.path(), error) >= killAt && !error) {
                    run.Kill();
                    killed = true;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(killed) << "the run ended before it could be killed";
        EXPECT_EQ(run.Wait(), -1);
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(Destination()))
            if (!before.count(entry.path()))
                left.push_back(entry.path());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].filename().string().rfind(".harbell-partial-", 0), 0u) << left[0];
        EXPECT_FALSE(ScratchFolders().empty());

        // Files that only look like leftovers are the user's and stay.
        const fs::path outside = m_temp / "outside.txt";
        WriteFile(outside, "user data");
        const std::vector<fs::path> decoys{Destination() / ".harbell-partial-short",
                                           Destination() / ".harbell-partial-ABCDEFGHIJKLMNOPQRST",
                                           Destination() / ".harbell-partial-abcdefghijklmnopqrst.zip",
                                           Destination() / "notes.txt"};
        for (const fs::path& decoy : decoys)
            WriteFile(decoy, "user data");
        fs::create_directories(Destination() / ".harbell-partial-bcdefghijklmnopqrstu");
        fs::create_symlink(outside, Destination() / ".harbell-partial-cdefghijklmnopqrstuv");
        // Another job's run folder, and a scratch folder without a run marker.
        WriteFile(HarbellTemp() / "otherjobsrunfolderxx/.harbell-backup-run", "/elsewhere/BackupRun.lock");
        fs::create_directories(HarbellTemp() / "anotherscratchfolder");

        const DriverRun next = Backup(c.kind, c.encrypted);
        ASSERT_EQ(next.exitCode, 0) << next.lastLine << "\n" << ErrorText();
        ++backups;
        EXPECT_FALSE(fs::exists(left[0]));
        EXPECT_NE(ErrorText().find("the unfinished archive of an interrupted backup"), std::string::npos);
        EXPECT_NE(ErrorText().find("the work folder of an interrupted backup"), std::string::npos);
        for (const fs::path& decoy : decoys) {
            EXPECT_EQ(ReadFile(decoy), "user data") << decoy;
            fs::remove(decoy);
        }
        EXPECT_TRUE(fs::is_directory(Destination() / ".harbell-partial-bcdefghijklmnopqrstu"));
        EXPECT_TRUE(fs::is_symlink(Destination() / ".harbell-partial-cdefghijklmnopqrstuv"));
        EXPECT_EQ(ReadFile(outside), "user data");
        fs::remove(Destination() / ".harbell-partial-bcdefghijklmnopqrstu");
        fs::remove(Destination() / ".harbell-partial-cdefghijklmnopqrstuv");
        const std::vector<fs::path> scratch = ScratchFolders();
        EXPECT_EQ(std::set<fs::path>(scratch.begin(), scratch.end()),
                  (std::set<fs::path>{HarbellTemp() / "otherjobsrunfolderxx", HarbellTemp() / "anotherscratchfolder"}));
        ExpectOnlyRecordedBackups(backups);
    }
}

// A disk that fills up fails the run with the system's reason, and leaves no backup
// that the catalogue does not record.
TEST_F(BackupFaultTest, FullDiskFailsTheRunAndSaysWhy)
{
    enum class Full { Destination, Catalogue, Temp };  // the folder whose disk fills up
    struct Case {
        const char* name;
        const char* kind;
        bool encrypted;
        Full full;
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        {"full backup", "full", false, Full::Destination,
         {"Error: The backup archive could not be written. Writing the archive failed: No space left on device."}},
        {"encrypted full backup", "full", true, Full::Destination,
         {"Encryption failed.", "could not be written in", "No space left on device"}},
        {"differential backup", "differential", false, Full::Destination,
         {"Error: The backup archive could not be written. Writing the archive failed: No space left on device."}},
        {"encrypted differential backup", "differential", true, Full::Destination,
         {"Encryption failed.", "No space left on device"}},
        {"full backup, catalogue on a full disk", "full", false, Full::Catalogue,
         {"could not be recorded in the backup catalogue", "No space left on device", "was removed"}},
        {"differential backup, catalogue on a full disk", "differential", false, Full::Catalogue,
         {"could not be recorded in the backup catalogue", "No space left on device", "was removed"}},
        {"full backup, temporary folder on a full disk", "full", false, Full::Temp,
         {"Error: Failed to save backup meta data.",
          "The backup's information file could not be written: No space left on device."}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset(kSmallSource);
        SmallDisk disk(c.full == Full::Catalogue ? CatalogueFolder()
                       : c.full == Full::Temp    ? HarbellTemp()
                                                 : Destination(),
                       "2m");
        if (!disk.Mounted())
            GTEST_SKIP() << "a tmpfs cannot be mounted here";
        std::size_t kept = 0;
        if (std::string(c.kind) != "full") {
            const DriverRun first = Backup("full", c.encrypted);
            ASSERT_EQ(first.exitCode, 0) << first.lastLine << "\n" << ErrorText();
            ++kept;
        }
        if (c.full != Full::Destination) {
            disk.Fill(0);
            WriteFile(Source() / "changed.txt", "changed");
        } else {
            WriteTree(Source(), BigSource(3, 1 << 20));
        }
        const std::vector<Record> before = Catalogue();
        fs::remove(Errors());

        const DriverRun run = Backup(c.kind, c.encrypted);
        EXPECT_EQ(run.exitCode, 1) << run.lastLine;
        const std::string lines = ErrorText();
        EXPECT_EQ(run.report.at("status"), "1") << lines;
        for (const std::string& line : c.lines)
            EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
        const std::vector<Record> after = Catalogue();
        EXPECT_EQ(after.size(), before.size());
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(Destination()))
            files += entry.path().filename() == "filler" ? 0 : 1;
        EXPECT_EQ(files, kept) << "an unrecorded backup or a partial archive stayed";
        EXPECT_TRUE(ScratchFolders().empty());
    }
}
