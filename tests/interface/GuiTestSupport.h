#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

class HarbellFrame;
class Job;
class wxDateTime;
class wxString;
class wxRibbonBar;
class wxRibbonButtonBar;
class wxWindow;

// The program under test runs in this process: the test main makes a HarbellApp, runs
// its real start-up on a temp data folder (see GuiTestMain.cpp) and then the tests.
namespace gui {

// What the start-up was given.
struct Fixture {
    fs::path Root;         // HOME; the data folder is below it
    fs::path Source;       // the scheduled job's source folder
    fs::path Destination;  // its backup destination
    std::string ScheduledJob = "Scheduled Photos";
    std::string ManualJob = "Manual Documents";
    bool TrayHostRunning = false;
    bool NotificationMockRunning = false;
};
const Fixture& GetFixture();

// A test program started on a fresh home of its own (HARBELL_GUI_TEST_FIRST_START names the
// folder that holds it): the start-up finds no jobs and runs as on a first start, with
// the steps set here watching it; the folder outlives the program, so a second program
// started on it is a restart.
bool IsFirstStart();
std::function<void()>& StartUpSteps();  // run just before the start-up, in a first start only

// How long a second process of the program is given to start before its scheduled run
// falls due: a run-once schedule counts only when the job's timer was armed before its
// time, and the sanitized program starts several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::seconds kChildStartMargin{60};
#else
inline constexpr std::chrono::seconds kChildStartMargin{20};
#endif

// Jobs as the job editor would save them: a daily full backup from `due` on, or manual.
Job MakeScheduledJob(const std::string& title, const fs::path& source, const fs::path& destination,
                     const wxDateTime& due);
Job MakeManualJob(const std::string& title, const fs::path& source, const fs::path& destination);

HarbellFrame* Frame();  // the main window; fails the test when there is none

// Runs the event loop until `done` holds, with the listed job's timer made due at once, so
// that its next activity starts as its schedule would start it, without waiting for the
// wall clock. Waits first until the timer is armed (the start-up, or the pump after a job
// was added, arms it); `armedFor` receives the instant it was armed for. A timer restart
// before it fired arms it for the schedule's time again: it is brought forward once more.
// False when `done` did not hold within `timeout` (each of the two waits).
bool RunTimerNow(const wxString& title, const std::function<bool()>& done, std::chrono::milliseconds timeout,
                 wxDateTime* armedFor = nullptr);

// The scheduled job's backup, run once through its timer (RunTimerNow): the first call
// waits until the run is in the job's catalogue; later calls find it there. False when it
// did not run within two minutes.
bool WaitForStartupBackup();

// Runs the event loop until `done` returns true or `timeout` passes; false on timeout.
// A modal window left open for more than a few seconds is closed and the test failed,
// so no test can hang in a modal loop.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Runs the event loop for that long: to show that something does NOT happen, or as the
// pause between looks at something outside this process.
void PumpFor(std::chrono::milliseconds duration);
// Lets input already sent, and what it set off, arrive: the display server has handled
// every request sent so far, the events it sent back are handled, and so is what they
// posted in this program. Waits for nothing a timer or another thread starts later: wait
// for that with PumpUntil.
void Settle();
// A round trip on the toolkit's display connection: the server has handled every request
// sent before, and the events they made are queued here.
void SyncDisplay();

// The German catalogue the build puts beside this program, in use while it lives.
class ScopedGermanCatalogue {
public:
    ScopedGermanCatalogue();
    ~ScopedGermanCatalogue();
    ScopedGermanCatalogue(const ScopedGermanCatalogue&) = delete;
    ScopedGermanCatalogue& operator=(const ScopedGermanCatalogue&) = delete;
    bool Loaded() const { return m_Loaded; }

private:
    bool m_Loaded = false;
};

// Moves the pointer to (x, y) in the window's client area and clicks; returns once the
// click has arrived and been handled (Settle).
void ClickAt(wxWindow* window, int x, int y);

// The button bar of ribbon page `pageIndex` that holds button `id`, with the page made
// active; null when there is none. ClickRibbonButton then clicks the button for real.
wxRibbonButtonBar* ShowRibbonButton(wxRibbonBar* ribbon, int pageIndex, int id);
void ClickRibbonButton(wxRibbonBar* ribbon, int pageIndex, int id);

// Mapped override-redirect windows directly below the root: popup menus, tooltips and
// drop-down lists the toolkit shows on this display.
int MappedPopupCount();

// Sends the X window `window` the close request a window manager's close button sends.
void AskToClose(unsigned long window);

// What the screen shows in a rectangle of screen coordinates, row by row, each pixel as
// 0xRRGGBB (a 24-bit display); empty when the display cannot be read.
std::vector<unsigned long> ScreenPixels(int x, int y, int width, int height);

// The environment of a program started on a home folder of its own: HOME and the XDG
// folders below it, no runtime folder, TMPDIR in it (the caller makes that folder).
inline std::map<std::string, std::string> HomeEnvironment(const fs::path& home)
{
    return {{"HOME", home.string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_CACHE_HOME", (home / "cache").string()},
            {"XDG_RUNTIME_DIR", "\x01unset"},
            {"TMPDIR", (home / "tmp").string()}};
}

// A child process with extra environment, killed (SIGTERM, then SIGKILL) on destruction.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                 const fs::path& output = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Running();
    pid_t Pid() const { return m_pid; }
    // Waits for the exit (up to `timeout`); the exit code, or -1 when still running.
    int Wait(std::chrono::milliseconds timeout);
    void Stop();

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

}  // namespace gui
