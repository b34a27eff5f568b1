// Crash reports: a child process installs the reporter and dies of a fatal signal; the report
// is in the folder and the process still ends by that signal.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "platform/CrashReporter.h"
#include "platform/fake/FakeCrashReporter.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs `body` in a child process and returns its wait status.
int InChild(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

std::vector<fs::path> Reports(const fs::path& folder)
{
    std::vector<fs::path> reports;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            reports.push_back(entry.path());
    return reports;
}

TEST(SignalCrashReporter, WritesAReportAndDiesOfTheSignal)
{
    struct Case {
        const char* name;
        int signal;
        std::function<void()> crash;
    };
    const Case cases[] = {
        {"segmentation fault", SIGSEGV, [] { ::raise(SIGSEGV); }},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"bus error", SIGBUS, [] { ::kill(::getpid(), SIGBUS); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir / "data" / "harbellcrashes";
        const int status = InChild([&] {
            SignalCrashReporter reporter;
            CrashReportOptions options;
            options.folder = folder.string();
            options.version = "3.4.2";
            if (!reporter.Install(options))
                ::_exit(3);
            c.crash();
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        const auto reports = Reports(folder);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].filename().string().rfind("crash-", 0), 0u);
        const std::string report = ReadFile(reports[0]);
        EXPECT_NE(report.find("Program: Harbell 3.4.2\n"), std::string::npos) << report;
        EXPECT_NE(report.find("Signal: " + std::to_string(c.signal) + " ("), std::string::npos) << report;
        EXPECT_NE(report.find("Stack:\n"), std::string::npos) << report;
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(::stat(reports[0].c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST(SignalCrashReporter, UninstalledWritesNothingAndBadFoldersFail)
{
    TempDir dir;
    const fs::path folder = dir / "crashes";
    const int status = InChild([&] {
        SignalCrashReporter reporter;
        CrashReportOptions options;
        options.folder = folder.string();
        if (!reporter.Install(options))
            ::_exit(3);
        reporter.Uninstall();
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(Reports(folder).empty());

    WriteFile(dir / "file", "x");
    const int failed = InChild([&] {
        SignalCrashReporter reporter;
        CrashReportOptions options;
        options.folder = (dir / "file" / "below").string();
        ::_exit(reporter.Install(options) ? 0 : 4);
    });
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 4);
}

TEST(FakeCrashReporter, RecordsItsOptionsOrFails)
{
    FakeCrashReporter reporter;
    CrashReportOptions options;
    options.folder = "/data/harbellcrashes/";
    EXPECT_TRUE(reporter.Install(options));
    ASSERT_TRUE(reporter.Installed());
    EXPECT_EQ(reporter.Installed()->folder, "/data/harbellcrashes/");
    reporter.Uninstall();
    EXPECT_FALSE(reporter.Installed());
    reporter.SetResult(false);
    EXPECT_FALSE(reporter.Install(options));
    EXPECT_FALSE(reporter.Installed());
}

}  // namespace
