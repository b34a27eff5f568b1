// harbell-bench restores differential and incremental backups of a changing corpus:
// each link of a chain restored and compared with the tree it saved.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

const std::string kCorpusTool = ProjectSourceDir() + "/../shared/bench/make-corpus";

// The exit code of one driver run and the fields of its last output line.
std::pair<int, std::map<std::string, std::string>> RunChainDriver(const std::vector<std::string>& args,
                                                                  const fs::path& errors)
{
    DriverRun run = RunBenchDriver(args, errors);
    return {run.exitCode, std::move(run.report)};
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
    if (!fs::exists(kBenchDriverPath))
        GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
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

// Sixteen incrementals over a tree of many small files in nested folders, each changed
// the way a week would change it; every link restored into its own folder.
TEST(BenchChainRestore, EveryLinkOfALongChainOverManyFilesRestoresTheTreeItSaved)
{
    if (!fs::exists(kBenchDriverPath))
        GTEST_SKIP() << "the driver is not built: " << kBenchDriverPath;
    if (!fs::exists(kCorpusTool))
        GTEST_SKIP() << "the corpus tool is missing: " << kCorpusTool;
    SandboxHome home;
    TempDir temp;
    const fs::path errors = temp / "stderr.txt";
    const fs::path data = temp / "data";
    const fs::path source = temp / "source";
    const ToolResult made = RunTool({Python(), kCorpusTool, source.string(), "--many-files", "500"});
    ASSERT_EQ(made.exitCode, 0) << made.output;

    constexpr int kLinks = 16;
    std::vector<std::pair<std::string, TestTree>> links;
    for (int week = 0; week <= kLinks; ++week) {
        if (week > 0)
            MutateCorpus(source, week);
        const std::vector<std::string> args{"backup", "--data", data.string(), "--job", "Bench", "--source",
                                            source.string(), "--dest", (temp / "dest").string(), "--kind",
                                            week == 0 ? "full" : "incremental", "--level", "1"};
        const auto [code, report] = RunChainDriver(args, errors);
        ASSERT_EQ(code, 0) << report.at("message") << "\n" << ReadFile(errors);
        links.emplace_back(report.at("archive"), ReadTree(source));
    }
    std::set<std::string> names;
    for (const auto& link : links)
        names.insert(link.first);
    ASSERT_EQ(names.size(), links.size());

    for (int i = kLinks; i >= 1; --i) {
        SCOPED_TRACE("link " + std::to_string(i));
        const fs::path target = temp / ("target" + std::to_string(i));
        const auto [code, report] = RunChainDriver({"restore", "--data", data.string(), "--job", "Bench", "--archive",
                                                    links[i].first, "--target", target.string()},
                                                   errors);
        ASSERT_EQ(code, 0) << report.at("message") << "\n" << ReadFile(errors);
        EXPECT_EQ(ReadTree(target / "Bench"), links[i].second);
        fs::remove_all(target);
    }
}

}  // namespace
