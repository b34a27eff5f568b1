#include <gtest/gtest.h>

#include "core/jobs/Job.h"
#include "core/settings/SettingsFileParser.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

namespace {

const std::string kHarbell = ProjectBinaryDir() + "/Harbell";

}  // namespace

TEST(ProgramTest, WithoutADisplayItSaysSoInOneLineAndFails)
{
    TempDir dir;
    const fs::path output = dir / "output.txt";
    gui::ChildProcess harbell({kHarbell}, {{"DISPLAY", "\x01unset"}, {"WAYLAND_DISPLAY", "\x01unset"}}, output);
    const int code = harbell.Wait(30s);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "it ends by itself";
    const std::string text = ReadFile(output);
    EXPECT_NE(text.find("display"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;

    gui::ChildProcess check({kHarbell, "--self-check"}, {{"DISPLAY", "\x01unset"}}, dir / "check.txt");
    EXPECT_EQ(check.Wait(30s), 0);
    EXPECT_NE(ReadFile(dir / "check.txt").find("Self-check passed."), std::string::npos);
}

// On a display of its own without any tray host the program still comes up and its
// scheduled backup still runs.
TEST(ProgramTest, RunsWithoutATrayAndItsTimerStillBacksUp)
{
    if (!HaveTool("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    WriteTree(dir / "source", {{"a.txt", "alpha"}, {"b/c.txt", "gamma"}});
    const fs::path destination = dir / "destination";
    fs::create_directories(destination);
    const fs::path home = dir / "home";
    const fs::path jobs = home / "data/Harbell3/Jobs";
    fs::create_directories(jobs);
    fs::create_directories(home / "data/Harbell3/Settings");  // not the first run: no first-run window
    const Job job = gui::MakeScheduledJob("Nightly", dir / "source", destination,
                                          wxDateTime::Now() + wxTimeSpan::Seconds(gui::kChildStartMargin.count()));
    ASSERT_TRUE(SettingsFileParser::SaveJobToFile(job, wxString::FromUTF8((jobs / "Nightly.harbelljob").string())));

    std::map<std::string, std::string> env = gui::HomeEnvironment(home);
    env["DISPLAY"] = "\x01unset";
    fs::create_directories(home / "tmp");
    gui::ChildProcess harbell({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", kHarbell}, env, dir / "log.txt");
    auto archives = [&] {
        size_t count = 0;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(destination, ec))
            count += entry.path().extension() == ".zip";
        return count;
    };
    // This program's own events keep flowing meanwhile.
    gui::PumpUntil([&] { return archives() >= 1 || !harbell.Running(); }, gui::kChildStartMargin + 100s);
    EXPECT_TRUE(harbell.Running()) << ReadFile(dir / "log.txt");
    EXPECT_EQ(archives(), 1u) << "the scheduled run made its backup";
}
