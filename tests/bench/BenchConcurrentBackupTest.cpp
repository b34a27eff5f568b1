// Two driver processes backing up one job at the same time: each reports the archive its
// own run made.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestSupport.h"

namespace {

class BenchConcurrentBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBenchDriverPath))
            GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
    }

    std::vector<std::string> BackupArgs() const
    {
        return {"backup", "--data", (m_temp / "data").string(), "--job", "Shared Job", "--source",
                (m_temp / "source").string(), "--dest", (m_temp / "dest").string(), "--kind", "full",
                "--level", "1", "--no-input-size"};
    }

    // The Path of every Backup record of the job's catalogue.
    std::set<std::string> CataloguePaths() const
    {
        const ToolResult python = RunTool({Python(), "-c",
                                           "import sys, xml.etree.ElementTree as ET\n"
                                           "for b in ET.parse(sys.argv[1]).getroot().iter('Backup'):\n"
                                           "    print(b.get('Path'))\n",
                                           (m_temp / "data/data/Harbell3/Backups/Shared Job/Backups.hbpb").string()});
        EXPECT_EQ(python.exitCode, 0) << python.output;
        std::set<std::string> paths;
        std::istringstream lines(python.output);
        for (std::string line; std::getline(lines, line);)
            paths.insert(line);
        return paths;
    }

    SandboxHome m_home;
    TempDir m_temp;
};

TEST_F(BenchConcurrentBackupTest, EachOfTwoSimultaneousRunsReportsItsOwnArchive)
{
    WriteTree(m_temp / "source", {{"a.txt", "alpha"}, {"big.bin", RandomBytes(12 << 20, 21)}});
    // The first run makes the job, so that the two below only race as backups.
    const DriverRun first = RunBenchDriver(BackupArgs(), m_temp / "first.err");
    ASSERT_EQ(first.exitCode, 0) << first.lastLine;

    DriverRun runs[2];
    {
        std::thread one([&] { runs[0] = RunBenchDriver(BackupArgs(), m_temp / "one.err"); });
        std::thread two([&] { runs[1] = RunBenchDriver(BackupArgs(), m_temp / "two.err"); });
        one.join();
        two.join();
    }
    std::set<std::string> reported;
    for (const DriverRun& run : runs) {
        ASSERT_EQ(run.exitCode, 0) << run.lastLine;
        const std::string archive = run.report.at("archive");
        ASSERT_TRUE(fs::is_regular_file(archive)) << archive;
        EXPECT_EQ(run.report.at("bytes_out"), std::to_string(fs::file_size(archive)));
        EXPECT_EQ(RunTool({"unzip", "-tq", archive}).exitCode, 0) << archive;
        const DriverRun test = RunBenchDriver({"test", "--data", (m_temp / "data").string(), "--job", "Shared Job",
                                               "--archive", archive},
                                              m_temp / "test.err");
        EXPECT_EQ(test.exitCode, 0) << test.lastLine;
        reported.insert(archive);
    }
    EXPECT_EQ(reported.size(), 2u) << runs[0].lastLine << "\n" << runs[1].lastLine;
    EXPECT_EQ(reported.count(first.report.at("archive")), 0u);

    const std::set<std::string> recorded = CataloguePaths();
    EXPECT_EQ(recorded.size(), 3u);
    for (const std::string& archive : reported)
        EXPECT_EQ(recorded.count(archive), 1u) << archive;
}

}  // namespace
