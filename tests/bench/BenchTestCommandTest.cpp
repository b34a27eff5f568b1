#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

const std::string kBenchDriver = HARBELL_BINARY_DIR "/bench/harbell-bench";

// The report of one driver run: its exit code and the fields of its last output line,
// parsed as JSON by python. Standard error goes to `errors`.
std::pair<int, std::map<std::string, std::string>> Drive(const std::vector<std::string>& args,
                                                         const fs::path& errors)
{
    int out[2];
    if (::pipe(out) != 0)
        return {-1, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(err, 2);
        ::close(out[0]);
        std::vector<char*> argv{const_cast<char*>(kBenchDriver.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(kBenchDriver.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    const std::string last = output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1);
    const ToolResult parsed =
        RunTool({Python(), "-c", "import json, sys\nd = json.loads(sys.stdin.read())\n"
                                 "for k in sorted(d): print(k + '\\t' + str(d[k]))\n"},
                last);
    EXPECT_EQ(parsed.exitCode, 0) << last;
    std::map<std::string, std::string> report;
    std::istringstream lines(parsed.output);
    for (std::string line; std::getline(lines, line);)
        if (const auto tab = line.find('\t'); tab != std::string::npos)
            report[line.substr(0, tab)] = line.substr(tab + 1);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, report};
}

TEST(BenchTestCommand, TestsEveryLinkAndFailsADamagedOne)
{
    if (!fs::exists(kBenchDriver))
        GTEST_SKIP() << "the driver is not built: " << kBenchDriver;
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
        const auto [code, report] =
            Drive({"test", "--data", data.string(), "--job", "Bench", "--archive", archives[i]}, errors);
        EXPECT_EQ(code, 0) << ReadFile(errors);
        EXPECT_EQ(report.at("status"), "0");
        EXPECT_EQ(report.at("message"), closing[i]);
        EXPECT_EQ(report.at("archive"), archives[i]);
    }

    // One flipped byte in the full backup's compressed data fails both tests.
    const ToolResult flipped = RunTool({Python(), std::string(HARBELL_SOURCE_DIR) + "/tests/core/restore/damage_backup.py",
                                        "flip", archives[0], "sub/big.txt"});
    ASSERT_EQ(flipped.exitCode, 0) << flipped.output;
    for (const std::string& archive : archives) {
        const auto [code, report] =
            Drive({"test", "--data", data.string(), "--job", "Bench", "--archive", archive}, errors);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(report.at("status"), "1");
        EXPECT_NE(report.at("message").find("Error: "), std::string::npos) << report.at("message");
    }
}

}  // namespace
