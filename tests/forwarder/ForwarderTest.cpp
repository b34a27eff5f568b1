#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <mutex>

#include "core/app/Server.h"
#include "forwarder/Forwarder.h"
#include "forwarder/SystemForwarderHost.h"
#include "tests/support/MockLogind.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// Records what the forwarder does, in order. The main program "runs" as scripted; each
// send answers from a script (then true); Sleep moves the clock, and a sleep of a second
// or more is recorded with its length.
class FakeHost final : public ForwarderHost {
public:
    bool IsMainProgramRunning() override
    {
        if (!m_runningScript.empty()) {
            m_running = m_runningScript.front();
            m_runningScript.pop_front();
        }
        return m_running;
    }
    void StartMainProgram(const std::vector<std::string>& args) override
    {
        EXPECT_TRUE(m_locked) << "a start outside the lock";
        std::string event = "start";
        for (const auto& arg : args)
            event += "|" + arg;
        m_events.push_back(event);
        if (m_startMakesRunning)
            m_running = true;
    }
    CommandDelivery Send(const CommandRecord& record) override
    {
        EXPECT_FALSE(m_locked) << "waiting for the main program under the lock";
        bool taken = true;
        if (!m_sendScript.empty()) {
            taken = m_sendScript.front();
            m_sendScript.pop_front();
        }
        if (taken)
            m_events.push_back("send|" + std::to_string(record.Code) + "|" + record.GetText().utf8_string());
        return taken ? CommandDelivery::Delivered : m_refusal;
    }
    void TellNotDelivered(const std::string& command, CommandDelivery why) override
    {
        m_events.push_back("told|" + command + "|" + std::to_string(static_cast<int>(why)));
    }
    void Sleep(std::chrono::milliseconds duration) override
    {
        EXPECT_FALSE(m_locked) << "sleeping with the lock held";
        m_now += duration;
        if (duration >= std::chrono::seconds(1))  // the logon wait, not the delivery retries
            m_events.push_back("sleep " + std::to_string(duration.count()) + " ms");
    }
    std::chrono::steady_clock::time_point Now() override { return m_now; }
    bool LockStarts(std::chrono::milliseconds) override
    {
        EXPECT_FALSE(m_locked);
        m_locked = true;
        return true;
    }
    void UnlockStarts() override { m_locked = false; }

    bool m_running = false;
    bool m_startMakesRunning = false;
    std::deque<bool> m_runningScript;  // answers of IsMainProgramRunning before m_running
    std::deque<bool> m_sendScript;
    CommandDelivery m_refusal = CommandDelivery::NotListening;  // what a send not taken ends with
    std::vector<std::string> m_events;
    bool m_locked = false;
    std::chrono::steady_clock::time_point m_now{};
};

struct DispatchCase {
    const char* name;
    std::vector<std::string> args;
    bool running;
    int exitCode;
    std::vector<std::string> events;
};

TEST(Forwarder, DispatchTable)
{
    const std::string spaced = "/home/u/My  Files/Ünïcode ordner";
    const std::vector<DispatchCase> cases = {
        {"no verb", {}, true, -1, {}},
        {"empty verb", {"", "/x"}, false, -1, {}},
        {"backup of a path with a blank, running", {"/createbackupjob", "/a/b c"}, true, 0,
         {"send|0|/createbackupjob /a/b c"}},
        {"path split at blanks is joined again", {"/createbackupjob", "/a/b", "c"}, true, 0,
         {"send|0|/createbackupjob /a/b c"}},
        {"one argument is kept whole", {"/viewsnapshots", spaced}, true, 0, {"send|0|/viewsnapshots " + spaced}},
        {"show backups has code 3", {"/showavailablebackups", "/d"}, true, 0, {"send|3|/showavailablebackups /d"}},
        {"import has code 2", {"/import", "/j.hbj"}, true, 0, {"send|2|/import /j.hbj"}},
        {"import without argument", {"/import"}, true, 0, {"send|2|/import "}},
        {"unknown verb while running does nothing", {"/other", "x"}, true, 0, {}},
        {"capital ONBOOT is an unknown verb", {"/ONBOOT"}, true, 0, {}},
        {"not running: started with verb and path as two arguments", {"/createbackupjob", spaced}, false, 0,
         {"start|/createbackupjob|" + spaced}},
        {"not running: verb without argument", {"/import"}, false, 0, {"start|/import"}},
        {"not running: unknown verb", {"/other", "x"}, false, 0, {"start|/other|x"}},
        {"onboot while running: started all the same, not again", {"/onboot"}, true, 0,
         {"start|/onboot", "sleep 20000 ms"}},
        {"minimize while running", {"/minimize"}, true, 0, {"start|/minimize", "sleep 20000 ms"}},
        {"onboot not running: start, wait, start again", {"/onboot"}, false, 0,
         {"start|/onboot", "sleep 20000 ms", "start|/onboot"}},
        {"minimize not running", {"/minimize"}, false, 0, {"start|/minimize", "sleep 20000 ms", "start|/minimize"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.m_running = c.running;
        EXPECT_EQ(Forwarder::Run(c.args, host), c.exitCode);
        EXPECT_EQ(host.m_events, c.events);
        EXPECT_FALSE(host.m_locked);
    }
}

TEST(Forwarder, OnbootStartsOnceWhenTheFirstStartWorks)
{
    FakeHost host;
    host.m_startMakesRunning = true;
    EXPECT_EQ(Forwarder::Run({"/onboot"}, host), 0);
    EXPECT_EQ(host.m_events, (std::vector<std::string>{"start|/onboot", "sleep 20000 ms"}));
}

TEST(Forwarder, ACommandWaitsUntilTheStartingProgramTakesIt)
{
    // The program runs but its server does not listen yet: the record is sent again.
    FakeHost host;
    host.m_running = true;
    host.m_sendScript = {false, false, false, true};
    EXPECT_EQ(Forwarder::Run({"/createbackupjob", "/data"}, host), 0);
    EXPECT_EQ(host.m_events, (std::vector<std::string>{"send|0|/createbackupjob /data"}));
}

TEST(Forwarder, AProgramThatEndsWhileTheCommandWaitsIsStartedWithIt)
{
    FakeHost host;
    host.m_runningScript = {true, false};  // running at first, gone at the second check
    host.m_sendScript = {false};
    EXPECT_EQ(Forwarder::Run({"/viewsnapshots", "/f"}, host), 0);
    EXPECT_EQ(host.m_events, (std::vector<std::string>{"start|/viewsnapshots|/f"}));
}

// A command the running program never takes is given up after the wait, and the user is
// told, with the reason of the last attempt.
TEST(Forwarder, AProgramThatNeverTakesTheCommandIsGivenUpAfterTheWait)
{
    for (const CommandDelivery why : {CommandDelivery::NotListening, CommandDelivery::NotTaken,
                                      CommandDelivery::OtherUser}) {
        SCOPED_TRACE(static_cast<int>(why));
        FakeHost host;
        host.m_running = true;
        host.m_sendScript = std::deque<bool>(10000, false);
        host.m_refusal = why;
        EXPECT_EQ(Forwarder::Run({"/viewsnapshots", "/f g"}, host), Forwarder::kNotDelivered) << "a lost command fails";
        EXPECT_EQ(host.m_events, std::vector<std::string>{"told|/viewsnapshots /f g|" +
                                                          std::to_string(static_cast<int>(why))});
        EXPECT_GE(host.m_now - std::chrono::steady_clock::time_point{}, Forwarder::kDeliveryWait);
    }
}

TEST(Forwarder, TextTooLongForOneRecordGoesWholeOnTheCommandLine)
{
    const std::string verb = "/createbackupjob";
    const std::size_t room = CommandRecord::kTextSize - 1 - verb.size() - 1;  // after "verb "
    // "ä" is two bytes: a path that ends in the middle of the record's last character.
    const std::string fits = "/" + std::string(room - 1, 'a');
    const std::string tooLong = "/" + std::string(room - 2, 'a') + "ä";
    {
        FakeHost host;
        host.m_running = true;
        Forwarder::Run({verb, fits}, host);
        EXPECT_EQ(host.m_events, (std::vector<std::string>{"send|0|" + verb + " " + fits}));
    }
    {
        FakeHost host;
        host.m_running = true;
        Forwarder::Run({verb, tooLong}, host);
        EXPECT_EQ(host.m_events, (std::vector<std::string>{"start|" + verb + "|" + tooLong}));
    }
}

// Sets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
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

// A test command server on a socket of its own that records the texts it takes.
class RecordingServer {
public:
    RecordingServer()
    {
        ServerOptions options;
        options.socketPath = SocketPath();
        options.onCommand = [this](const wxString& text) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_texts.push_back(text.utf8_string());
        };
        m_server = std::make_unique<Server>(std::move(options));
    }
    std::string SocketPath() const { return (m_channel / "command").string(); }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_texts;
    }

private:
    TempDir m_channel;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
    std::unique_ptr<Server> m_server;
};

// A real executable named Harbell in `folder` (a copy of sleep), running while in scope.
class FakeMainProgram {
public:
    explicit FakeMainProgram(const fs::path& folder) : m_path(folder / SystemForwarderHost::kMainProgramName)
    {
        fs::copy_file("/bin/sleep", m_path, fs::copy_options::overwrite_existing);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl(m_path.c_str(), "Harbell", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~FakeMainProgram() { Stop(); }
    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
    pid_t m_pid = -1;
};

TEST(SystemForwarderHost, FindsOnlyTheMainProgramBesideIt)
{
    TempDir dir;
    TempDir other;
    FakeMainProgram program(dir.Path());
    ASSERT_TRUE(WaitForCondition([&] { return IsProgramRunning(program.Path(), ::getuid()); }));
    EXPECT_FALSE(IsProgramRunning((other / "Harbell").string(), ::getuid()));
    EXPECT_FALSE(IsProgramRunning(program.Path(), ::getuid() + 1)) << "another user's process counts";
    program.Stop();
    EXPECT_FALSE(IsProgramRunning(program.Path(), ::getuid()));
}

TEST(SystemForwarderHost, SendsToTheServerOfThisUser)
{
    RecordingServer server;
    ScopedEnv socket("HARBELL_COMMAND_SOCKET", server.SocketPath());
    SystemForwarderHost host;
    const std::string text = "/createbackupjob /home/u/Mes documents/Größe  été";
    CommandRecord record;
    record.SetCode(0).SetText(wxString::FromUTF8(text));
    EXPECT_EQ(host.Send(record), CommandDelivery::Delivered);
    EXPECT_TRUE(WaitForCondition([&] { return server.Texts() == std::vector<std::string>{text}; }));
}

TEST(SystemForwarderHost, NothingListeningIsNotDelivered)
{
    TempDir channel;
    ScopedEnv socket("HARBELL_COMMAND_SOCKET", (channel / "command").string());
    SystemForwarderHost host;
    EXPECT_EQ(host.Send(CommandRecord{}), CommandDelivery::NotListening);
}

// The built hbHelper, run as the file manager runs it.
class ForwarderProgram : public ::testing::Test {
protected:
    ForwarderProgram()
        : m_folder("HARBELL_PROGRAM_DIR", m_dir.Str()), m_runtime("XDG_RUNTIME_DIR", m_dir.Str())
    {
    }
    ToolResult Forward(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{ProjectBinaryDir() + "/hbHelper"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunTool(argv);
    }
    // A main program that writes its arguments, one a line, to started.txt.
    void WriteRecordingMainProgram()
    {
        const fs::path script = m_dir / "Harbell";
        WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/started.tmp\"\n"
                          "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started.txt\"\n");
        fs::permissions(script, fs::perms::owner_all);
    }

    TempDir m_dir;
    ScopedEnv m_folder;
    ScopedEnv m_runtime;
};

// A log of earlier versions in the working folder goes at start, even of a run that fails;
// a folder of that name stays.
TEST_F(ForwarderProgram, TheLeftoverLogInTheWorkingFolderIsRemoved)
{
    const fs::path work = m_dir / "work";
    WriteFile(work / "hbhelperlog.txt", "old log");
    WriteFile(work / "other.txt", "kept");
    const std::string forwarder = ProjectBinaryDir() + "/hbHelper";
    EXPECT_EQ(RunTool({"sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", work.string(), forwarder}).exitCode, 255);
    EXPECT_FALSE(fs::exists(work / "hbhelperlog.txt"));
    EXPECT_TRUE(fs::exists(work / "other.txt"));

    fs::create_directories(m_dir / "folder" / "hbhelperlog.txt");
    RunTool({"sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", (m_dir / "folder").string(), forwarder});
    EXPECT_TRUE(fs::is_directory(m_dir / "folder" / "hbhelperlog.txt"));
}

TEST_F(ForwarderProgram, NoVerbFailsStartUp)
{
    WriteRecordingMainProgram();
    EXPECT_EQ(Forward({}).exitCode, 255);
    EXPECT_EQ(Forward({"", "/x"}).exitCode, 255);
    EXPECT_FALSE(fs::exists(m_dir / "started.txt"));
}

TEST_F(ForwarderProgram, StartsTheMainProgramWithTheWholePath)
{
    WriteRecordingMainProgram();
    const std::string path = " /srv/My  Backups/Überweisung é.txt ";
    EXPECT_EQ(Forward({"/viewsnapshots", path}).exitCode, 0);
    ASSERT_TRUE(WaitForCondition([&] { return fs::exists(m_dir / "started.txt"); }));
    EXPECT_EQ(ReadFile(m_dir / "started.txt"), "/viewsnapshots\n" + path + "\n");
}

TEST_F(ForwarderProgram, HandsTheCommandToTheRunningMainProgram)
{
    RecordingServer server;
    ScopedEnv socket("HARBELL_COMMAND_SOCKET", server.SocketPath());
    FakeMainProgram program(m_dir.Path());
    ASSERT_TRUE(WaitForCondition([&] { return IsProgramRunning(program.Path(), ::getuid()); }));
    const std::string path = "/srv/My  Backups/Ordner mit Umlauten äöü";
    EXPECT_EQ(Forward({"/showavailablebackups", path}).exitCode, 0);
    EXPECT_TRUE(WaitForCondition([&] { return server.Texts() == std::vector<std::string>{"/showavailablebackups " + path}; }));
}

TEST_F(ForwarderProgram, FailsWhenTheRunningMainProgramNeverTakesTheCommand)
{
    // The main program runs, but nothing listens on the channel: after the wait the
    // command is reported lost, to the user too: on the terminal and on the desktop.
    TempDir channel;
    ScopedEnv socket("HARBELL_COMMAND_SOCKET", (channel / "command").string());
    MockNotifications desktop;
    FakeMainProgram program(m_dir.Path());
    ASSERT_TRUE(WaitForCondition([&] { return IsProgramRunning(program.Path(), ::getuid()); }));
    const ToolResult forwarded = Forward({"/showavailablebackups", "/srv/My data"});
    EXPECT_EQ(forwarded.exitCode, Forwarder::kNotDelivered);
    const std::string told = "The command \"/showavailablebackups /srv/My data\" was not delivered to the running "
                             "Harbell: the running program does not take commands";
    EXPECT_NE(forwarded.output.find("Harbell did not receive a command: " + told), std::string::npos)
        << forwarded.output;
    if (!desktop.Ready())
        GTEST_SKIP() << "no notification mock on a private session bus";
    const std::string calls = desktop.Calls();
    EXPECT_NE(calls.find("'Notify', [<'Harbell'>"), std::string::npos) << calls;
    EXPECT_NE(calls.find(told), std::string::npos) << calls;
}

}  // namespace
