#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <sstream>

#include "platform/Launcher.h"
#include "tests/support/TestSupport.h"

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A program that reports the arguments it got through a FIFO: the count on a line, then
// each argument ended by a zero byte. Reading waits for it (with a generous guard), so
// nothing in the tests depends on timing.
class ArgumentRecorder {
public:
    ArgumentRecorder() : m_fifo(m_dir / "report")
    {
        EXPECT_EQ(mkfifo(m_fifo.c_str(), 0600), 0);
    }

    // Writes the recording program as `name` in the recorder's folder and returns its path.
    fs::path Install(const std::string& name) const
    {
        const fs::path path = m_dir / name;
        WriteFile(path, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '" +
                            m_fifo.string() + "'\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    const fs::path& Folder() const { return m_dir.Path(); }

    // The arguments of the next run; nothing when no run reported within the guard time.
    std::optional<std::vector<std::string>> Next() const
    {
        const int fd = open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        std::string data;
        bool writerSeen = false;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                data.append(buffer, static_cast<std::size_t>(n));
                writerSeen = true;
            } else if (n == 0 && writerSeen) {
                break;
            } else if (n == 0 && (p.revents & POLLHUP)) {
                break;
            }
        }
        close(fd);
        const auto newline = data.find('\n');
        if (newline == std::string::npos)
            return std::nullopt;
        std::vector<std::string> args;
        for (std::size_t at = newline + 1; at < data.size();) {
            const auto end = data.find('\0', at);
            args.push_back(data.substr(at, end - at));
            at = end + 1;
        }
        EXPECT_EQ(std::to_string(args.size()), data.substr(0, newline)) << "count and arguments disagree";
        return args;
    }

private:
    TempDir m_dir;
    fs::path m_fifo;
};

bool WaitUntilGone(pid_t pid)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool gone = poll(&p, 1, 30000) == 1;
    close(fd);
    return gone;
}

const std::string kTrickyTexts[] = {
    "two  spaces and\ttab",
    "it's \"quoted\"; rm -rf ~ && echo pwned | cat",
    "$(touch /tmp/harbell-should-not-exist) `id` $HOME *",
    "back\\slash and > redirect < in",
    "",
};

TEST(PosixLauncherRun, ArgumentsArriveVerbatimAsOneEach)
{
    PosixLauncher launcher;
    for (const auto& text : kTrickyTexts) {
        SCOPED_TRACE(text);
        const ProcessResult echo = launcher.Run("/bin/echo", {text}, std::chrono::seconds(30));
        ASSERT_TRUE(echo.started);
        EXPECT_FALSE(echo.timedOut);
        EXPECT_EQ(echo.exitCode, 0);
        EXPECT_EQ(echo.output, text + "\n");

        const ProcessResult printf = launcher.Run("printf", {"<%s>", text, text}, std::chrono::seconds(30));
        EXPECT_EQ(printf.output, "<" + text + "><" + text + ">");
    }
    EXPECT_FALSE(fs::exists("/tmp/harbell-should-not-exist"));
}

TEST(PosixLauncherRun, CollectsOutputAndExitCode)
{
    const struct {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::string output;
        int exitCode;
    } cases[] = {
        {"both streams in order", "/bin/sh", {"-c", "echo out; echo err >&2; echo more; exit 3"}, "out\nerr\nmore\n", 3},
        {"found on PATH", "sh", {"-c", "printf done"}, "done", 0},
        {"killed by a signal", "/bin/sh", {"-c", "kill -TERM $$"}, "", 128 + SIGTERM},
        {"input is empty, not ours", "/bin/cat", {}, "", 0},
        {"large output", "/bin/sh", {"-c", "head -c 3000000 /dev/zero"}, std::string(3000000, '\0'), 0},
    };
    PosixLauncher launcher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = launcher.Run(c.program, c.args, std::chrono::seconds(60));
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.output == c.output) << result.output.size() << " bytes";
    }
}

TEST(PosixLauncherRun, MissingProgramIsNotStarted)
{
    PosixLauncher launcher;
    for (const std::string program : {"/nonexistent/program", "harbell-no-such-program", ""}) {
        SCOPED_TRACE(program);
        const ProcessResult result = launcher.Run(program, {}, std::chrono::seconds(30));
        EXPECT_FALSE(result.started);
        EXPECT_FALSE(launcher.Start(program, {}));
    }
}

TEST(PosixLauncherRun, ChildInheritsNoOtherDescriptors)
{
    TempDir dir;
    WriteFile(dir / "open.txt", "x");
    const int leaked = open((dir / "open.txt").c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 3);
    const ProcessResult result = PosixLauncher().Run("/bin/ls", {"/proc/self/fd"}, std::chrono::seconds(30));
    close(leaked);
    // 0-2 are the standard streams, 3 is ls's own listing of the folder.
    EXPECT_EQ(result.output, "0\n1\n2\n3\n");
}

TEST(PosixLauncherRun, TimeLimitKillsTheProgramAndWhatItStarted)
{
    PosixLauncher launcher;
    const ProcessResult plain = launcher.Run("sleep", {"30"}, std::chrono::milliseconds(200));
    EXPECT_TRUE(plain.started);
    EXPECT_TRUE(plain.timedOut);
    EXPECT_EQ(plain.exitCode, -1);

    const ProcessResult group =
        launcher.Run("/bin/sh", {"-c", "sleep 300 & echo $!; wait"}, std::chrono::milliseconds(2000));
    EXPECT_TRUE(group.timedOut);
    const pid_t left = static_cast<pid_t>(std::atoi(group.output.c_str()));
    ASSERT_GT(left, 0) << group.output;
    EXPECT_TRUE(WaitUntilGone(left)) << "the background sleep survived";
}

TEST(PosixLauncherRun, ReturnsWhenTheProgramEndsEvenIfItsOutputStaysOpen)
{
    const ProcessResult result =
        PosixLauncher().Run("/bin/sh", {"-c", "sleep 300 & echo $!"}, std::chrono::seconds(60));
    const pid_t left = static_cast<pid_t>(std::atoi(result.output.c_str()));
    if (left > 0)
        kill(left, SIGKILL);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_GT(left, 0) << result.output;
}

TEST(PosixLauncherStart, StartsWithTheArgumentVectorAndReturns)
{
    ArgumentRecorder recorder;
    const fs::path program = recorder.Install("some program");
    std::vector<std::string> args(std::begin(kTrickyTexts), std::end(kTrickyTexts));
    ASSERT_TRUE(PosixLauncher().Start(program.string(), args));
    EXPECT_EQ(recorder.Next(), args);
}

class PosixLauncherOpen : public ::testing::Test {
protected:
    ArgumentRecorder m_recorder;
    fs::path m_opener = m_recorder.Install("xdg-open");
    ScopedEnv m_path{"PATH", m_recorder.Folder().string() + ":/usr/bin:/bin"};
    TempDir m_dir;
    PosixLauncher m_launcher;

    std::optional<std::vector<std::string>> Opened(const std::string& target)
    {
        if (!m_launcher.Open(target)) {
            ADD_FAILURE() << "Open failed: " << target;
            return std::nullopt;
        }
        return m_recorder.Next();
    }
};

TEST_F(PosixLauncherOpen, AnyTextReachesTheOpenerAsOneArgument)
{
    WriteFile(m_dir / "my document; v2.txt", "text");
    fs::create_directories(m_dir / "a folder");
    const struct {
        const char* name;
        std::string target;
        std::string argument;
    } cases[] = {
        {"document", (m_dir / "my document; v2.txt").string(), (m_dir / "my document; v2.txt").string()},
        {"folder", (m_dir / "a folder").string(), (m_dir / "a folder").string()},
        {"web address", "https://example.invalid/a b?q=1;rm -rf ~", "https://example.invalid/a b?q=1;rm -rf ~"},
        {"shell syntax", kTrickyTexts[1], kTrickyTexts[1]},
        {"substitutions", kTrickyTexts[2], kTrickyTexts[2]},
        {"looks like an option", "--version", "./--version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Opened(c.target), std::vector<std::string>{c.argument});
    }
}

TEST_F(PosixLauncherOpen, ExecutableFileIsStartedWithoutArguments)
{
    ArgumentRecorder program;
    const fs::path path = program.Install("run me.sh");
    ASSERT_TRUE(m_launcher.Open(path.string()));
    EXPECT_EQ(program.Next(), std::vector<std::string>{});

    // Executable bits on a file that is no program (common on FAT drives): it is a document.
    WriteFile(m_dir / "notes.txt", "just text\n");
    chmod((m_dir / "notes.txt").c_str(), 0755);
    EXPECT_EQ(Opened((m_dir / "notes.txt").string()), std::vector<std::string>{(m_dir / "notes.txt").string()});
}

TEST_F(PosixLauncherOpen, ShowInFolderOpensTheContainingFolder)
{
    fs::create_directories(m_dir / "sub folder");
    WriteFile(m_dir / "sub folder" / "file.txt", "x");
    EXPECT_TRUE(m_launcher.ShowInFolder((m_dir / "sub folder" / "file.txt").string()));
    EXPECT_EQ(m_recorder.Next(), std::vector<std::string>{(m_dir / "sub folder").string()});
    EXPECT_TRUE(m_launcher.ShowInFolder((m_dir / "sub folder").string() + "/"));
    EXPECT_EQ(m_recorder.Next(), std::vector<std::string>{m_dir.Str()});
}

TEST_F(PosixLauncherOpen, NothingToOpenIsFalse)
{
    EXPECT_FALSE(m_launcher.Open(""));
    EXPECT_FALSE(m_launcher.Open((m_dir / "missing file.txt").string()));
    EXPECT_FALSE(m_launcher.ShowInFolder(""));
    EXPECT_FALSE(m_launcher.ShowInFolder((m_dir / "missing" / "file.txt").string()));

    TempDir emptyBin;
    ScopedEnv noOpener("PATH", emptyBin.Str());
    EXPECT_FALSE(m_launcher.Open("some document.txt"));
}

// The opener's outcome reaches the caller: xdg-open's exit status 3 ("no method available")
// is what a desktop without a program for the file gives.
TEST(PosixLauncherOpenDocument, TellsWhetherTheOpenerOpenedIt)
{
    TempDir bin;
    TempDir dir;
    WriteFile(dir / "report.pdf", "%PDF-1.4\n");
    const fs::path opener = bin / "xdg-open";
    ScopedEnv path("PATH", bin.Str() + ":/usr/bin:/bin");
    PosixLauncher launcher;
    struct Case {
        const char* name;
        const char* openerScript;  // null: no opener on PATH
        std::string document;
        bool opened;
    };
    const Case kCases[] = {
        {"opened", "#!/bin/sh\n[ -f \"$1\" ] && exit 0\nexit 2\n", (dir / "report.pdf").string(), true},
        {"no program for the file", "#!/bin/sh\nexit 3\n", (dir / "report.pdf").string(), false},
        {"the handler failed", "#!/bin/sh\nexit 4\n", (dir / "report.pdf").string(), false},
        {"the file is gone", "#!/bin/sh\nexit 0\n", (dir / "gone.pdf").string(), false},
        {"no opener at all", nullptr, (dir / "report.pdf").string(), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove(opener);
        if (c.openerScript) {
            WriteFile(opener, c.openerScript);
            chmod(opener.c_str(), 0755);
        }
        std::promise<bool> outcome;
        launcher.OpenDocument(c.document, [&outcome](bool opened) { outcome.set_value(opened); });
        std::future<bool> told = outcome.get_future();
        ASSERT_EQ(told.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(told.get(), c.opened);
    }
}

}  // namespace
