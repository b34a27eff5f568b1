// Starts the real program in this process on a temp data folder and runs the GUI tests
// against it. Needs an X display (run-gui-tests.sh starts Xvfb and a session bus).
//
// Before the start-up: a tray host (trayer) on the display, when installed, and the
// desktop-notification mock (python3-dbusmock) on the session bus, when there is one.
// The data folder holds two jobs: one scheduled (its daily run hours away, brought forward
// by the first test that needs its backup), one manual.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/dialog.h>
#include <wx/taskbar.h>
#include <wx/translation.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/common/Utf8.h"
#include "core/foundation/InterfaceManager.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTimer.h"
#include "core/remote/ServicesManager.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/HarbellApp.h"
#include "interface/frame/HarbellFrame.h"
#include "tools/screenshots/WorkArea.h"
#include "platform/Clock.h"
#include "tests/core/remote/CloudTestPeers.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/FtpTestServers.h"

extern char** environ;

// LeakSanitizer reads this hook in sanitized builds (this program has its own main, so the
// shared test main's hook is not linked). fontconfig links its patterns and values by
// offsets rather than pointers, OpenSSL keeps its library-wide state to the end (as in the
// shared test main), and the web view's JavaScript engine keeps its process-lifetime
// blocks in its own heap: the leak checker cannot see these as reachable. The C library's
// locale loading keeps the search list it builds from LOCPATH, which the date tests set to
// a German locale compiled for them. GLib is built without frame pointers, so what it
// allocates reaches the checker with no caller at all; a toolkit object kept to the end
// cannot be told from a leak there. The program's own objects are still checked: a window
// or model of ours left behind shows through its C++ allocations.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libcrypto.so\n"
           "leak:libjavascriptcoregtk-4.0.so\n"
           "leak:__argz_add_sep\n"
           "leak:libglib-2.0.so\n";
}

namespace gui {
namespace {

Fixture g_Fixture;
std::atomic<long long> g_TestStarted{0};
std::atomic<bool> g_Finished{false};
std::string g_CurrentTest;
std::mutex g_CurrentTestLock;

long long NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends the process when one test runs far longer than any should: a hang the modal
// closer could not break.
constexpr long long kTestLimitSeconds = 240;

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> guard(g_CurrentTestLock);
        g_CurrentTest = std::string(info.test_suite_name()) + "." + info.name();
        g_TestStarted = NowSeconds();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { g_TestStarted = 0; }
};

void RunWatchdog()
{
    while (!g_Finished) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long started = g_TestStarted;
        if (started != 0 && NowSeconds() - started > kTestLimitSeconds) {
            std::lock_guard<std::mutex> guard(g_CurrentTestLock);
            std::fprintf(stderr, "[watchdog] %s ran longer than %lld s; ending the test program\n",
                         g_CurrentTest.c_str(), kTestLimitSeconds);
            std::_Exit(3);
        }
    }
}

void SetEnv(const char* name, const fs::path& value)
{
    fs::create_directories(value);
    ::setenv(name, value.c_str(), 1);
}

wxString Wx(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

void WriteJobs(const Fixture& fixture)
{
    WriteTree(fixture.Source, {{"photo-1.jpg", RandomBytes(20000, 1)}, {"album/photo-2.jpg", RandomBytes(5000, 2)}});
    fs::create_directories(fixture.Destination);

    // Due hours after start-up, so no wall-clock instant passes while the tests run: the
    // start-up arms the job's timer for it and WaitForStartupBackup brings the run forward.
    const Job scheduled = MakeScheduledJob(fixture.ScheduledJob, fixture.Source, fixture.Destination,
                                           wxDateTime::Now() + wxTimeSpan::Hours(6));
    const Job manual = MakeManualJob(fixture.ManualJob, fixture.Source, fixture.Destination);

    if (!SettingsFileParser::SaveJob(scheduled) || !SettingsFileParser::SaveJob(manual)) {
        std::fprintf(stderr, "the test jobs could not be written\n");
        std::exit(1);
    }
}

std::unique_ptr<ChildProcess> StartTrayHost()
{
    if (!HaveTool("trayer"))
        return nullptr;
    auto tray = std::make_unique<ChildProcess>(std::vector<std::string>{"trayer", "--edge", "top", "--align", "right",
                                                                        "--widthtype", "pixel", "--width", "100",
                                                                        "--height", "24"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!wxTaskBarIcon::IsAvailable() && tray->Running() && std::chrono::steady_clock::now() < deadline)
        wxMilliSleep(20);
    return tray;
}

std::unique_ptr<ChildProcess> StartNotificationMock()
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !fs::exists("/usr/bin/python3"))
        return nullptr;
    auto mock = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", "-m", "dbusmock", "--session", "-t", "notification_daemon"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mock->Running() && std::chrono::steady_clock::now() < deadline) {
        const ToolResult owner = RunTool({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                          "--object-path", "/org/freedesktop/DBus", "--method",
                                          "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"});
        if (owner.output.find("true") != std::string::npos)
            return mock;
        wxMilliSleep(20);
    }
    return nullptr;
}

}  // namespace

Job MakeScheduledJob(const std::string& title, const fs::path& source, const fs::path& destination,
                     const wxDateTime& due)
{
    Job job = MakeManualJob(title, source, destination);
    job.JobDataType = 0;
    job.Description = "Holiday pictures";
    BackupSchedule schedule;
    schedule.Title = "Daily";
    schedule.Enabled = true;
    schedule.DailyBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.StartDateTime = due;
    schedule.ScheduleType = 0;
    job.AddBackupSchedule(schedule);
    job.Status = job.GetLoadedStatus();
    return job;
}

Job MakeManualJob(const std::string& title, const fs::path& source, const fs::path& destination)
{
    Job job;
    job.Title = wxString::FromUTF8(title);
    job.Description = "Letters";
    job.JobDataType = 3;
    job.FileComparisonMode = 0;
    job.AddSource(SourceKind::Folder, Wx(source) + "/");
    job.BackupLocation = Wx(destination) + "/";
    job.Status = JobStatus::Manual;
    return job;
}

const Fixture& GetFixture()
{
    return g_Fixture;
}

bool IsFirstStart()
{
    return std::getenv("HARBELL_GUI_TEST_FIRST_START") != nullptr;
}

std::function<void()>& StartUpSteps()
{
    static std::function<void()> steps;
    return steps;
}

HarbellFrame* Frame()
{
    auto* frame = dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame());
    EXPECT_NE(frame, nullptr) << "the main window exists";
    return frame;
}

bool RunTimerNow(const wxString& title, const std::function<bool()>& done, std::chrono::milliseconds timeout,
                 wxDateTime* armedFor)
{
    JobManager& jobs = JobManager::Get();
    const auto armed = [&] {
        const Job job = jobs.GetJob(title);
        return job.Timer && job.Timer->IsRunning();
    };
    if (!PumpUntil([&] { return done() || armed(); }, timeout))
        return false;
    if (armedFor)
        *armedFor = jobs.GetJob(title).Timer ? jobs.GetJob(title).Timer->GetDueTime() : wxDateTime();
    const auto same = [](const wxDateTime& a, const wxDateTime& b) { return a.IsValid() && b.IsValid() && a == b; };
    wxDateTime broughtForward;
    return PumpUntil(
        [&] {
            if (done())
                return true;
            const Job job = jobs.GetJob(title);
            JobTimer* timer = job.Timer.get();
            if (timer && timer->IsRunning() && !same(timer->GetServedTime(), broughtForward) &&
                !same(timer->GetDueTime(), broughtForward)) {
                broughtForward = Clock::Get().Now();
                timer->Arm(timer->GetActivityType(), broughtForward);
            }
            return false;
        },
        timeout);
}

bool WaitForStartupBackup()
{
    const wxString title = wxString::FromUTF8(g_Fixture.ScheduledJob);
    return RunTimerNow(title, [&] { return !JobManager::Get().GetJob(title).Backups.empty(); },
                       std::chrono::seconds(120));
}

namespace {

// Closes a modal window that stayed open too long and fails the running test.
void CloseStuckModals(long long& modalSince)
{
    wxDialog* modal = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            modal = dialog;
    if (!modal) {
        modalSince = 0;
        return;
    }
    if (modalSince == 0)
        modalSince = NowSeconds();
    // Long enough for a test's own steps inside a modal window on a slow machine.
    if (NowSeconds() - modalSince > 30) {
        ADD_FAILURE() << "a modal window was left open: \"" << modal->GetTitle().utf8_string() << "\"";
        modal->EndModal(wxID_CANCEL);
        modalSince = 0;
    }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    long long modalSince = 0;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxTheApp->Yield(true);
        CloseStuckModals(modalSince);
        wxMilliSleep(10);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, duration + std::chrono::seconds(1));
}

ScopedGermanCatalogue::ScopedGermanCatalogue()
{
    const fs::path locales = fs::canonical("/proc/self/exe").parent_path() / "locales";
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(locales.string()));
    auto* translations = new wxTranslations;
    translations->SetLanguage("de");
    m_Loaded = translations->AddCatalog("de_DE");
    wxTranslations::Set(translations);
}

ScopedGermanCatalogue::~ScopedGermanCatalogue() { wxTranslations::Set(nullptr); }

void Settle()
{
    // After the round trip, the first pass handles the events the input made.
    SyncDisplay();
    // A few passes more, until this program's own queue is empty: what those events set off
    // (posted events, idle work, a frame's paint) has run. The toolkit's queue is not waited
    // on: a blinking caret or an animation keeps it busy for good.
    int passes = 0;
    PumpUntil([&] { return ++passes > 4 && !wxTheApp->HasPendingEvents(); }, std::chrono::seconds(1));
    SyncDisplay();  // what was drawn is on the screen
}

void ClickAt(wxWindow* window, int x, int y)
{
    wxUIActionSimulator sim;
    const wxPoint point = window->ClientToScreen(wxPoint(x, y));
    sim.MouseMove(point);
    PumpUntil([&] { return wxGetMousePosition() == point; }, std::chrono::seconds(5));
    sim.MouseClick();
    Settle();
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const fs::path& output)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!env.count(name))
            environment.push_back(text);
    }
    for (const auto& [name, value] : env)
        if (value != "\x01unset")
            environment.push_back(name + "=" + value);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string target = output.empty() ? std::string("/dev/null") : output.string();
    posix_spawn_file_actions_addopen(&actions, 1, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Own process group, so Stop() also ends what a wrapper such as xvfb-run started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&m_pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
        return false;
    }
    return true;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status;
}

void ChildProcess::Stop()
{
    if (!Running())
        return;
    const pid_t group = m_pid;
    ::kill(-group, SIGTERM);
    if (Wait(std::chrono::seconds(5)) == -1 && m_pid > 0) {
        ::kill(-group, SIGKILL);
        Wait(std::chrono::seconds(5));
    }
    // Whatever the group leader left behind.
    ::kill(-group, SIGKILL);
}

}  // namespace gui

namespace {

bool AcceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected) {
        // Waits for the server to let the probe go: the HTTP library's server may crash when
        // it is closed while a connection it accepted is still being read.
        ::shutdown(fd, SHUT_WR);
        pollfd wait{fd, POLLIN, 0};
        char byte;
        while (::poll(&wait, 1, 5000) > 0 && ::read(fd, &byte, 1) > 0) {
        }
    }
    ::close(fd);
    return connected;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "The GUI tests need an X display (run them through run-gui-tests.sh).\n");
        return 1;
    }
    using namespace gui;
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    std::thread watchdog(RunWatchdog);

    TempDir temp;
    const bool firstStart = IsFirstStart();
    const fs::path root = firstStart ? fs::path(std::getenv("HARBELL_GUI_TEST_FIRST_START")) : temp.Path();
    g_Fixture.Root = root;
    g_Fixture.Source = root / "source";
    g_Fixture.Destination = root / "destination";
    SetEnv("HOME", root / "home");
    SetEnv("XDG_DATA_HOME", root / "home/data");
    // Left for the program to make: a fresh home may not have its configuration folder.
    ::setenv("XDG_CONFIG_HOME", (root / "home/config").c_str(), 1);
    SetEnv("XDG_CACHE_HOME", root / "home/cache");
    SetEnv("XDG_RUNTIME_DIR", root / "home/runtime");
    SetEnv("TMPDIR", root / "home/tmp");
    fs::permissions(root / "home/runtime", fs::perms::owner_all);

    // No accessibility bridge: it talks to a bus of its own that the tests do not need.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // A laptop's screen with a panel along its top (the small-screen runs).
    if (const char* panel = std::getenv("HARBELL_TEST_TOP_PANEL"))
        AnnounceTopPanel(std::atoi(panel));
    auto* app = new HarbellApp;
    wxApp::SetInstance(app);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "The toolkit could not start (is DISPLAY usable?).\n");
        return 1;
    }
    UseUtf8FileNames();
    // Toolkit errors go to the test output; the default GUI log would show them in a
    // modal box at shut-down.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // A first start shares the display's tray host and the bus's notification mock with
    // the test program that started it.
    std::unique_ptr<ChildProcess> tray, notifications;
    if (firstStart) {
        g_Fixture.TrayHostRunning = wxTaskBarIcon::IsAvailable();
        g_Fixture.NotificationMockRunning =
            std::getenv("DBUS_SESSION_BUS_ADDRESS") &&
            RunTool({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                     "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                     "org.freedesktop.Notifications"})
                    .output.find("true") != std::string::npos;
        if (StartUpSteps())
            StartUpSteps()();
    } else {
        WriteJobs(g_Fixture);
        // A restart of the program that a test made settings for: its start-up reads them.
        // The tray host and the notification service of the test that started it serve it.
        const char* settings = std::getenv("HARBELL_TEST_SETTINGS_FILE");
        if (settings) {
            std::error_code error;
            fs::copy_file(settings, SettingsFileParser::GetDefaultSettingsPath().utf8_string(),
                          fs::copy_options::overwrite_existing, error);
            if (error) {
                std::fprintf(stderr, "The settings file %s could not be copied: %s\n", settings,
                             error.message().c_str());
                wxEntryCleanup();
                g_Finished = true;
                watchdog.join();
                return 1;
            }
        } else {
            tray = StartTrayHost();
            notifications = StartNotificationMock();
        }
        g_Fixture.TrayHostRunning = tray && wxTaskBarIcon::IsAvailable();
        g_Fixture.NotificationMockRunning = notifications != nullptr;
    }

    int result = 1;
    if (!wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "The program's start-up failed.\n");
    } else if (firstStart) {
        // The tests may quit the program as a user does; what is left closes here.
        result = RUN_ALL_TESTS();
        if (wxWindow* frame = dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame()))
            frame->Destroy();
        PumpFor(std::chrono::milliseconds(300));
        wxTheApp->OnExit();
    } else {
        result = RUN_ALL_TESTS();
        {
            std::lock_guard<std::mutex> guard(g_CurrentTestLock);
            g_CurrentTest = "the program's shut-down";
            g_TestStarted = NowSeconds();
        }
        // A cloud sign-in still waiting for its redirect when the window closes: the close
        // ends its listener.
        TestBrowser browser;
        ScopedInstance<SignInPage> useBrowser{browser};
        const int port = FreeLoopbackPort();
        ScopedEnvironment clientId("HARBELL_DROPBOX_CLIENT_ID", "harbell-test-client");
        ScopedEnvironment clientSecret("HARBELL_DROPBOX_CLIENT_SECRET", "harbell-test-secret");
        ScopedEnvironment redirect("HARBELL_DROPBOX_REDIRECT_PORT", std::to_string(port));
        ServicesManager::Get().StartDropboxSession(CloudAccount(), wxString());
        const bool listening = AcceptsConnections(port);
        if (wxWindow* frame = dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame()))
            frame->Destroy();
        PumpFor(std::chrono::milliseconds(300));
        if (!listening || AcceptsConnections(port)) {
            std::fprintf(stderr, listening ? "A cloud sign-in listener was left open after the main window closed.\n"
                                           : "The cloud sign-in listener of the shut-down check did not open.\n");
            result = 1;
        }
        wxTheApp->OnExit();
        // The window's layout reached the disk, in a configuration folder the program made.
        if (!fs::exists(root / "home/config/Harbell3.conf")) {
            std::fprintf(stderr, "The window layout was not saved at exit.\n");
            result = 1;
        }
    }
    wxEntryCleanup();
    g_Finished = true;
    watchdog.join();
    return result;
}
