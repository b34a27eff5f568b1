// The forwarder with the real main program on a virtual display: commands for a path with
// blanks and non-ASCII letters reach the running program, and a program that does not run
// is started with the command.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <optional>

#include "forwarder/SystemForwarderHost.h"
#include "tests/support/MockLogind.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

extern char** environ;

namespace {

class Env {
public:
    Env(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~Env()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Ends every process of this user that runs `program`.
void StopAll(const fs::path& program)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) == program)
            ::kill(std::stoi(name), SIGKILL);
    }
}

class ForwarderEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed";
        // The programs in a folder of their own, so no other test's main program counts as running.
        m_program = m_dir / "program";
        fs::create_directories(m_program);
        for (const char* file : {"Harbell", "hbHelper"})
            fs::create_hard_link(fs::path(ProjectBinaryDir()) / file, m_program / file);
        for (const char* folder : {"Fonts", "resources"})
            fs::copy(fs::path(ProjectBinaryDir()) / folder, m_program / folder, fs::copy_options::recursive);
        fs::create_directories(m_dir / "run");
        fs::permissions(m_dir / "run", fs::perms::owner_all);

        m_env.emplace_back("XDG_RUNTIME_DIR", (m_dir / "run").string());
        m_env.emplace_back("HARBELL_DEBUG_LOG", Log().string());
        m_env.emplace_back("WAYLAND_DISPLAY", std::nullopt);
        m_env.emplace_back("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        m_env.emplace_back("NO_AT_BRIDGE", "1");  // no accessibility bus left behind

        // -noreset: the server would reset whenever its last client left (each xdotool
        // query), and a program connecting during a reset loses its display.
        const fs::path display = m_dir / "display";
        m_xvfb = std::make_unique<BackgroundProgram>(std::vector<std::string>{
            "sh", "-c", "exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1280x1024x24 >\"$0\" 2>/dev/null",
            display.string()});
        ASSERT_TRUE(WaitForCondition([&] {
            std::ifstream in(display);
            std::string number;
            return static_cast<bool>(in >> number);
        }));
        std::ifstream in(display);
        std::string number;
        in >> number;
        m_env.emplace_back("DISPLAY", ":" + number);
    }
    void TearDown() override { StopAll(m_program / "Harbell"); }

    fs::path Log() const { return m_dir / "debug.log"; }
    bool Logged(const std::string& line) const
    {
        std::error_code ec;
        return fs::exists(Log(), ec) && ReadFile(Log()).find(line) != std::string::npos;
    }
    // What the forwarder and the main programs it starts print: they share the forwarder's
    // output, which the main program keeps open, so it goes to a file nothing waits on.
    fs::path Output() const { return m_dir / "output.txt"; }
    std::string Diagnostics() const
    {
        std::error_code ec;
        std::string text = "debug log:\n" + (fs::exists(Log(), ec) ? ReadFile(Log()) : std::string("(none)\n"));
        text += "program output:\n" + (fs::exists(Output(), ec) ? ReadFile(Output()) : std::string("(none)\n"));
        for (fs::recursive_directory_iterator it(m_home.Home(), ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().parent_path().filename() == "harbellcrashes")
                text += "crash report " + it->path().string() + ":\n" + ReadFile(it->path());
        return text;
    }
    // Runs the forwarder and waits for it to end.
    int Forward(const std::string& verb, const std::string& path)
    {
        const std::string program = (m_program / "hbHelper").string();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(verb.c_str()),
                                const_cast<char*>(path.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, Output().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -2;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }
    bool HarbellRuns() { return IsProgramRunning((m_program / "Harbell").string(), ::getuid()); }
    // The id of the shown window with exactly this title; empty when none shows.
    static std::string ShownWindow(const std::string& title)
    {
        std::string pattern = "^";
        for (char c : title)
            pattern += std::string(std::strchr(".[]()*+?{}|^$\\", c) ? "\\" : "") + c;
        const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", pattern + "$"});
        return found.exitCode == 0 ? found.output.substr(0, found.output.find('\n')) : std::string();
    }
    // Waits for the job editor of the running program to show on a new job with this title,
    // then types into its title field: the window title follows the typed text.
    static bool TypeIntoNewJobEditor(const std::string& title, const std::string& typed)
    {
        const std::string name = "New job: \"" + title + "\"";
        std::string window;
        if (!WaitForCondition([&] { return !(window = ShownWindow(name)).empty(); })) {
            ADD_FAILURE() << "no window \"" << name << "\" among: "
                          << RunTool({"xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"}).output;
            return false;
        }
        RunTool({"xdotool", "windowfocus", "--sync", window});
        // A click into the title field at the top of the Basics page, then to its end.
        RunTool({"xdotool", "mousemove", "--window", window, "300", "100", "click", "1"});
        RunTool({"xdotool", "key", "--clearmodifiers", "End"});
        RunTool({"xdotool", "type", "--delay", "50", typed});
        return WaitForCondition([&] { return !ShownWindow("New job: \"" + title + typed + "\"").empty(); });
    }

    // Answers the shown window of this title with Escape (a question: No) and waits until
    // it is gone; false when none showed or it stayed.
    static bool EscapeFrom(const std::string& title)
    {
        std::string window;
        if (!WaitForCondition([&] { return !(window = ShownWindow(title)).empty(); }))
            return false;
        RunTool({"xdotool", "windowfocus", "--sync", window});
        RunTool({"xdotool", "key", "--clearmodifiers", "Escape"});
        return WaitForCondition([&] { return ShownWindow(title).empty(); });
    }

    SandboxHome m_home;
    TempDir m_dir;
    fs::path m_program;
    std::list<Env> m_env;
    std::unique_ptr<BackgroundProgram> m_xvfb;
};

TEST_F(ForwarderEndToEnd, EachVerbReachesTheMainProgramStartedOrRunning)
{
    const fs::path folder = m_home.Home() / "Mes documents/Überweisungen 2026";
    const fs::path file = folder / "Rechnung für März.pdf";
    WriteFile(file, "%PDF");
    const std::string dir = folder.string();

    // Not running: the forwarder starts it, and the command arrives on its command line:
    // the job editor opens on a new job for that folder and takes input. It stays open;
    // the program goes on serving commands meanwhile.
    ASSERT_FALSE(HarbellRuns());
    EXPECT_EQ(Forward("/createbackupjob", dir), 0);
    EXPECT_TRUE(TypeIntoNewJobEditor(folder.filename().string(), " Kopie"))
        << Diagnostics();
    ASSERT_TRUE(HarbellRuns());
    // It opens its command channel late in its start-up; the forwarder waits for it.

    // Running: each verb goes over the command channel and is acted on. A verb about a folder
    // or file no job backs up asks the user first; while a question is open the program
    // takes nothing else from its queues, so each question is answered No here.
    EXPECT_EQ(Forward("/createbackupjob", dir), 0);
    EXPECT_TRUE(WaitForCondition([&] { return Logged("Create backup job from source: \"" + dir + "\""); }));
    EXPECT_TRUE(WaitForCondition([&] { return Logged("Job editor busy; \"" + folder.filename().string() + "\""); }))
        << "the open editor is not opened a second time";

    EXPECT_EQ(Forward("/showavailablebackups", dir), 0);
    EXPECT_TRUE(WaitForCondition([&] { return Logged("Showing available backups of: \"" + dir + "\""); }));
    EXPECT_TRUE(WaitForCondition([&] { return Logged("No job backs up \"" + dir + "/\""); }));
    EXPECT_TRUE(EscapeFrom(" ")) << "the question whether to make a job for the folder";

    EXPECT_EQ(Forward("/viewsnapshots", file.string()), 0);
    EXPECT_TRUE(WaitForCondition([&] { return Logged("Viewing snapshots of: \"" + file.string() + "\""); }));
    EXPECT_TRUE(EscapeFrom(" ")) << "the question whether to make a job for the file";

    EXPECT_EQ(Forward("/import", file.string()), 0);
    EXPECT_TRUE(WaitForCondition(
        [&] { return Logged("The file \"" + file.string() + "\" could not be read as a jobs bundle."); }));
    EXPECT_TRUE(HarbellRuns()) << "one main program, still running";
}

}  // namespace
