#include "tests/bench/BenchDriverRun.h"
#include "tests/support/TestPaths.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include <gtest/gtest.h>

const std::string kBenchDriverPath = ProjectBinaryDir() + "/bench/harbell-bench";

pid_t StartBenchDriver(const std::vector<std::string>& args, const fs::path& errorFile, int outputFd,
                       void (*beforeExec)())
{
    // Made before the fork: the child of a threaded process may only make async-signal-safe calls.
    std::vector<char*> argv{const_cast<char*>(kBenchDriverPath.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outputFd, 1);
        const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ::dup2(err, 2);
        // The driver holds no other descriptor of this process, such as a pipe of a tool
        // another thread runs, which would keep that tool waiting for its input to end.
        ::close_range(3, ~0U, 0);
        if (beforeExec)
            beforeExec();
        ::execv(kBenchDriverPath.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

DriverRun RunBenchDriver(const std::vector<std::string>& args, const fs::path& errorFile, const std::string& checks,
                         void (*beforeExec)())
{
    DriverRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    const pid_t pid = StartBenchDriver(args, errorFile, out[1], beforeExec);
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    run.lastLine = output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1);
    const ToolResult parsed = RunTool({Python(), "-c",
                                       "import json, sys\n"
                                       "d = json.loads(sys.stdin.read())\n" +
                                           checks + "for k in sorted(d): print(k + '\\t' + str(d[k]))\n"},
                                      run.lastLine);
    EXPECT_EQ(parsed.exitCode, 0) << run.lastLine << "\n" << parsed.output;
    std::istringstream lines(parsed.output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            run.report[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return run;
}
