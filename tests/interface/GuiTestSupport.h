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

// Jobs as the job editor would save them: a daily full backup from `due` on, or manual.
Job MakeScheduledJob(const std::string& title, const fs::path& source, const fs::path& destination,
                     const wxDateTime& due);
Job MakeManualJob(const std::string& title, const fs::path& source, const fs::path& destination);

HarbellFrame* Frame();  // the main window; fails the test when there is none

// Adding a job restarts the job timers, so a test that adds one first waits until the
// start-up's scheduled backup has run (or its due time would pass unseen). False when it
// did not run within two minutes.
bool WaitForStartupBackup();

// Runs the event loop until `done` returns true or `timeout` passes; false on timeout.
// A modal window left open for more than a few seconds is closed and the test failed,
// so no test can hang in a modal loop.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void PumpFor(std::chrono::milliseconds duration);  // lets queued events, paints and input arrive

// Moves the pointer to the window's centre (or `offset` from its top-left) and clicks.
void ClickAt(wxWindow* window, int x, int y);

// The button bar of ribbon page `pageIndex` that holds button `id`, with the page made
// active; null when there is none. ClickRibbonButton then clicks the button for real.
wxRibbonButtonBar* ShowRibbonButton(wxRibbonBar* ribbon, int pageIndex, int id);
void ClickRibbonButton(wxRibbonBar* ribbon, int pageIndex, int id);

// Sends the X window `window` the close request a window manager's close button sends.
void AskToClose(unsigned long window);

// What the screen shows in a rectangle of screen coordinates, row by row, each pixel as
// 0xRRGGBB (a 24-bit display); empty when the display cannot be read.
std::vector<unsigned long> ScreenPixels(int x, int y, int width, int height);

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
