#include <gtest/gtest.h>

#include <map>

#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// The exit code of one driver run and the fields of its last output line.
std::pair<int, std::map<std::string, std::string>> Drive(const std::vector<std::string>& args, const fs::path& errors)
{
    DriverRun run = RunBenchDriver(args, errors);
    return {run.exitCode, std::move(run.report)};
}

TEST(BenchTestCommand, TestsEveryLinkAndFailsADamagedOne)
{
    if (!fs::exists(kBenchDriverPath))
        GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
    SandboxHome home;
    TempDir temp;
    const fs::path data = temp / "data";
    const fs::path source = temp / "source";
    const fs::path errors = temp / "stderr.txt";
    std::string text;
    while (text.size() < 200000)
        text += "a line of text to compress, number " + std::to_string(text.size()) + "\n";
    WriteTree(source, {{"a.txt", "alpha"}, {"sub/big.txt", text}});

    std::vector<std::string> archives;
    for (const char* kind : {"full", "incremental"}) {
        WriteFile(source / "a.txt", std::string("alpha, before the ") + kind + " backup");
        const auto [code, report] = Drive({"backup", "--data", data.string(), "--job", "Bench", "--source",
                                           source.string(), "--dest", (temp / "dest").string(), "--kind", kind},
                                          errors);
        ASSERT_EQ(code, 0) << report.at("message");
        archives.push_back(report.at("archive"));
    }
    const char* closing[] = {"Full backup test completed successfully.",
                             "Incremental backup test completed successfully."};
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const fs::path testErrors = temp / ("test" + std::to_string(i) + ".txt");
        const auto [code, report] =
            Drive({"test", "--data", data.string(), "--job", "Bench", "--archive", archives[i]}, testErrors);
        EXPECT_EQ(code, 0) << ReadFile(testErrors);
        EXPECT_EQ(report.at("status"), "0");
        EXPECT_EQ(report.at("message"), closing[i]);
        EXPECT_EQ(report.at("archive"), archives[i]);
        // The run's window tells its lines: the bench's task log share starts at this one.
        EXPECT_NE(ReadFile(testErrors).find("Completion Status: Successful."), std::string::npos)
            << ReadFile(testErrors);
    }

    // One flipped byte in the full backup's compressed data fails both tests.
    const ToolResult flipped = RunTool({Python(), ProjectSourceDir() + "/tests/core/restore/damage_backup.py",
                                        "flip", archives[0], "sub/big.txt"});
    ASSERT_EQ(flipped.exitCode, 0) << flipped.output;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const fs::path testErrors = temp / ("damaged" + std::to_string(i) + ".txt");
        const auto [code, report] =
            Drive({"test", "--data", data.string(), "--job", "Bench", "--archive", archives[i]}, testErrors);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(report.at("status"), "1");
        EXPECT_NE(report.at("message").find("Error: "), std::string::npos) << report.at("message");
        EXPECT_NE(ReadFile(testErrors).find("Completion Status: Failed."), std::string::npos) << ReadFile(testErrors);
        // A failed test writes its task log all the same.
        ASSERT_TRUE(fs::is_regular_file(report.at("task_log"))) << report.at("task_log");
        const ToolResult logText = RunTool({"pdftotext", report.at("task_log"), "-"});
        ASSERT_EQ(logText.exitCode, 0) << logText.output;
        EXPECT_NE(logText.output.find("Completion Status: Failed."), std::string::npos) << logText.output;
    }
}

}  // namespace
