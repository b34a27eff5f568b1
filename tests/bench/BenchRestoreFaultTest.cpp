// harbell-bench restores meeting the faults of real life: a process killed at a random
// moment, what such a kill leaves behind, tampered patch descriptions and a full disk.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "core/restore/RestoreStaging.h"
#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestSupport.h"

namespace {

using restore_steps::LeftoverKind;

const std::string kJob = "Fault Job";

// The user's folder before a restore, and the backup's tree: many files, so that a kill
// can land while the archive is unpacked, checked, swapped in or the old tree removed.
TestTree ManyFiles(const std::string& prefix, std::uint32_t seed)
{
    TestTree tree;
    for (int i = 0; i < 300; ++i)
        tree[prefix + "/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".bin"] =
            RandomBytes(20000 + i, seed + static_cast<std::uint32_t>(i));
    return tree;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsHarbellLeftover(const std::string& name)
{
    return name.rfind(".harbell-restore-", 0) == 0 || name.rfind(".harbell-replaced-", 0) == 0;
}

#if defined(__x86_64__)
constexpr bool kCanRefuseExchange = true;
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr bool kCanRefuseExchange = true;
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr bool kCanRefuseExchange = false;
constexpr unsigned kAuditArch = 0;
#endif

// Runs in the driver's process before it starts: from then on the kernel answers every
// exchange of two names with EINVAL, as a file system without that operation does.
void RefuseRenameExchange()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),  // flags, low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(126);
}

class BenchRestoreFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBenchDriverPath))
            GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
    }

    // One driver run; `m_log` holds the lines it showed.
    DriverRun Run(const std::vector<std::string>& args, void (*beforeExec)() = nullptr)
    {
        const fs::path errors = m_temp / ("run" + std::to_string(++m_runs) + ".txt");
        DriverRun run = RunBenchDriver(args, errors, std::string(), beforeExec);
        m_log = fs::exists(errors) ? ReadFile(errors) : std::string();
        return run;
    }
    bool Logged(const std::string& text) const { return m_log.find(text) != std::string::npos; }

    std::string Backup(const fs::path& source, const std::string& kind)
    {
        const DriverRun run = Run({"backup", "--data", Data(), "--job", kJob, "--source", source.string(), "--dest",
                                   (m_temp / "dest").string(), "--kind", kind, "--level", "1"});
        EXPECT_EQ(run.exitCode, 0) << run.lastLine << "\n" << m_log;
        return run.report.count("archive") ? run.report.at("archive") : std::string();
    }
    std::vector<std::string> RestoreArgs(const std::string& archive, const fs::path& target) const
    {
        return {"restore", "--data", Data(), "--job", kJob, "--archive", archive, "--target", target.string()};
    }
    std::string Data() const { return (m_temp / "data").string(); }

    SandboxHome m_home;
    TempDir m_temp;
    int m_runs = 0;
    std::string m_log;
};

// A restore over an existing folder killed at any moment leaves that folder whole: the
// user's tree or the backup's, never a mix. Swapped in one exchange, the folder is never
// missing; where the file system cannot exchange two names, the moment between the two
// renames leaves the user's tree under a hidden name. Either way the next run puts right
// what the kill left and restores.
TEST_F(BenchRestoreFaultTest, ARestoreKilledAtAnyMomentLeavesTheFolderWholeAndTheNextRunFinishes)
{
    const TestTree mine = ManyFiles("mine", 100);
    const TestTree saved = ManyFiles("saved", 200);
    WriteTree(m_temp / "source", saved);
    const std::string archive = Backup(m_temp / "source", "full");
    ASSERT_FALSE(archive.empty());
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);

    struct Case {
        const char* name;
        void (*beforeExec)();
    };
    const Case kCases[] = {
        {"one exchange", nullptr},
        {"a file system without exchange: two renames", RefuseRenameExchange},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.beforeExec && !kCanRefuseExchange)
            continue;
        const fs::path target = m_temp / "target";
        const fs::path folder = target / kJob;
        const auto restoreToEnd = [&]() {
            const DriverRun run = Run(RestoreArgs(archive, target), c.beforeExec);
            ASSERT_EQ(run.exitCode, 0) << run.lastLine << "\n" << m_log;
            EXPECT_TRUE(ReadTree(folder) == saved);
            EXPECT_EQ(Names(target), std::vector<std::string>{kJob});
        };
        // One run to its end gives the span the kills are spread over.
        fs::remove_all(target);
        WriteTree(folder, mine);
        const auto started = std::chrono::steady_clock::now();
        restoreToEnd();
        const auto span =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

        std::mt19937 random(12);  // seeded: the same moments on every run of the test
        std::uniform_int_distribution<long long> moment(0, span.count() * 6 / 5);
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            fs::remove_all(target);
            WriteTree(folder, mine);
            const pid_t pid = StartBenchDriver(RestoreArgs(archive, target), m_temp / "killed.txt", devNull,
                                               c.beforeExec);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);

            std::vector<std::string> replaced;
            for (const std::string& name : Names(target)) {
                EXPECT_TRUE(name == kJob || IsHarbellLeftover(name)) << name;
                if (name.rfind(".harbell-replaced-", 0) == 0)
                    replaced.push_back(name);
            }
            if (fs::exists(folder)) {
                const TestTree left = ReadTree(folder);
                EXPECT_TRUE(left == mine || left == saved) << "the folder is mixed: " << left.size() << " files";
            } else {
                // Only between the two renames, and only without the exchange.
                EXPECT_TRUE(c.beforeExec);
                ASSERT_EQ(replaced.size(), 1u);
                EXPECT_TRUE(ReadTree(target / replaced[0]) == mine);
            }
            restoreToEnd();
        }
    }
    ::close(devNull);
}

// What a kill can leave beside the destination, each put right by the next run: a
// replaced folder is put back while the destination is missing, every other leftover of
// this destination is removed, and nothing else is touched (other destinations'
// leftovers, names of another form, a leftover a running restore still holds).
TEST_F(BenchRestoreFaultTest, LeftoversOfAnInterruptedRestoreArePutRightByTheNextRun)
{
    const TestTree mine{{"mine.txt", "the user's"}, {"sub/deep.txt", "deep"}};
    const TestTree partial{{"saved.txt", "half"}};
    const TestTree saved{{"saved.txt", "saved"}};
    const fs::path target = m_temp / "target";
    const fs::path folder = target / kJob;
    const auto leftover = [&](LeftoverKind kind, const char* letters, const fs::path& destination = {}) {
        return fs::path(restore_steps::LeftoverName(target.string(), (destination.empty() ? folder : destination).string(),
                                                    kind, letters)
                            .utf8_string());
    };
    const fs::path staging = leftover(LeftoverKind::Staging, "abcdefghijkl");
    const fs::path replaced = leftover(LeftoverKind::Replaced, "mnopqrstuvwx");
    enum class Expect { Mine, Saved, Missing };
    struct Case {
        const char* name;
        std::vector<std::pair<fs::path, TestTree>> planted;  // folder -> tree ({} for the destination: none)
        Expect destination;
        bool putBack = false;
        bool heldByARunningRestore = false;
    };
    const Case kCases[] = {
        {"killed between the two renames of a swap: the destination is missing",
         {{replaced, mine}, {staging, saved}}, Expect::Mine, true},
        {"killed after the two renames", {{folder, saved}, {replaced, mine}}, Expect::Saved},
        {"killed after the exchange, before the old tree was removed", {{folder, saved}, {staging, mine}}, Expect::Saved},
        {"killed while unpacking over a folder", {{folder, mine}, {staging, partial}}, Expect::Mine},
        {"killed while unpacking into a new folder", {{staging, partial}}, Expect::Missing},
        {"a staging folder of a restore still running", {{folder, mine}, {staging, partial}}, Expect::Mine, false, true},
    };
    // Never touched: another destination's leftover, names of another form, a file.
    const fs::path otherJobs = leftover(LeftoverKind::Replaced, "abcdefghijkl", target / "Other Job");
    const TestTree bystanders{{otherJobs.filename().string() + "/theirs.txt", "other job"},
                              {".harbell-replaced-abcdefghijkl/x.txt", "old form"},
                              {staging.filename().string() + "x/y.txt", "longer name"},
                              {".harbell-restore-mine/z.txt", "the user's own"}};

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(target);
        WriteTree(target, bystanders);
        for (const auto& [path, tree] : c.planted)
            WriteTree(path, tree);
        int held = -1;
        if (c.heldByARunningRestore) {
            held = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }

        // A restore of a backup that is not there fails right after it settled its
        // destination, so what is left shows exactly what putting things right did.
        const DriverRun run = Run(RestoreArgs((m_temp / "none.zip").string(), target));
        EXPECT_EQ(run.exitCode, 1) << m_log;
        switch (c.destination) {
        case Expect::Mine: EXPECT_EQ(ReadTree(folder), mine); break;
        case Expect::Saved: EXPECT_EQ(ReadTree(folder), saved); break;
        case Expect::Missing: EXPECT_FALSE(fs::exists(folder)); break;
        }
        EXPECT_EQ(Logged("was put back from"), c.putBack) << m_log;
        TestTree expected = bystanders;
        for (const auto& [name, content] : fs::exists(folder) ? ReadTree(folder) : TestTree())
            expected[kJob + "/" + name] = content;
        if (c.heldByARunningRestore)
            for (const auto& [name, content] : partial)
                expected[staging.filename().string() + "/" + name] = content;
        EXPECT_EQ(ReadTree(target), expected);
        if (held >= 0)
            ::close(held);
    }
}

// A tampered patch description is refused before anything is written: the folder being
// restored over is left as it was and nothing else stays behind, quickly even when the
// final size claims terabytes.
TEST_F(BenchRestoreFaultTest, TamperedPatchDescriptionsAreRefusedBeforeAnyWrite)
{
    const fs::path source = m_temp / "source";
    std::string grown = RandomBytes(3000000, 1);
    WriteTree(source, {{"grown.bin", grown}, {"appended.txt", std::string(5000, 'a')}});
    ASSERT_FALSE(Backup(source, "full").empty());
    grown[0] ^= 0x55;  // changed and longer: its patch carries blocks and a final size
    grown += RandomBytes(500000, 2);
    WriteTree(source, {{"grown.bin", grown}, {"appended.txt", std::string(5000, 'a') + "appended"}});
    const std::string differential = Backup(source, "differential");
    ASSERT_FALSE(differential.empty());

    struct Case {
        const char* name;
        const char* file;      // whose patch description is changed
        std::string find;      // text replaced in it
        std::string replace;
        const char* reason;    // what the log says
    };
    const Case kCases[] = {
        {"a final size of 8 TiB", "grown.bin", "FinalFileSize option=\"3500000\"",
         "FinalFileSize option=\"8796093022208\"", "too little free space"},
        {"growth beyond the appended bytes", "appended.txt", "FinalFileSize option=\"5008\"",
         "FinalFileSize option=\"9000\"", "appended bytes are too few"},
        {"a final size short of its own blocks", "grown.bin", "FinalFileSize option=\"3500000\"",
         "FinalFileSize option=\"3000000\"", "a block ends past FinalFileSize"},
        {"an unchanged size that changes it", "appended.txt",
         "<PatchType option=\"IncreaseEqual\"/>", "<PatchType option=\"Constant\"/>", "another final size"},
    };
    const fs::path target = m_temp / "target";
    const TestTree mine{{"mine.txt", "the user's"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path tampered = m_temp / "tampered.zip";
        const ToolResult edited = RunTool({Python(), "-c",
                                           "import sys, zipfile\n"
                                           "src, dst, name, find, repl = sys.argv[1:]\n"
                                           "zin = zipfile.ZipFile(src)\n"
                                           "with zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zout:\n"
                                           "    hits = 0\n"
                                           "    for info in zin.infolist():\n"
                                           "        data = zin.read(info)\n"
                                           "        if info.filename.endswith(name + '.hbpinf'):\n"
                                           "            hits += data.count(find.encode())\n"
                                           "            data = data.replace(find.encode(), repl.encode())\n"
                                           "        zout.writestr(info, data)\n"
                                           "assert hits == 1, hits\n",
                                           differential, tampered.string(), c.file, c.find, c.replace});
        ASSERT_EQ(edited.exitCode, 0) << edited.output;
        fs::remove_all(target);
        WriteTree(target / kJob, mine);

        const DriverRun run = Run(RestoreArgs(tampered.string(), target));
        EXPECT_EQ(run.exitCode, 1) << m_log;
        EXPECT_TRUE(Logged(c.reason)) << m_log;
        EXPECT_TRUE(Logged("The folder \"" + (target / kJob).string() + "\" was left unchanged.")) << m_log;
        EXPECT_EQ(ReadTree(target), (TestTree{{kJob + "/mine.txt", "the user's"}}));
    }
}

// A small file system mounted for the test; unmounted (and so emptied) at scope end.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& path) : m_path(path)
    {
        fs::create_directories(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    fs::path m_path;
    bool m_mounted = false;
};

// A restore onto a full disk says that the disk is full, takes away what it wrote into a
// new folder and leaves an existing folder as it was.
TEST_F(BenchRestoreFaultTest, AFullDiskFailsTheRestoreWithItsReasonAndLeavesNothingHalfDone)
{
    const fs::path disk = m_temp / "small";
    SmallDisk mounted(disk);
    if (!mounted.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";

    const fs::path source = m_temp / "source";
    std::string big = RandomBytes(3000000, 3);
    WriteTree(source, {{"a.txt", "alpha"}, {"big.bin", big}});
    const std::string full = Backup(source, "full");
    big[10] ^= 1;
    WriteTree(source, {{"a.txt", "alpha"}, {"big.bin", big}});
    const std::string differential = Backup(source, "differential");
    ASSERT_FALSE(full.empty());
    ASSERT_FALSE(differential.empty());

    struct Case {
        const char* name;
        std::string archive;
        bool folderExists;
    };
    const Case kCases[] = {
        {"full restore into a new folder", full, false},
        {"full restore over a folder", full, true},
        {"differential restore into a new folder", differential, false},
        {"differential restore over a folder", differential, true},
    };
    const TestTree mine{{"mine.txt", "the user's"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(disk / kJob);
        if (c.folderExists)
            WriteTree(disk / kJob, mine);

        const DriverRun run = Run(RestoreArgs(c.archive, disk));
        EXPECT_EQ(run.exitCode, 1) << m_log;
        EXPECT_TRUE(Logged("The disk is full.")) << m_log;
        const std::string folder = (disk / kJob).string();
        if (c.folderExists) {
            EXPECT_TRUE(Logged("The folder \"" + folder + "\" was left unchanged.")) << m_log;
            EXPECT_EQ(ReadTree(disk), (TestTree{{kJob + "/mine.txt", "the user's"}}));
        } else {
            EXPECT_TRUE(Logged("The files restored so far were removed; \"" + folder + "\" was not created.")) << m_log;
            EXPECT_EQ(Names(disk), std::vector<std::string>());
        }
    }
}

}  // namespace
