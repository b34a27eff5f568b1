// harbell-bench restores differential and incremental backups of a changing corpus:
// each link of a chain restored and compared with the tree it saved.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

const std::string kChainDriver = HARBELL_BINARY_DIR "/bench/harbell-bench";
const std::string kCorpusTool = HARBELL_SOURCE_DIR "/../shared/bench/make-corpus";

// The exit code of one driver run and the fields of its last output line, parsed as
// JSON by python. Standard error is appended to `errors`.
std::pair<int, std::map<std::string, std::string>> RunChainDriver(const std::vector<std::string>& args,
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
        std::vector<char*> argv{const_cast<char*>(kChainDriver.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(kChainDriver.c_str(), argv.data());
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

// The shared corpus at a small scale, changed by its own --mutate; without the corpus
// tool, a small tree changed here.
void MakeCorpus(const fs::path& root)
{
    if (fs::exists(kCorpusTool)) {
        const ToolResult made = RunTool({Python(), kCorpusTool, root.string(), "--scale", "0.004"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        return;
    }
    WriteTree(root, {{"a.txt", "alpha"}, {"sub/b.bin", RandomBytes(300000, 1)}, {"sub/c.txt", "gamma"}});
}

void MutateCorpus(const fs::path& root, int week)
{
    if (fs::exists(kCorpusTool)) {
        const ToolResult changed = RunTool({Python(), kCorpusTool, root.string(), "--mutate", std::to_string(week)});
        ASSERT_EQ(changed.exitCode, 0) << changed.output;
        return;
    }
    std::string data = ReadFile(root / "sub/b.bin");
    data.replace(1000 * week, 50, RandomBytes(50, week));
    WriteFile(root / "sub/b.bin", data);
    WriteFile(root / ("new" + std::to_string(week) + "/n.txt"), "week " + std::to_string(week));
    fs::remove(root / (week == 1 ? "a.txt" : "new" + std::to_string(week - 1) + "/n.txt"));
}

TEST(BenchChainRestore, EveryLinkRestoresTheTreeItSaved)
{
    if (!fs::exists(kChainDriver))
        GTEST_SKIP() << "the driver is not built: " << kChainDriver;
    SandboxHome home;
    TempDir temp;
    const fs::path errors = temp / "stderr.txt";
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const fs::path base = temp / (encrypted ? "encrypted" : "plain");
        const fs::path data = base / "data";
        const fs::path source = base / "source";
        MakeCorpus(source);
        std::vector<std::string> password;
        if (encrypted)
            password = {"--password", "horse"};

        // Plain change archives are named after their second, so the plain chain uses one
        // of each kind (the driver runs on the real clock); encrypted names are random.
        const std::vector<std::string> kinds = encrypted
                                                   ? std::vector<std::string>{"full", "incremental", "incremental",
                                                                              "incremental"}
                                                   : std::vector<std::string>{"full", "differential", "incremental"};
        std::vector<std::pair<std::string, TestTree>> links;
        for (std::size_t week = 0; week < kinds.size(); ++week) {
            if (week > 0)
                MutateCorpus(source, static_cast<int>(week));
            std::vector<std::string> args{"backup", "--data", data.string(), "--job", "Bench", "--source",
                                          source.string(), "--dest", (base / "dest").string(), "--kind",
                                          kinds[week], "--level", "1"};
            args.insert(args.end(), password.begin(), password.end());
            const auto [code, report] = RunChainDriver(args, errors);
            ASSERT_EQ(code, 0) << report.at("message") << "\n" << ReadFile(errors);
            links.emplace_back(report.at("archive"), ReadTree(source));
        }
        const int last = static_cast<int>(links.size()) - 1;
        ASSERT_NE(links[0].first, links[last].first);

        // The last link first: it needs the whole chain.
        for (int i = last; i >= 1; --i) {
            SCOPED_TRACE("link " + std::to_string(i));
            const fs::path target = base / ("target" + std::to_string(i));
            std::vector<std::string> args{"restore", "--data", data.string(), "--job", "Bench", "--archive",
                                          links[i].first, "--target", target.string()};
            args.insert(args.end(), password.begin(), password.end());
            const auto [code, report] = RunChainDriver(args, errors);
            ASSERT_EQ(code, 0) << report.at("message") << "\n" << ReadFile(errors);
            EXPECT_EQ(report.at("status"), "0");
            EXPECT_EQ(report.at("archive"), links[i].first);
            EXPECT_EQ(ReadTree(target / "Bench"), links[i].second);
        }
        EXPECT_NE(ReadFile(errors).find("Incremental backup restore completed successfully."), std::string::npos);

        // A missing middle link fails the restore of the last with status 1.
        fs::remove(links[last - 1].first);
        const fs::path failed = base / "failed";
        std::vector<std::string> args{"restore", "--data", data.string(), "--job", "Bench", "--archive",
                                      links[last].first, "--target", failed.string()};
        args.insert(args.end(), password.begin(), password.end());
        const auto [code, report] = RunChainDriver(args, errors);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(report.at("status"), "1");
        EXPECT_NE(report.at("message").find("missing"), std::string::npos) << report.at("message");
        EXPECT_FALSE(fs::exists(failed / "Bench"));
    }
}

}  // namespace
