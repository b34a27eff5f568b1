// A program the tests start while another thread runs a tool holds no end of that tool's
// pipes: else two tools run at once (as the drivers' reports are read beside each other)
// can each wait for the end of an input the other one holds open.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

// Prints the pipes among the descriptors of the python process that runs it.
const char kListPipes[] =
    "import os\n"
    "for fd in os.listdir('/proc/self/fd'):\n"
    "    try:\n"
    "        target = os.readlink('/proc/self/fd/' + fd)\n"
    "    except OSError:\n"
    "        continue\n"
    "    if target.startswith('pipe:'):\n"
    "        print(target)\n";

std::string PipesOfAToolRun(const fs::path&)
{
    return RunTool({Python(), "-c", kListPipes}).output;
}

// Started as any other helper of the tests starts a program: nothing closed on purpose.
std::string PipesOfAPlainSpawn(const fs::path& folder)
{
    const fs::path output = folder / "pipes.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string python = Python();
    std::vector<char*> argv{const_cast<char*>(python.c_str()), const_cast<char*>("-c"),
                            const_cast<char*>(kListPipes), nullptr};
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return "cannot start " + python;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ReadFile(output);
}

TEST(ToolPipesTest, AProgramStartedWhileAToolRunsHoldsNoEndOfTheToolsPipes)
{
    const struct {
        const char* what;
        std::string (*pipesOfAProgram)(const fs::path& folder);
    } starters[] = {{"another tool run", PipesOfAToolRun}, {"a plain spawn", PipesOfAPlainSpawn}};
    for (const auto& starter : starters) {
        SCOPED_TRACE(starter.what);
        TempDir temp;
        const fs::path names = temp / "names.txt";
        const fs::path gate = temp / "gate";
        ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);

        // The tool names its standard input and output, then waits until the gate closes.
        ToolResult tool;
        int lateReader = -1;
        std::thread running([&] {
            tool = RunTool({Python(), "-c",
                            "import os, sys\n"
                            "with open(sys.argv[1], 'w') as f:\n"
                            "    f.write(os.readlink('/proc/self/fd/0') + '\\n' + os.readlink('/proc/self/fd/1'))\n"
                            "open(sys.argv[2]).read()\n",
                            names.string(), gate.string()});
            // Should the tool not have started, the gate opens all the same.
            lateReader = ::open(gate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        });
        const int gateFd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);  // once the tool waits at the gate
        const std::string pipes = starter.pipesOfAProgram(temp.Path());
        ::close(gateFd);
        running.join();
        ::close(lateReader);

        ASSERT_EQ(tool.exitCode, 0) << tool.output;
        std::istringstream lines(ReadFile(names));
        int toolPipes = 0;
        for (std::string pipe; std::getline(lines, pipe);) {
            ASSERT_EQ(pipe.rfind("pipe:", 0), 0u) << pipe;
            EXPECT_EQ(pipes.find(pipe), std::string::npos) << pipe << " is held by the program too:\n" << pipes;
            ++toolPipes;
        }
        EXPECT_EQ(toolPipes, 2);
    }
}

}  // namespace
