#include <gtest/gtest.h>

#include <map>

#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// The driver's report line holds exactly these fields, status an integer and seconds a number.
DriverRun RunDriver(const std::vector<std::string>& args, const fs::path& errorFile)
{
    return RunBenchDriver(args, errorFile,
                          "assert set(d) == {'status', 'warnings', 'archive', 'seconds', 'bytes_in', 'bytes_out', "
                          "'message', 'task_log'}, d\n"
                          "assert isinstance(d['status'], int) and isinstance(d['warnings'], int)\n"
                          "assert isinstance(d['seconds'], float)\n");
}

class BenchDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBenchDriverPath))
            GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
    }

    DriverRun Run(const std::vector<std::string>& args)
    {
        DriverRun run = RunDriver(args, m_temp / "stderr.txt");
        m_lastErrors = fs::exists(m_temp / "stderr.txt") ? ReadFile(m_temp / "stderr.txt") : std::string();
        return run;
    }

    SandboxHome m_home;  // the driver must not need it, but a mistake must not reach the real home
    TempDir m_temp;
    std::string m_lastErrors;
};

const TestTree kSource{
    {"a.txt", "alpha"},
    {"empty.txt", ""},
    {"nested/deeper/random.bin", RandomBytes((1 << 20) + 333, 11)},
    {"Ünïcødé/ファイル.txt", "non-ASCII"},
};

}  // namespace

TEST_F(BenchDriverTest, FullBackupThenRestoreGivesTheSameTree)
{
    const fs::path data = m_temp / "data";
    WriteTree(m_temp / "source", kSource);
    const DriverRun backup = Run({"backup", "--data", data.string(), "--job", "Bench Job", "--source",
                                  (m_temp / "source").string(), "--dest", (m_temp / "dest").string(), "--kind", "full",
                                  "--level", "1"});
    ASSERT_EQ(backup.exitCode, 0) << backup.lastLine << "\n" << m_lastErrors;
    EXPECT_EQ(backup.report.at("status"), "0");
    const fs::path archive = backup.report.at("archive");
    ASSERT_TRUE(fs::is_regular_file(archive)) << archive;
    EXPECT_EQ(fs::relative(archive, m_temp / "dest").begin()->string(), "Harbell");
    EXPECT_EQ(backup.report.at("bytes_out"), std::to_string(fs::file_size(archive)));
    EXPECT_EQ(backup.report.at("bytes_in"), std::to_string(5 + 0 + (1 << 20) + 333 + 9));
    // The job lives in the data folder, nowhere else.
    EXPECT_TRUE(fs::exists(data / "data/Harbell3/Jobs/Bench Job.harbelljob"));
    EXPECT_FALSE(fs::exists(m_home.Home() / ".local/share/Harbell3/Jobs/Bench Job.harbelljob"));
    EXPECT_EQ(RunTool({"unzip", "-tq", archive.string()}).exitCode, 0);

    const fs::path target = m_temp / "target";
    const DriverRun restore = Run({"restore", "--data", data.string(), "--job", "Bench Job", "--archive",
                                   archive.string(), "--target", target.string()});
    ASSERT_EQ(restore.exitCode, 0) << restore.lastLine << "\n" << m_lastErrors;
    EXPECT_EQ(restore.report.at("status"), "0");
    EXPECT_EQ(restore.report.at("archive"), archive.string());
    EXPECT_EQ(restore.report.at("bytes_out"), std::to_string(5 + 0 + (1 << 20) + 333 + 9));
    ExpectTree(target / "Bench Job", kSource);
    EXPECT_NE(m_lastErrors.find("Full backup restore completed successfully."), std::string::npos) << m_lastErrors;

    // A second restore into the same target replaces the first one's folder.
    WriteFile(target / "Bench Job" / "stray.txt", "left from before");
    // Without the walk of the restored tree its size is not told, and the restore is the same.
    const DriverRun again = Run({"restore", "--data", data.string(), "--job", "Bench Job", "--archive",
                                 archive.string(), "--target", target.string(), "--no-output-size"});
    ASSERT_EQ(again.exitCode, 0) << again.lastLine;
    EXPECT_EQ(again.report.at("bytes_out"), "0");
    ExpectTree(target / "Bench Job", kSource);
}

TEST_F(BenchDriverTest, MirrorOnlyChangesUpdatesItsFolderInPlace)
{
    const fs::path data = m_temp / "data";
    const fs::path source = m_temp / "source";
    WriteTree(source, kSource);
    const auto mirror = [&](bool onlyChanges) {
        std::vector<std::string> args{"backup", "--data", data.string(), "--job", "Mirror Job", "--source",
                                      source.string(), "--dest", (m_temp / "dest").string(), "--kind", "mirror"};
        if (onlyChanges)
            args.push_back("--only-changes");
        return Run(args);
    };
    const fs::path folders = m_temp / "dest/Harbell/Mirror Job";

    const DriverRun basic = mirror(false);
    ASSERT_EQ(basic.exitCode, 0) << basic.lastLine << "\n" << m_lastErrors;
    EXPECT_EQ(fs::path(basic.report.at("archive")), folders / "Mirror Backup - Basic Mirror/");
    EXPECT_FALSE(fs::exists(folders / "Mirror Backup - Only Changes"));

    const DriverRun first = mirror(true);
    ASSERT_EQ(first.exitCode, 0) << first.lastLine << "\n" << m_lastErrors;
    const fs::path changes = folders / "Mirror Backup - Only Changes";
    EXPECT_EQ(fs::path(first.report.at("archive")), changes / "");
    fs::remove(changes / ".harbellinfo");
    ExpectTree(changes, kSource);

    // Changed and new files are copied in; a file the source lost stays in the mirror.
    WriteFile(source / "a.txt", "ALPHA");
    WriteFile(source / "new.txt", "new");
    fs::remove(source / "empty.txt");
    const DriverRun second = mirror(true);
    ASSERT_EQ(second.exitCode, 0) << second.lastLine << "\n" << m_lastErrors;
    fs::remove(changes / ".harbellinfo");
    TestTree expected = kSource;
    expected["a.txt"] = "ALPHA";
    expected["new.txt"] = "new";
    ExpectTree(changes, expected);
}

TEST_F(BenchDriverTest, EncryptedBackupRestoresOnlyWithItsPassword)
{
    const fs::path data = m_temp / "data";
    WriteTree(m_temp / "source", kSource);
    const DriverRun backup = Run({"backup", "--data", data.string(), "--job", "Secret", "--source",
                                  (m_temp / "source").string(), "--dest", (m_temp / "dest").string(), "--kind", "full",
                                  "--password", "horse"});
    ASSERT_EQ(backup.exitCode, 0) << backup.lastLine << "\n" << m_lastErrors;
    const std::string archive = backup.report.at("archive");
    ASSERT_GT(archive.size(), 4u);
    EXPECT_EQ(archive.substr(archive.size() - 4), ".aes");

    const DriverRun wrong = Run({"restore", "--data", data.string(), "--job", "Secret", "--archive", archive,
                                 "--target", (m_temp / "wrong").string(), "--password", "cart"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.report.at("status"), "1");
    EXPECT_FALSE(fs::exists(m_temp / "wrong" / "Secret"));

    const DriverRun right = Run({"restore", "--data", data.string(), "--job", "Secret", "--archive", archive,
                                 "--target", (m_temp / "right").string(), "--password", "horse"});
    ASSERT_EQ(right.exitCode, 0) << right.lastLine << "\n" << m_lastErrors;
    ExpectTree(m_temp / "right" / "Secret", kSource);
    // No decrypted copy stays behind in the run's temporary folder.
    for (const auto& entry : fs::recursive_directory_iterator(data / "tmp"))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(BenchDriverTest, EncryptDecryptRoundTripAgreesWithAnIndependentReader)
{
    const std::string plain = RandomBytes((1 << 20) + 17, 5);
    WriteFile(m_temp / "plain.bin", plain);
    const fs::path encrypted = m_temp / "plain.bin.aes";
    const DriverRun encrypt =
        Run({"encrypt", "--password", "pässword", (m_temp / "plain.bin").string(), encrypted.string()});
    ASSERT_EQ(encrypt.exitCode, 0) << encrypt.lastLine;
    EXPECT_EQ(encrypt.report.at("status"), "0");
    EXPECT_EQ(fs::file_size(encrypted), 301 + 16 * ((plain.size() + 15) / 16));

    const DriverRun decrypt =
        Run({"decrypt", "--password", "pässword", encrypted.string(), (m_temp / "back.bin").string()});
    ASSERT_EQ(decrypt.exitCode, 0) << decrypt.lastLine;
    EXPECT_EQ(ReadFile(m_temp / "back.bin"), plain);

    const ToolResult reference =
        RunTool({Python(), ProjectSourceDir() + "/tests/core/crypto/aescrypt_ref.py", "decrypt", "--password", "pässword",
                 "--in", encrypted.string(), "--out", (m_temp / "ref.bin").string()});
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    EXPECT_EQ(ReadFile(m_temp / "ref.bin"), plain);

    const DriverRun wrong =
        Run({"decrypt", "--password", "wrong", encrypted.string(), (m_temp / "wrong.bin").string()});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_EQ(wrong.report.at("status"), "1");
    EXPECT_FALSE(wrong.report.at("message").empty());
    EXPECT_FALSE(fs::exists(m_temp / "wrong.bin"));
}

TEST_F(BenchDriverTest, BadArchivesAndMissingPathsFailWithStatusOne)
{
    const fs::path data = m_temp / "data";
    WriteFile(m_temp / "garbage.zip", RandomBytes(4000, 2));
    const fs::path target = m_temp / "target";
    const DriverRun garbage = Run({"restore", "--data", data.string(), "--job", "Bench Job", "--archive",
                                   (m_temp / "garbage.zip").string(), "--target", target.string()});
    EXPECT_NE(garbage.exitCode, 0);
    EXPECT_EQ(garbage.report.at("status"), "1");
    EXPECT_NE(garbage.report.at("message").find("cannot be read"), std::string::npos) << garbage.report.at("message");
    EXPECT_FALSE(fs::exists(target / "Bench Job"));

    struct Case {
        const char* title;
        std::vector<std::string> args;
        int exitCode;
    };
    const Case kCases[] = {
        {"test is not built yet", {"test", "--data", data.string(), "--job", "Bench Job", "--archive", "/x.zip"}, 1},
        {"differential is not built yet",
         {"backup", "--data", data.string(), "--job", "J", "--source", "/s", "--dest", "/d", "--kind", "differential"},
         1},
        {"missing archive", {"restore", "--data", data.string(), "--job", "J", "--archive",
                             (m_temp / "none.zip").string(), "--target", target.string()}, 1},
        {"unknown option", {"restore", "--frobnicate", "1"}, 64},
        {"bad level", {"backup", "--level", "12"}, 64},
        {"bad title", {"backup", "--data", data.string(), "--job", "../x", "--source", "/s", "--dest", "/d", "--kind",
                       "full"}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        const DriverRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.lastLine;
        EXPECT_EQ(run.report.at("status"), "1");
        EXPECT_FALSE(run.report.at("message").empty());
    }
}
