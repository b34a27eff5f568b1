// A new user's first steps with nothing set up: the first start asks before anything is
// sent and then offers the wizard; the update check and the newsletter of a copy built
// without their servers say so plainly.

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "core/common/Constants.h"
#include "interface/app/TaskBarIcon.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/NewsletterSignupDialog.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

namespace {

const std::string kHarbell = ProjectBinaryDir() + "/Harbell";

// The visible windows of a program whose title matches `title` (an xdotool pattern).
std::vector<std::string> WindowsOf(gui::ChildProcess& program, const std::string& title)
{
    std::istringstream ids(RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                    std::to_string(program.Pid()), "--name", title})
                               .output);
    std::vector<std::string> windows;
    for (std::string id; ids >> id;)
        windows.push_back(id);
    return windows;
}

int WidthOf(const std::string& window)
{
    const std::string text = RunTool({"xdotool", "getwindowgeometry", window}).output;
    int width = 0, height = 0;
    if (const size_t at = text.find("Geometry: "); at != std::string::npos)
        std::sscanf(text.c_str() + at, "Geometry: %dx%d", &width, &height);
    return width;
}

// The first visible window of that title wider than a tray icon, waited for; empty when none
// comes within a minute.
std::string WaitForWindow(gui::ChildProcess& program, const std::string& title)
{
    std::string found;
    gui::PumpUntil(
        [&] {
            for (const std::string& window : WindowsOf(program, title))
                if (WidthOf(window) > 60)
                    found = window;
            return !found.empty() || !program.Running();
        },
        60s);
    return found;
}

// Records the message of every message box opened while it lives and answers it with OK.
class MessageRecorder : public wxModalDialogHook {
public:
    MessageRecorder() { Register(); }
    ~MessageRecorder() override { Unregister(); }
    std::vector<wxString> Messages;
    int OtherWindows = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* message = dynamic_cast<wxMessageDialog*>(dialog)) {
            Messages.push_back(message->GetMessage());
            return wxID_OK;
        }
        ++OtherWindows;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

// The build leaves the first-launch marker beside the program, as an installer does. The
// first start on an empty home then shows the first-run window before the main window,
// sends no usage report while it asks (its box starts cleared), and once the window is
// closed without ticking the box, offers the wizard with statistics still off.
TEST(FreshInstallTest, TheFirstStartAsksBeforeAnythingIsSentThenOffersTheWizard)
{
    if (!HaveTool("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    const fs::path built = fs::path(ProjectBinaryDir()) / "launch.hbl";
    ASSERT_TRUE(fs::exists(built)) << "the build puts the first-launch marker beside the program";

    TempDir dir;
    // The program folder as installed: the build's files, with a marker of its own, which
    // the first start deletes.
    const fs::path program = dir / "program";
    fs::create_directories(program);
    for (const auto& entry : fs::directory_iterator(ProjectBinaryDir()))
        if (entry.path().filename() != "launch.hbl")
            fs::create_symlink(entry.path(), program / entry.path().filename());
    fs::copy_file(built, program / "launch.hbl");
    const fs::path home = dir / "home";
    fs::create_directories(home / "tmp");
    const fs::path stats = dir / "stats.log";
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::map<std::string, std::string> env = gui::HomeEnvironment(home);
    env.insert({{"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + (sanitizer ? ":" : "") + "detect_leaks=0"},
                {"HARBELL_PROGRAM_DIR", program.string() + "/"},
                {"HARBELL_NAUTILUS_EXTENSION_DIR", (dir / "extensions").string()},
                {"HARBELL_STATS_LIBRARY", FakeStatsLibrary()},
                {"FAKE_STATS_LOG_FILE", stats.string()}});
    gui::ChildProcess harbell({kHarbell}, env, dir / "log.txt");

    const std::string welcome = WaitForWindow(harbell, "^Welcome to Harbell$");
    ASSERT_FALSE(welcome.empty()) << "no first-run window\n" << ReadFile(dir / "log.txt");
    gui::PumpFor(1s);  // anything sent at once would have reached the log by now
    EXPECT_TRUE(WindowsOf(harbell, "^Harbell$").size() <= 1) << "the main window comes after the first-run window";
    for (const std::string& window : WindowsOf(harbell, "^Harbell$"))
        EXPECT_LE(WidthOf(window), 60) << "only the tray icon may be there";
    EXPECT_FALSE(fs::exists(stats)) << "nothing is sent while the user is asked:\n" << ReadFile(stats);
    EXPECT_TRUE(WindowsOf(harbell, "Error").empty()) << "the window's pictures load before the main window";

    // Closed through its close box: the box was never ticked.
    gui::AskToClose(std::stoul(welcome));
    const std::string offer = WaitForWindow(harbell, "^Tip: Create Job Wizard$");
    ASSERT_FALSE(offer.empty()) << "no wizard offer\n" << ReadFile(dir / "log.txt");
    EXPECT_FALSE(WaitForWindow(harbell, "^Harbell$").empty()) << "the main window is up behind the offer";
    EXPECT_FALSE(fs::exists(program / "launch.hbl")) << "the marker is used once";
    EXPECT_FALSE(fs::exists(stats)) << "statistics stay off:\n" << ReadFile(stats);
    harbell.Stop();
}

// The tray's "Check for updates" and the ribbon's newsletter button of a copy built without
// an update server or a newsletter address say so, and open nothing else.
TEST(FreshInstallTest, UpdateCheckAndNewsletterWithoutTheirServersSaySo)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(std::getenv("HARBELL_UPDATE_BASE"), nullptr);
    ASSERT_EQ(std::getenv("HARBELL_NEWSLETTER_ADDRESS"), nullptr);
    {
        MessageRecorder recorder;
        wxCommandEvent check(wxEVT_MENU, TaskBarIcon::ID_CHECK_UPDATES);
        frame->GetTaskBarIcon()->ProcessEvent(check);
        ASSERT_EQ(recorder.Messages.size(), 1u);
        EXPECT_EQ(recorder.Messages[0], "No update server is set for this copy of Harbell.");
    }
    {
        MessageRecorder recorder;
        gui::ClickRibbonButton(frame->GetRibbonBar(), 3, ID_RIBBON_NEWSLETTER);
        gui::Settle();
        ASSERT_EQ(recorder.Messages.size(), 1u);
        EXPECT_EQ(recorder.Messages[0], "No newsletter address is set for this copy of Harbell.");
        EXPECT_EQ(recorder.OtherWindows, 0) << "no sign-up form that could only fail";
    }
}
