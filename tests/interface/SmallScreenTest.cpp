#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/listbook.h>
#include <wx/scrolwin.h>

#include "core/backup/UpdateInfo.h"
#include "core/jobs/JobManager.h"
#include "interface/accounts/EmailAccountSettingsDialog.h"
#include "interface/accounts/EmailSettingsDialog.h"
#include "interface/accounts/FTPServerInfoDialog.h"
#include "interface/accounts/RemoteAccountDialogs.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/editors/AddJobWizardDialog.h"
#include "interface/editors/BackupActionDialog.h"
#include "interface/editors/ColumnSettingsDialog.h"
#include "interface/editors/DateRangeSelectorDialog.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/JobPropertiesDialog.h"
#include "interface/editors/ManageSourcesDialog.h"
#include "interface/editors/PowerActionDialog.h"
#include "interface/editors/SchedulesDialog.h"
#include "interface/editors/SettingsDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/ProgressDialog.h"
#include "interface/progress/TestDialog.h"
#include "interface/progress/UploadDialog.h"
#include "interface/windows/AboutDialog.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/ConnectedStorageDevicesCopyFromDialog.h"
#include "interface/windows/ConnectedStorageDevicesDialog.h"
#include "interface/windows/FirstTimeUseDialog.h"
#include "interface/windows/ImportBackupsDialog.h"
#include "interface/windows/ImportExportDialog.h"
#include "interface/windows/KeyboardShortcutsDialog.h"
#include "interface/windows/LogListDialog.h"
#include "interface/windows/NewsletterSignupDialog.h"
#include "interface/windows/NotificationsDialog.h"
#include "interface/windows/UpdatesDialog.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace std::chrono_literals;

namespace {

// Set in the program that opens the windows on a laptop's screen of its own: the height
// of the panel along the screen's top.
constexpr const char* kTopPanel = "HARBELL_TEST_TOP_PANEL";
constexpr int kPanelHeight = 28;

// The least room a window manager's title bar takes above a window. This display has no
// window manager, so a window's rectangle is its bare client area until one is counted.
constexpr int kTitleBarHeight = 30;

// Where `window`, with its title bar, lies beyond the work area, or empty when it lies
// wholly on it.
std::string OutsideWorkArea(wxTopLevelWindow* window, const wxRect& area)
{
    wxRect rect = window->GetRect();
    int frame = rect.height - window->GetClientSize().y;
    if (auto* top = dynamic_cast<wxFrame*>(window); top && top->GetStatusBar())
        frame -= top->GetStatusBar()->GetSize().y;  // inside the window, not the window manager's
    const int titleBar = std::max(0, kTitleBarHeight - frame);
    rect.y -= titleBar;
    rect.height += titleBar;
    std::ostringstream fault;
    if (rect.width > area.width)
        fault << rect.width << " px wide, the work area " << area.width << "; ";
    if (rect.height > area.height)
        fault << rect.height << " px tall, the work area " << area.height << "; ";
    if (fault.str().empty() && !area.Contains(rect))
        fault << "at " << rect.x << "," << rect.y << " size " << rect.width << "x" << rect.height
              << " reaches past the work area " << area.x << "," << area.y << " " << area.width << "x"
              << area.height << "; ";
    return fault.str();
}

// A window of the program and the views it shows in turn (pages, tabs): none empty means
// the window as it opens.
struct Window {
    const char* name;
    std::function<wxTopLevelWindow*(HarbellFrame*, const Job&)> make;
    std::function<int(wxTopLevelWindow*)> views = [](wxTopLevelWindow*) { return 1; };
    std::function<void(wxTopLevelWindow*, int)> show = [](wxTopLevelWindow*, int) {};
    bool whole = true;  // each view shows all its groups without scrolling
};

// The scrolled areas `window` shows that hide part of their content behind a scroll bar.
std::string ScrolledAway(wxWindow* window)
{
    std::string away;
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShownOnScreen())
            continue;
        if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(child); scrolled && scrolled->GetSizer()) {
            const wxSize view = scrolled->GetClientSize(), content = scrolled->GetVirtualSize();
            if (content.y > view.y || content.x > view.x)
                away += scrolled->GetName().utf8_string() + " shows " + std::to_string(view.x) + "x" +
                        std::to_string(view.y) + " of " + std::to_string(content.x) + "x" +
                        std::to_string(content.y) + "; ";
        }
        away += ScrolledAway(child);
    }
    return away;
}

// The first page list below `window`, depth first.
wxBookCtrlBase* FirstBook(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(child))
            return book;
        if (wxBookCtrlBase* below = FirstBook(child))
            return below;
    }
    return nullptr;
}

int BookPages(wxTopLevelWindow* window)
{
    wxBookCtrlBase* book = FirstBook(window);
    return book ? static_cast<int>(book->GetPageCount()) : 1;
}

void ShowBookPage(wxTopLevelWindow* window, int page)
{
    if (wxBookCtrlBase* book = FirstBook(window); book && page < static_cast<int>(book->GetPageCount()))
        book->ChangeSelection(static_cast<size_t>(page));
}

void CheckEveryWindowOnTheWorkArea()
{
    HarbellFrame* frame = gui::Frame();
    const auto& fixture = gui::GetFixture();
    Job job = gui::MakeManualJob("Laptop Job", fixture.Source, fixture.Destination);
    job.StorageDevices = {{true, "BACKUP DISK", "/media/ann/BACKUP DISK/", "2882343476"}};
    const wxRect area = wxDisplay(frame).GetClientArea();
    ASSERT_EQ(area, wxRect(0, kPanelHeight, 1366, 768 - kPanelHeight)) << "the panel leaves the rest of the screen";

    // The main window as it opened on this screen: within the work area with room round it,
    // and wider than the least it asks for, so its lists can show their columns.
    EXPECT_EQ(OutsideWorkArea(frame, area), "");
    EXPECT_LT(frame->GetSize().y, area.height) << "not as tall as the whole work area";
    EXPECT_GT(frame->GetSize().x, frame->FromDIP(1068)) << "uses the laptop's width";

    static Job smart;
    smart = job;
    static EmailAccount account;
    const Window windows[] = {
        {"job editor",
         [](HarbellFrame* f, const Job& j) {
             auto* editor = new JobDialog(f);
             editor->OpenJob(f, j, false);
             return editor;
         },
         [](wxTopLevelWindow*) { return 5; },
         [](wxTopLevelWindow* w, int page) { static_cast<JobDialog*>(w)->SelectPage(static_cast<EditorPage>(page)); }},
        {"schedule editor",
         [](HarbellFrame* f, const Job&) {
             auto* schedules = new SchedulesDialog(f);
             schedules->NewSchedule(f, {}, {});
             return schedules;
         },
         [](wxTopLevelWindow*) { return 3; },
         [](wxTopLevelWindow* w, int page) {
             static_cast<SchedulesDialog*>(w)->SelectPage(static_cast<SchedulePage>(page));
         }},
        {"options", [](HarbellFrame* f, const Job&) { return new SettingsDialog(f); }, BookPages, ShowBookPage},
        {"first run", [](HarbellFrame*, const Job&) { return new FirstTimeUseDialog(nullptr); }, BookPages,
         ShowBookPage},
        // The credits scroll in a box of their own.
        {"about", [](HarbellFrame* f, const Job&) { return new AboutDialog(f); }, BookPages, ShowBookPage, false},
        {"new job wizard", [](HarbellFrame* f, const Job&) { return new AddJobWizardDialog(f); }},
        {"column chooser", [](HarbellFrame*, const Job&) { return new ColumnSettingsDialog; }},
        {"keyboard shortcuts", [](HarbellFrame* f, const Job&) { return new KeyboardShortcutsDialog(f); }},
        {"updates",
         [](HarbellFrame*, const Job&) {
             UpdateInfo offer;
             offer.m_Major = 3;
             offer.m_Minor = 5;
             offer.m_Build = 38500;
             offer.m_Notes = {"New:", "Backups of the whole home folder in one step", "", "Bug Fixes:",
                              "Restores of long paths", "The tray icon after a restart"};
             offer.m_PayloadSize = 5 << 20;
             return new UpdatesDialog(offer);
         }},
        {"newsletter", [](HarbellFrame* f, const Job&) { return new NewsletterSignupDialog(f); }},
        {"job properties", [](HarbellFrame* f, const Job& j) { return new JobPropertiesDialog(f, j); }},
        {"jobs export chooser",
         [](HarbellFrame*, const Job&) {
             return new ImportExportDialog({"Documents", "Family Photos", "Music"}, false);
         }},
        {"remote accounts", [](HarbellFrame* f, const Job&) { return new ManageCloudStorageAccountsDialog(f); }},
        {"remote service choice", [](HarbellFrame* f, const Job&) { return new SelectServiceLinkDialog(f); }},
        {"remote account choice",
         [](HarbellFrame* f, const Job&) { return new SelectCloudStorageAccountsDialog(f, StorageService::Dropbox); }},
        {"app id", [](HarbellFrame* f, const Job&) { return new CloudAppDialog(f, CloudProvider::Dropbox); }},
        {"sign-in window", [](HarbellFrame* f, const Job&) { return new ConnectedServiceConnectorDialog(f); }},
        {"mail settings", [](HarbellFrame* f, const Job&) { return new EmailSettingsDialog(f); }},
        {"mail account", [](HarbellFrame* f, const Job&) { return new EmailAccountSettingsDialog(f, &account); }},
        {"FTP server", [](HarbellFrame* f, const Job&) { return new FTPServerInfoDialog(f); }},
        {"upload progress",
         [](HarbellFrame* f, const Job&) { return new BackupUploadProgressDialog(f, "Dropbox: Backup Upload"); }},
        {"backup progress",
         [](HarbellFrame* f, const Job& j) { return new ProgressDialog(f, "Backup", j.Title, RunKind::Backup); }},
        {"test window",
         [](HarbellFrame* f, const Job& j) {
             return new TestDialog(f, "Test", j.Title, "/media/ann/Harbell/Laptop Job/_fLaptop Job.zip");
         }},
        {"power countdown",
         [](HarbellFrame* f, const Job&) { return new PowerActionDialog(f, PumpWindow::PowerAction::Shutdown); }},
        {"text entry",
         [](HarbellFrame* f, const Job&) {
             return new HarbTextEntryDialog(f, "Enter a new title: ", "Edit title", "Family Photos");
         }},
        {"destination chooser", [](HarbellFrame*, const Job&) { return new SelectUserBackupDestinationDialog(); }},
        {"snapshot chooser",
         [](HarbellFrame*, const Job&) {
             SnapshotMap versions;
             versions[wxDateTime(24, wxDateTime::Dec, 2026, 18, 30)] = {
                 "/media/ann/Harbell/Laptop Job/_fLaptop Job_24-12-2026-18-30-08.zip", "Full", "No Notes Saved"};
             return new BackupSelectorDialog("Restore Snapshot of: \"IMG_101.jpg\"", versions);
         }},
        {"smart backup chooser", [](HarbellFrame*, const Job&) { return new CreateSmartBackupDialog(smart); }},
        {"notes editor",
         [](HarbellFrame*, const Job&) {
             BackupNote note;
             note.Note = "Before moving the photos to the new disk.";
             note.LastSaved = wxDateTime::Now();
             return new BackupNotesDialog("Family Photos", note);
         }},
        {"job history", [](HarbellFrame* f, const Job& j) { return new LogListDialog(f, j, nullptr); }},
        {"import backups",
         [](HarbellFrame* f, const Job& j) {
             return new ImportBackupsDialog(f, {}, j.GetBackupFolder(), j);
         }},
        {"notifications", [](HarbellFrame* f, const Job&) { return new NotificationsDialog(f); }},
        {"date range", [](HarbellFrame* f, const Job&) {
             return new DateRangeSelectorDialog(f, wxDateTime(), wxDateTime());
         }},
        {"sources editor", [](HarbellFrame* f, const Job&) { return new ManageSourcesDialog(f, &smart); }},
        {"action editor",
         [](HarbellFrame* f, const Job&) {
             return new BackupActionDialog(f, "Add pre backup action:", &smart, 0, BackupAction());
         }},
        {"device list", [](HarbellFrame* f, const Job&) { return new ConnectedStorageDevicesDialog(f, &smart); }},
        {"device copy", [](HarbellFrame* f, const Job&) { return new ConnectedStorageDevicesCopyFromDialog(f); }},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        wxTopLevelWindow* window = w.make(frame, job);
        window->Show();
        gui::Settle();
        const int views = w.views(window);
        for (int view = 0; view < views; ++view) {
            SCOPED_TRACE("view " + std::to_string(view));
            w.show(window, view);
            gui::Settle();
            EXPECT_EQ(OutsideWorkArea(window, area), "");
            if (w.whole) {
                EXPECT_EQ(ScrolledAway(window), "") << "room on the screen left: " << area.GetBottom() - window->GetRect().GetBottom();
            }
        }
        window->Hide();
        window->Destroy();
        gui::Settle();
    }

    // The shortcuts scroll here: their view ends below a whole row, none shows cut, and that
    // row is no group's heading left without its rows.
    auto* shortcuts = new KeyboardShortcutsDialog(frame);
    shortcuts->Show();
    gui::Settle();
    auto* list = gui::FindNamed<wxDataViewListCtrl>(shortcuts, "ShortcutList");
    ASSERT_NE(list, nullptr);
    const wxRect first = list->GetItemRect(list->RowToItem(0));
    const int pitch = shortcuts->RowPitch();
    ASSERT_GT(pitch, 0);
    EXPECT_EQ((list->GetClientSize().y - first.y) % pitch, 0)
        << "rows " << first.y << " + n x " << pitch << " in " << list->GetClientSize().y;
    const int shown = shortcuts->WholeRowsShown();
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, list->GetItemCount()) << "the list scrolls at this size";
    EXPECT_FALSE(list->GetTextValue(shown - 1, 1).empty()) << "the view ends on " << list->GetTextValue(shown - 1, 0);
    shortcuts->Destroy();
    gui::Settle();
}

// The second test program ends with the toolkit's libraries still holding allocations that
// a sanitized build's leak checker would report.
std::string NoLeakCheck()
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return std::string(sanitizer ? sanitizer : "") + (sanitizer ? ":" : "") + "detect_leaks=0";
}

// Every window of the program, each of its pages shown, on a laptop's 1366 x 768 screen
// under a panel: none is wider or taller than the work area the panel leaves, or reaches
// past it, and none hides part of a page behind a scroll bar. This test program again, on a
// display of that size.
TEST(SmallScreenTest, EveryWindowFitsALaptopsWorkArea)
{
    if (std::getenv(kTopPanel)) {
        CheckEveryWindowOnTheWorkArea();
        return;
    }
    if (!HaveTool("xvfb-run") || !HaveTool("dbus-run-session"))
        GTEST_SKIP() << "xvfb-run or dbus-run-session is not installed";
    TempDir dir;
    const fs::path output = dir / "output.txt";
    gui::ChildProcess program({"xvfb-run", "-a", "-s", "-screen 0 1366x768x24", "dbus-run-session", "--",
                               fs::read_symlink("/proc/self/exe").string(),
                               "--gtest_filter=SmallScreenTest.EveryWindowFitsALaptopsWorkArea"},
                              {{kTopPanel, std::to_string(kPanelHeight)}, {"ASAN_OPTIONS", NoLeakCheck()}}, output);
    int code = -1;
    gui::PumpUntil([&] { return (code = program.Wait(0ms)) != -1; }, 300s);
    EXPECT_EQ(code, 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("[  PASSED  ] 1 test"), std::string::npos) << ReadFile(output);
}

}  // namespace
