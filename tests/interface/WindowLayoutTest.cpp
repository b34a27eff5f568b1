#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/dataview.h>
#include <wx/dirdlg.h>
#include <wx/filepicker.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/display.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include "core/app/AppStartup.h"
#include "core/backup/UpdateInfo.h"
#include "core/foundation/Logger.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/accounts/EmailSettingsDialog.h"
#include "interface/accounts/FTPServerInfoDialog.h"
#include "interface/accounts/RemoteAccountDialogs.h"
#include "interface/art/SchemeColours.h"
#include "interface/common/DialogParts.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/editors/BackupActionDialog.h"
#include "interface/editors/ColumnSettingsDialog.h"
#include "interface/editors/DateRangeSelectorDialog.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/ManageSourcesDialog.h"
#include "interface/editors/SchedulesDialog.h"
#include "interface/editors/SettingsDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/ProgressDialog.h"
#include "interface/progress/TestDialog.h"
#include "interface/progress/UploadDialog.h"
#include "interface/windows/AboutDialog.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/ConnectedStorageDevicesCopyFromDialog.h"
#include "interface/windows/FirstTimeUseDialog.h"
#include "interface/windows/ConnectedStorageDevicesDialog.h"
#include "interface/windows/ImportBackupsDialog.h"
#include "interface/windows/ImportExportDialog.h"
#include "interface/windows/KeyboardShortcutsDialog.h"
#include "interface/windows/LogListDialog.h"
#include "interface/windows/NewsletterSignupDialog.h"
#include "interface/windows/NotificationsDialog.h"
#include "interface/windows/UpdatesDialog.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"

#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

namespace {

const std::string kHarbell = ProjectBinaryDir() + "/Harbell";

// The first window of type `Control` below `window`, depth first.
template <class Control>
Control* FirstBelow(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* found = dynamic_cast<Control*>(child))
            return found;
        if (Control* inner = FirstBelow<Control>(child))
            return inner;
    }
    return nullptr;
}

// Puts the named settings back as they were when the test began (a missing key reads as
// the default the program uses).
class KeepSettings {
public:
    KeepSettings(std::initializer_list<std::pair<const char*, long>> longs,
                 std::initializer_list<std::pair<const char*, bool>> bools)
    {
        for (const auto& [key, fallback] : longs)
            m_Longs.emplace_back(key, ConfigManager::Get().GetLongSetting(key, fallback));
        for (const auto& [key, fallback] : bools)
            m_Bools.emplace_back(key, ConfigManager::Get().GetBoolSetting(key, fallback));
    }
    ~KeepSettings()
    {
        for (const auto& [key, value] : m_Longs)
            ConfigManager::Get().SetLongSetting(key, value);
        for (const auto& [key, value] : m_Bools)
            ConfigManager::Get().SetSetting(key, value);
        gui::Frame()->ApplyColumnWidths();
        gui::Frame()->ReapplyInterfaceSettings();
    }

private:
    std::vector<std::pair<const char*, long>> m_Longs;
    std::vector<std::pair<const char*, bool>> m_Bools;
};

// Saving the layout: the window's place clamped as stored, narrow columns stored at 50,
// a hidden job-list column's flag, each shown view's sash.
TEST(WindowLayoutTest, SavesGeometryColumnsAndSashes)
{
    HarbellFrame* frame = gui::Frame();
    KeepSettings keep({{SettingKey::DescriptionColumnWidth, 100},
                       {SettingKey::NextActivityTypeColumnWidth, 100},
                       {SettingKey::JobsSplitterPos, 306}},
                      {{SettingKey::NextActivityColumnVisible, false}});  // hidden by default
    ConfigManager& config = ConfigManager::Get();
    wxListbook* book = frame->GetMainListbook();
    frame->ShowJobManagerPage();
    book->SetSelection(1);  // Jobs
    const wxPoint before = frame->GetPosition();

    struct Place { const char* name; int x; long stored; };
    const Place places[] = {{"on screen", 30, 30}, {"slightly off the left edge", -5, -5}, {"far off", -9, 0},
                            {"beyond the right edge", 5000, 0}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        frame->Move(place.x, 20);
        ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetPosition().x == place.x; }, 5s))
            << "at " << frame->GetPosition().x;
        frame->SaveLayout();
        EXPECT_EQ(config.GetLongSetting(SettingKey::WindowPosX, 99), place.stored);
        EXPECT_EQ(config.GetLongSetting(SettingKey::WindowSizeX, 0), frame->GetSize().x);
        EXPECT_EQ(config.GetLongSetting(SettingKey::WindowSizeY, 0), frame->GetSize().y);
        EXPECT_FALSE(config.GetBoolSetting(SettingKey::IsMax, true));
    }
    frame->Move(before);

    wxDataViewListCtrl* jobs = frame->GetJobList();
    jobs->GetColumn(1)->SetWidth(20);
    jobs->GetColumn(3)->SetWidth(180);
    jobs->GetColumn(2)->SetHidden(true);
    gui::Settle();
    wxSplitterWindow* splitter = FirstBelow<wxSplitterWindow>(book->GetCurrentPage());
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(splitter->IsSplit());
    splitter->SetSashPosition(250);
    gui::Settle();
    frame->SaveLayout();
    // The toolkit keeps a column at least as wide as its header: the width it reports is stored.
    EXPECT_EQ(config.GetLongSetting(SettingKey::DescriptionColumnWidth, 0), std::max(jobs->GetColumn(1)->GetWidth(), 50));
    EXPECT_EQ(config.GetLongSetting(SettingKey::NextActivityTypeColumnWidth, 0), jobs->GetColumn(3)->GetWidth());
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::NextActivityColumnVisible, true));
    EXPECT_GE(config.GetLongSetting(SettingKey::NextActivityColumnWidth, 0), 50);
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::TitleColumnVisible, false));
    EXPECT_EQ(config.GetLongSetting(SettingKey::JobsSplitterPos, 0), 250);
    jobs->GetColumn(2)->SetHidden(false);
}

// Applying the interface settings: stay on top, row lines of the three lists (their
// selection modes kept), and every view's left pane from its flag, so a view not shown
// keeps the flag it was given.
TEST(WindowLayoutTest, ReappliesStyleAndLeftPanes)
{
    HarbellFrame* frame = gui::Frame();
    KeepSettings keep({}, {{SettingKey::AlwaysOnTop, false},
                           {SettingKey::MarkOddEvenRows, true},
                           {SettingKey::ShowLeftPaneTests, true},
                           {SettingKey::ShowLeftPaneJobs, true}});
    ConfigManager& config = ConfigManager::Get();
    frame->ShowJobManagerPage();
    wxListbook* book = frame->GetMainListbook();
    book->SetSelection(1);  // Jobs

    struct Case { bool onTop; bool rowLines; bool testsPane; };
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.onTop);
        config.SetSetting(SettingKey::AlwaysOnTop, c.onTop);
        config.SetSetting(SettingKey::MarkOddEvenRows, c.rowLines);
        config.SetSetting(SettingKey::ShowLeftPaneTests, c.testsPane);
        frame->ReapplyInterfaceSettings();
        EXPECT_EQ(frame->HasFlag(wxSTAY_ON_TOP), c.onTop);
        EXPECT_TRUE(frame->HasFlag(wxCAPTION) && frame->HasFlag(wxRESIZE_BORDER));
        for (wxDataViewListCtrl* list : {frame->GetJobList(), frame->GetBackupList()})
            EXPECT_EQ(list->HasFlag(wxDV_ROW_LINES), c.rowLines);
        EXPECT_TRUE(frame->GetJobList()->HasFlag(wxDV_MULTIPLE)) << "the job list keeps multiple selection";
        frame->SaveLayout();
        EXPECT_EQ(config.GetBoolSetting(SettingKey::ShowLeftPaneTests, !c.testsPane), c.testsPane)
            << "the Tests view was not shown";
    }
}

// ---- Room for every control -----------------------------------------------------------

// The smallest size the toolkit draws a control in; looked up in the toolkit the program
// already runs on (the tests build without GTK's headers). A control given less is drawn
// squeezed, and GTK complains on the terminal.
wxSize ToolkitMinimum(wxWindow* control)
{
    struct Requisition {
        int width, height;
    };
    using PreferredSize = void (*)(void* widget, Requisition* minimum, Requisition* natural);
    static const auto preferred =
        reinterpret_cast<PreferredSize>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_size"));
    Requisition minimum{0, 0};
    if (preferred && control->GetHandle())
        preferred(control->GetHandle(), &minimum, nullptr);
    return wxSize(minimum.width, minimum.height);
}

// Check and radio buttons and spin fields shown in `window` that have less room than the
// toolkit needs to draw them, by label.
std::vector<std::string> Squeezed(wxWindow* window)
{
    std::vector<std::string> squeezed;
    for (wxWindow* child : window->GetChildren()) {
        for (const std::string& inner : Squeezed(child))
            squeezed.push_back(inner);
        const bool measured = dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child) ||
                              dynamic_cast<wxSpinCtrl*>(child);
        if (!measured || !child->IsShownOnScreen())
            continue;
        const wxSize need = ToolkitMinimum(child);
        const wxSize size = child->GetSize();
        if (size.x < need.x || size.y < need.y)
            squeezed.push_back("'" + child->GetLabel().utf8_string() + "' " + std::to_string(size.x) + "x" +
                               std::to_string(size.y) + " < " + std::to_string(need.x) + "x" +
                               std::to_string(need.y));
    }
    return squeezed;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// Every page of the job editor and the schedule editor gives its check boxes, radio
// buttons and spin fields the room they need in the font they show.
TEST(WindowLayoutTest, EditorsGiveEveryControlItsRoom)
{
    HarbellFrame* frame = gui::Frame();
    const auto& fixture = gui::GetFixture();
    const Job job = gui::MakeManualJob("Roomy Job", fixture.Source, fixture.Destination);

    auto* editor = new JobDialog(frame);
    editor->OpenJob(frame, job, false);
    editor->Show();
    gui::Settle();
    for (const EditorPage page : {EditorPage::Basics, EditorPage::Activities, EditorPage::Actions,
                                  EditorPage::Filters, EditorPage::Locations}) {
        SCOPED_TRACE(static_cast<int>(page));
        editor->SelectPage(page);
        gui::Settle();
        const std::vector<std::string> squeezed = Squeezed(editor);
        EXPECT_TRUE(squeezed.empty()) << Joined(squeezed);
    }
    // The activities page's second tab: the events and their boxes.
    if (auto* inner = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("ActivitiesListbook", editor))) {
        editor->SelectPage(EditorPage::Activities);
        inner->ChangeSelection(inner->GetSelection() == 0 ? 1 : 0);
        gui::Settle();
        const std::vector<std::string> squeezed = Squeezed(editor);
        EXPECT_TRUE(squeezed.empty()) << Joined(squeezed);
    }
    editor->Destroy();

    auto* schedules = new SchedulesDialog(frame);
    schedules->NewSchedule(frame, {}, {});
    schedules->Show();
    gui::Settle();
    for (const SchedulePage page : {SchedulePage::Basics, SchedulePage::What, SchedulePage::When}) {
        SCOPED_TRACE(static_cast<int>(page));
        schedules->SelectPage(page);
        gui::Settle();
        const std::vector<std::string> squeezed = Squeezed(schedules);
        EXPECT_TRUE(squeezed.empty()) << Joined(squeezed);
    }
    schedules->Destroy();
    gui::Settle();
}

// The scrolled area around a control.
wxScrolledWindow* ScrolledAround(wxWindow* control)
{
    for (wxWindow* window = control; window; window = window->GetParent())
        if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(window))
            return scrolled;
    return nullptr;
}

// Controls of a scrolled area that reach past its right edge: the area would have to be
// scrolled sideways, or cuts them off.
std::vector<std::string> PastRightEdge(wxScrolledWindow* area)
{
    std::vector<std::string> past;
    const int right = area->GetScreenRect().GetLeft() + area->GetClientSize().x;
    std::function<void(wxWindow*)> visit = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (!child->IsShownOnScreen())
                continue;
            if (child->GetScreenRect().GetRight() >= right)
                past.push_back("'" + child->GetLabel().utf8_string() + "' (" +
                               wxString(child->GetClassInfo()->GetClassName()).utf8_string() + ") ends at " + std::to_string(child->GetScreenRect().GetRight()) + " of " +
                               std::to_string(right));
            else
                visit(child);
        }
    };
    visit(area);
    if (area->GetVirtualSize().x > area->GetClientSize().x)
        past.push_back("virtual width " + std::to_string(area->GetVirtualSize().x) + " > " +
                       std::to_string(area->GetClientSize().x));
    return past;
}

// The job editor's Filters page and the schedule editor's When page fit their width: no
// sideways scrolling, nothing cut at the right. The When page shows only the chosen
// kind's rows, in one label column for all kinds, and its dates carry the year's four digits.
TEST(WindowLayoutTest, ScrolledEditorPagesFitTheirWidth)
{
    HarbellFrame* frame = gui::Frame();
    const auto& fixture = gui::GetFixture();
    auto* editor = new JobDialog(frame);
    editor->OpenJob(frame, gui::MakeManualJob("Narrow Job", fixture.Source, fixture.Destination), false);
    editor->Show();
    editor->SelectPage(EditorPage::Filters);
    gui::Settle();
    wxScrolledWindow* filters = ScrolledAround(wxWindow::FindWindowByName("textCtrlIncludedFileFilter", editor));
    ASSERT_NE(filters, nullptr);
    const std::vector<std::string> pastFilters = PastRightEdge(filters);
    EXPECT_TRUE(pastFilters.empty()) << Joined(pastFilters);
    editor->Destroy();

    auto* schedules = new SchedulesDialog(frame);
    schedules->NewSchedule(frame, {}, {});
    schedules->Show();
    schedules->SelectPage(SchedulePage::When);
    gui::Settle();
    const char* dates[] = {"OneTimeDate", "DailyDate", "WeeklyDate", "MonthlyDate"};
    auto dateShown = [&](const char* name) { return wxWindow::FindWindowByName(name, schedules)->IsShownOnScreen(); };
    for (const char* date : dates)
        EXPECT_FALSE(dateShown(date)) << date << ": no kind chosen yet";
    const char* links[] = {"OneTimeLink", "DailyLink", "WeeklyLink", "MonthlyLink"};
    std::vector<int> dateLefts;
    for (size_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(links[kind]);
        wxWindow* link = wxWindow::FindWindowByName(links[kind], schedules);
        wxCommandEvent clicked(wxEVT_BUTTON, link->GetId());
        clicked.SetEventObject(link);
        link->ProcessWindowEvent(clicked);
        gui::Settle();
        for (size_t other = 0; other < 4; ++other)
            EXPECT_EQ(dateShown(dates[other]), other == kind) << dates[other];
        wxScrolledWindow* when = ScrolledAround(wxWindow::FindWindowByName(dates[kind], schedules));
        ASSERT_NE(when, nullptr);
        const std::vector<std::string> past = PastRightEdge(when);
        EXPECT_TRUE(past.empty()) << Joined(past);
        // The window is as tall as one kind's rows: they show without scrolling.
        EXPECT_LE(when->GetVirtualSize().y, when->GetClientSize().y);
        dateLefts.push_back(wxWindow::FindWindowByName(dates[kind], schedules)->GetScreenPosition().x);
        // The fields of a kind's form start at one edge: the date, the start hour, the count.
        const std::vector<std::vector<const char*>> columns = {
            {"OneTimeHourText"}, {"DailyHourText", "DailyRepeatDaysText"}, {"WeeklyRepeatWeeksText"}, {}};
        for (const char* field : columns[kind])
            EXPECT_EQ(wxWindow::FindWindowByName(field, schedules)->GetScreenPosition().x, dateLefts.back()) << field;
    }
    // One label column for all kinds: the fields stay in place as the kind changes.
    EXPECT_EQ(std::set<int>(dateLefts.begin(), dateLefts.end()).size(), 1u)
        << dateLefts[0] << " " << dateLefts[1] << " " << dateLefts[2] << " " << dateLefts[3];
    // The picker's field: the date in the locale's short form, the year whole.
    wxWindow* picker = wxWindow::FindWindowByName("MonthlyDate", schedules);
    wxString shown;
    std::function<void(wxWindow*)> findField = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* field = dynamic_cast<wxComboCtrl*>(child))
                shown = field->GetValue();
            findField(child);
        }
    };
    findField(picker);
    EXPECT_NE(shown.Find(wxDateTime::Today().Format("%Y")), wxNOT_FOUND) << shown;
    schedules->Destroy();
    gui::Settle();
}

// How a scrolled page stands in its window: empty when it shows all its content, or it
// scrolls only past the screen (`grown`: the window had its own height) and its view ends
// on whole controls, with no further control that the screen's height would still have shown.
std::string PageScrollFault(wxTopLevelWindow* window, wxScrolledWindow* area, bool grown = true)
{
    area->Scroll(0, 0);
    const int view = area->GetClientSize().y;
    const int virtualHeight = area->GetVirtualSize().y;
    const int content = area->GetSizer()->CalcMin().y;
    const int room = grown ? wxDisplay(window).GetClientArea().GetHeight() - window->GetSize().y : -1;
    std::ostringstream fault;
    if (virtualHeight < content)
        fault << "the scrolled range " << virtualHeight << " leaves out the content's end at " << content << "; ";
    if (virtualHeight <= view)
        return fault.str();
    if (virtualHeight - view <= room)
        fault << "scrolls for " << virtualHeight - view << " px with " << room << " px of the screen left; ";
    int nextBottom = virtualHeight;
    for (wxWindow* child : area->GetChildren()) {
        if (!child->IsShown())
            continue;
        const wxRect rect = child->GetRect();
        if (rect.GetTop() < view && rect.GetBottom() + 1 > view)
            fault << "'" << child->GetLabel().utf8_string() << "' ("
                  << wxString(child->GetClassInfo()->GetClassName()).utf8_string() << ", " << rect.GetTop() << " to "
                  << rect.GetBottom() + 1 << ") cut by the view's end at " << view << "; ";
        else if (rect.GetTop() >= view)
            nextBottom = std::min(nextBottom, rect.GetBottom() + 1);
    }
    if (nextBottom - view <= room)
        fault << "the next control ends " << nextBottom - view << " px below the view, " << room
              << " px of the screen left; ";
    return fault.str();
}

// Whether an editor that just opened has its size: it lays out every page under the chosen
// one until their sizes hold, then hides the pages not chosen.
bool OpenedEditorSettled(wxWindow* window)
{
    wxListbook* book = FirstBelow<wxListbook>(window);
    if (!book)
        return true;
    for (size_t page = 0; page < book->GetPageCount(); ++page)
        if (book->GetPage(page)->IsShown() != (book->GetPage(page) == book->GetCurrentPage()))
            return false;
    return true;
}

// The editors take the height of their pages, each page visited as a user does after the
// window opens: a page scrolls only when the screen could not hold it whole, and then
// shows whole controls down to its view's end, so nothing is cut halfway.
void CheckEditorPageHeights()
{
    HarbellFrame* frame = gui::Frame();
    const auto& fixture = gui::GetFixture();
    auto* editor = new JobDialog(frame);
    editor->OpenJob(frame, gui::MakeManualJob("Tall Job", fixture.Source, fixture.Destination), false);
    editor->Show();
    EXPECT_TRUE(gui::PumpUntil([editor] { return OpenedEditorSettled(editor); }, 5s));
    gui::Settle();
    const wxRect screen = wxDisplay(editor).GetClientArea();
    const struct {
        EditorPage page;
        const char* control;
    } pages[] = {
        {EditorPage::Basics, "textCtrlTitle"},
        {EditorPage::Actions, "listBoxPostActions"},
        {EditorPage::Filters, "textCtrlExcludedFileFilter"},
        {EditorPage::Locations, "sliderCompression"},
    };
    // Each page as it is first shown, then each again at the size the visits left.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : pages) {
            SCOPED_TRACE(std::string(c.control) + (round ? " again" : " first shown"));
            editor->SelectPage(c.page);
            gui::Settle();
            wxScrolledWindow* area = ScrolledAround(wxWindow::FindWindowByName(c.control, editor));
            ASSERT_NE(area, nullptr);
            const int lacking = area->GetVirtualSize().y - area->GetClientSize().y;
            if (lacking <= screen.height - editor->GetSize().y) {
                EXPECT_LE(lacking, 0) << "window " << editor->GetSize().y;
            }
            EXPECT_EQ(PageScrollFault(editor, area), "") << "window " << editor->GetSize().y << " of " << screen.height;
            EXPECT_TRUE(screen.Contains(editor->GetRect()));
        }
    }
    EXPECT_LE(editor->GetSize().y, screen.height);
    // Made shorter by the user, a page still ends its view on a whole control.
    editor->SetSize(wxSize(editor->GetSize().x, 700));
    gui::Settle();
    for (const auto& c : pages) {
        SCOPED_TRACE(std::string(c.control) + " in a shorter window");
        editor->SelectPage(c.page);
        gui::Settle();
        editor->SetSize(wxSize(editor->GetSize().x, 700));
        gui::Settle();
        // The view's end follows the new size once the toolkit has told the page of it.
        wxScrolledWindow* area = ScrolledAround(wxWindow::FindWindowByName(c.control, editor));
        gui::PumpUntil([&] { return PageScrollFault(editor, area, false).empty(); }, 3s);
        EXPECT_EQ(PageScrollFault(editor, area, false), "");
    }
    editor->Destroy();

    // The What page chosen after the window opened on its Basics page.
    auto* schedules = new SchedulesDialog(frame);
    schedules->NewSchedule(frame, {}, {});
    schedules->Show();
    EXPECT_TRUE(gui::PumpUntil([schedules] { return OpenedEditorSettled(schedules); }, 5s));
    gui::Settle();
    schedules->SelectPage(SchedulePage::What);
    gui::Settle();
    wxScrolledWindow* what = ScrolledAround(wxWindow::FindWindowByName("FullBackupCheck", schedules));
    ASSERT_NE(what, nullptr);
    EXPECT_LE(what->GetVirtualSize().y, what->GetClientSize().y)
        << "window " << schedules->GetSize().y << " content " << what->GetSizer()->CalcMin().y;
    EXPECT_EQ(PageScrollFault(schedules, what), "");
    schedules->Destroy();
    gui::Settle();
}

// Set in the program that checks the editors on a small screen of its own.
constexpr const char* kSmallScreen = "HARBELL_LAYOUT_SMALL_SCREEN";

TEST(WindowLayoutTest, EditorPagesScrollOnlyPastTheScreen)
{
    if (std::getenv(kSmallScreen))
        GTEST_SKIP() << "the small screen's own program";
    CheckEditorPageHeights();
}

// The same on a laptop's 1366x768 screen: this test program again, on a display of that
// size and a session bus of its own.
TEST(WindowLayoutTest, EditorPagesScrollOnlyPastASmallScreen)
{
    if (std::getenv(kSmallScreen)) {
        const wxRect screen = wxDisplay(gui::Frame()).GetGeometry();
        ASSERT_EQ(screen.GetSize(), wxSize(1366, 768));
        CheckEditorPageHeights();
        return;
    }
    if (!HaveTool("xvfb-run") || !HaveTool("dbus-run-session"))
        GTEST_SKIP() << "xvfb-run or dbus-run-session is not installed";
    TempDir dir;
    const fs::path output = dir / "output.txt";
    gui::ChildProcess program({"xvfb-run", "-a", "-s", "-screen 0 1366x768x24", "dbus-run-session", "--",
                               fs::read_symlink("/proc/self/exe").string(),
                               "--gtest_filter=WindowLayoutTest.EditorPagesScrollOnlyPastASmallScreen"},
                              {{kSmallScreen, "1"}}, output);
    int code = -1;
    gui::PumpUntil([&] { return (code = program.Wait(0ms)) != -1; }, 180s);
    EXPECT_EQ(code, 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("[  PASSED  ] 1 test"), std::string::npos) << ReadFile(output);
}

// The scrolled areas `window` shows, itself included.
void ShownScrolledAreas(wxWindow* window, std::vector<wxScrolledWindow*>& areas)
{
    if (!window->IsShownOnScreen())
        return;
    if (auto* area = dynamic_cast<wxScrolledWindow*>(window); area && area->GetSizer())
        areas.push_back(area);
    for (wxWindow* child : window->GetChildren())
        ShownScrolledAreas(child, areas);
}

// Single-line text fields `window` shows at another height than the toolkit's own for
// them, by name.
void FieldsOfOtherHeights(wxWindow* window, std::vector<std::string>& others)
{
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShownOnScreen() || dynamic_cast<wxComboCtrl*>(child))
            continue;
        if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field->IsSingleLine()) {
            const int natural = DialogParts::NaturalHeight(field);
            if (field->GetSize().y != natural)
                others.push_back(field->GetName().utf8_string() + " " + std::to_string(field->GetSize().y) +
                                 " px, the toolkit's own " + std::to_string(natural) + " px");
        }
        FieldsOfOtherHeights(child, others);
    }
}

// A tabbed editor opens at the size it keeps on every page: going through its pages, as a
// user does from the page list, never moves its edges or buttons, a page the screen can
// hold whole shows without scrolling, and its text fields keep the toolkit's own height
// for them however often they were laid out.
TEST(WindowLayoutTest, EditorsKeepTheirSizeFromPageToPage)
{
    HarbellFrame* frame = gui::Frame();
    const auto& fixture = gui::GetFixture();
    const struct {
        const char* name;
        std::function<wxTopLevelWindow*()> open;
        bool fieldsAtToolkitHeight;
    } editors[] = {
        {"job editor",
         [&] {
             auto* editor = new JobDialog(frame);
             editor->OpenJob(frame, gui::MakeManualJob("Paged Job", fixture.Source, fixture.Destination), false);
             return editor;
         },
         true},
        {"schedule editor",
         [&] {
             auto* schedules = new SchedulesDialog(frame);
             schedules->NewSchedule(frame, {}, {});
             return schedules;
         },
         true},
        {"settings", [&] { return new SettingsDialog(frame); }, false},
    };
    for (const auto& editor : editors) {
        SCOPED_TRACE(editor.name);
        wxTopLevelWindow* window = editor.open();
        window->Show();
        wxListbook* book = FirstBelow<wxListbook>(window);
        ASSERT_NE(book, nullptr);
        // Opened: the pages not chosen are hidden again once the window has its size.
        EXPECT_TRUE(gui::PumpUntil([window] { return OpenedEditorSettled(window); }, 5s));
        gui::Settle();
        const wxSize opened = window->GetSize();
        const int room = wxDisplay(window).GetClientArea().GetHeight() - opened.y;
        // Each page as it is first shown, then each again.
        for (int round = 0; round < 2; ++round) {
            for (size_t page = 0; page < book->GetPageCount(); ++page) {
                const std::string title = book->GetPageText(page).utf8_string() + (round ? " again" : "");
                book->SetSelection(page);
                gui::Settle();
                EXPECT_EQ(window->GetSize().y, opened.y) << title << ", opened " << opened.x << "x" << opened.y;
                EXPECT_EQ(window->GetSize().x, opened.x) << title << ", opened " << opened.x << "x" << opened.y;
                std::vector<std::string> others;
                if (editor.fieldsAtToolkitHeight)
                    FieldsOfOtherHeights(book->GetPage(page), others);
                EXPECT_TRUE(others.empty()) << title << ":\n" << Joined(others);
                std::vector<wxScrolledWindow*> areas;
                ShownScrolledAreas(book->GetPage(page), areas);
                for (wxScrolledWindow* area : areas) {
                    const int lacking = area->GetVirtualSize().y - area->GetClientSize().y;
                    if (lacking > 0) {
                        EXPECT_GT(lacking, room) << title << ": scrolls for " << lacking << " px with " << room
                                                 << " px of the screen left";
                    }
                }
            }
        }
        window->Destroy();
        gui::Settle();
    }
}

// The job editor's pages start their headings at one place: switching pages moves no
// heading sideways, whether or not the page scrolls. On the events page the devices button
// stands by the check box it configures, not at the window's far edge.
TEST(WindowLayoutTest, JobEditorPagesStartTheirHeadingsAtOnePlace)
{
    HarbellFrame* frame = gui::Frame();
    const auto& fixture = gui::GetFixture();
    auto* editor = new JobDialog(frame);
    editor->OpenJob(frame, gui::MakeManualJob("Headed Job", fixture.Source, fixture.Destination), false);
    editor->Show();
    EXPECT_TRUE(gui::PumpUntil([editor] { return OpenedEditorSettled(editor); }, 5s));
    const struct {
        EditorPage page;
        const char* heading;
    } pages[] = {
        {EditorPage::Basics, "Title"},           {EditorPage::Activities, "Activities"},
        {EditorPage::Actions, "Actions"},        {EditorPage::Filters, "File size filters"},
        {EditorPage::Locations, "Files"},
    };
    int first = -1;
    for (const auto& p : pages) {
        SCOPED_TRACE(p.heading);
        editor->SelectPage(p.page);
        gui::Settle();
        wxWindow* heading = wxWindow::FindWindowByLabel(wxGetTranslation(p.heading), editor);
        ASSERT_NE(heading, nullptr);
        ASSERT_TRUE(heading->IsShownOnScreen());
        const int x = heading->GetScreenRect().x;
        if (first < 0)
            first = x;
        EXPECT_EQ(x, first);
    }
    // The action lists, one above the other, share the page's height: no empty band under
    // either, the first ends where the second's frame starts, the second at the page's end.
    editor->SelectPage(EditorPage::Actions);
    gui::Settle();
    {
        wxWindow* pre = wxWindow::FindWindowByName("listBoxPreActions", editor);
        wxWindow* post = wxWindow::FindWindowByName("listBoxPostActions", editor);
        ASSERT_TRUE(pre && post);
        const wxWindow* page = post->GetParent()->GetParent();  // the list's frame, then the page
        const int below = page->GetScreenRect().GetBottom() - post->GetScreenRect().GetBottom();
        EXPECT_LT(below, page->FromDIP(40)) << "the second list ends " << below << " px above the page's end";
        const int between = post->GetParent()->GetScreenRect().y - pre->GetScreenRect().GetBottom();
        EXPECT_LT(between, page->FromDIP(40)) << "the first list ends " << between << " px above the second's frame";
        EXPECT_GT(pre->GetSize().y, 3 * pre->GetCharHeight()) << "each list keeps rows to show";
    }
    editor->SelectPage(EditorPage::Activities);
    auto* events = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("ActivitiesListbook", editor));
    ASSERT_NE(events, nullptr);
    events->SetSelection(1);
    gui::Settle();
    wxWindow* box = wxWindow::FindWindowByName("checkBoxRunOnDeviceConnected", editor);
    wxWindow* devices = wxWindow::FindWindowByLabel(wxGetTranslation("Configure devices"), editor);
    ASSERT_TRUE(box && devices);
    ASSERT_TRUE(devices->IsShownOnScreen());
    const int gap = devices->GetScreenRect().x - box->GetScreenRect().GetRight();
    EXPECT_GT(gap, 0);
    EXPECT_LE(gap, editor->FromDIP(30));
    events->SetSelection(0);
    editor->Destroy();
    gui::Settle();
}

// The schedule kinds' command links show their pictures and texts from one left edge, so
// the four labels start at one place within their buttons whatever their lengths: the
// toolkit centres a button's content unless told to put it at the left.
TEST(WindowLayoutTest, ScheduleKindLinksStartAtOneEdge)
{
    using Alignment = void (*)(void* button, float* x, float* y);
    const auto alignment = reinterpret_cast<Alignment>(dlsym(RTLD_DEFAULT, "gtk_button_get_alignment"));
    if (!alignment)
        GTEST_SKIP() << "the toolkit has no button alignment";
    auto* schedules = new SchedulesDialog(gui::Frame());
    schedules->NewSchedule(gui::Frame(), {}, {});
    schedules->Show();
    schedules->SelectPage(SchedulePage::When);
    gui::Settle();
    for (const char* name : {"OneTimeLink", "DailyLink", "WeeklyLink", "MonthlyLink"}) {
        wxWindow* link = wxWindow::FindWindowByName(name, schedules);
        ASSERT_NE(link, nullptr) << name;
        float x = -1, y = -1;
        alignment(link->GetHandle(), &x, &y);
        EXPECT_EQ(x, 0.0f) << name << ": content placed at " << x << " of the spare width";
    }
    schedules->Destroy();
    gui::Settle();
}

// A repeating kind reads as one form: the weekdays start in the field column right under
// "weeks on:", Run once and Repeat are a field of the form too, the repeat step within the
// day is a row of the form under its Repeat box, label in the label column and fields in the
// field column, greyed with its label while Repeat is off, and Save stays offered while a
// note under the page's rows, not in the button row, says what is missing.
TEST(WindowLayoutTest, ScheduleRepeatRowsStandUnderWhatTheyBelongTo)
{
    auto* schedules = new SchedulesDialog(gui::Frame());
    schedules->NewSchedule(gui::Frame(), {}, {});
    schedules->Show();
    schedules->SelectPage(SchedulePage::When);
    gui::Settle();
    auto find = [schedules](const char* name) {
        wxWindow* window = wxWindow::FindWindowByName(name, schedules);
        EXPECT_NE(window, nullptr) << name;
        return window;
    };
    wxWindow* save = find("SaveButton");
    auto* note = dynamic_cast<wxStaticText*>(find("WhenNote"));
    ASSERT_TRUE(save && note);
    EXPECT_TRUE(save->IsEnabled()) << "Save stays offered and refuses with its tooltip";
    EXPECT_FALSE(note->IsShownOnScreen()) << "no note before the user has chosen a kind";

    wxWindow* weekly = find("WeeklyLink");
    wxCommandEvent click(wxEVT_BUTTON, weekly->GetId());
    click.SetEventObject(weekly);
    weekly->ProcessWindowEvent(click);
    gui::Settle();
    // Both things a new weekly schedule lacks, not only the first the Save would refuse.
    EXPECT_TRUE(note->IsShownOnScreen());
    EXPECT_EQ(wxSplit(note->GetLabel(), '\n').size(), 2u) << note->GetLabel();
    EXPECT_TRUE(note->GetLabel().Contains("day(s)")) << "no weekday ticked";

    // The shown label on a field's row, left of it.
    const auto labelOf = [](wxWindow* field) -> wxWindow* {
        const wxRect at = field->GetScreenRect();
        for (wxWindow* window : field->GetParent()->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(window);
                label && label->IsShownOnScreen() && label->GetScreenRect().y < at.GetBottom() &&
                label->GetScreenRect().GetBottom() > at.y && label->GetScreenRect().GetRight() < at.x)
                return label;
        return nullptr;
    };
    wxWindow* countField = find("WeeklyRepeatWeeksText");
    const wxRect count = countField->GetScreenRect();
    wxWindow* countLabel = labelOf(countField);
    ASSERT_NE(countLabel, nullptr);
    const int labelColumn = countLabel->GetScreenRect().x;
    const wxRect monday = find("MondayCheck")->GetScreenRect();
    EXPECT_EQ(monday.x, count.x) << "the weekdays start in the field column";
    EXPECT_GT(monday.x, labelColumn);
    EXPECT_GE(monday.y, count.GetBottom());
    EXPECT_LT(monday.y - count.GetBottom(), 3 * schedules->GetCharHeight()) << "the weekdays stay under their count";

    const wxRect repeat = find("WeeklyRepeatCheck")->GetScreenRect();
    EXPECT_EQ(find("WeeklyRunOnceCheck")->GetScreenRect().x, count.x) << "Run once in the field column";
    EXPECT_EQ(repeat.x, count.x) << "Repeat in the field column";
    EXPECT_GT(note->GetScreenRect().y, repeat.GetBottom()) << "the note stands under the rows it is about";
    EXPECT_LT(note->GetScreenRect().GetBottom(), save->GetScreenRect().y) << "above the button row";
    wxWindow* stepField = find("WeeklyIntervalHourText");
    EXPECT_GT(stepField->GetScreenRect().y, repeat.GetBottom()) << "the step stands under its box";
    // The step's label, on the step's row left of its fields, in the label column; its
    // fields in the field column; greyed with them.
    wxWindow* stepLabel = labelOf(stepField);
    ASSERT_NE(stepLabel, nullptr);
    EXPECT_EQ(stepLabel->GetScreenRect().x, labelColumn) << "the step's label in the label column";
    EXPECT_EQ(stepField->GetScreenRect().x, count.x) << "the step's fields in the field column";
    EXPECT_FALSE(stepField->IsEnabled());
    EXPECT_FALSE(stepLabel->IsEnabled()) << "greyed with its fields";

    static_cast<wxCheckBox*>(find("MondayCheck"))->SetValue(true);
    gui::Settle();
    static_cast<wxCheckBox*>(find("WeeklyRunOnceCheck"))->SetValue(true);
    gui::Settle();
    EXPECT_TRUE(note->GetLabel().empty()) << "a weekly run on Mondays is complete: " << note->GetLabel();
    schedules->Destroy();
    gui::Settle();
}

// The days of a monthly schedule are picked from a grid of 31 boxes in the field column, as
// the months are; a loaded list ticks its days, and ticking writes the list back.
TEST(WindowLayoutTest, ScheduleMonthDaysArePickedFromAGrid)
{
    auto* schedules = new SchedulesDialog(gui::Frame());
    BackupSchedule monthly;
    monthly.Title = "Mid-month";
    monthly.ScheduleType = 0;
    monthly.MonthlyBackupOption = true;
    monthly.MonthlyListOfMonths = {0};
    monthly.MonthlyRunDays = {1, 31};
    schedules->PrepareEdit(gui::Frame(), {monthly}, {});
    schedules->LoadBackupSchedule(monthly);
    schedules->Show();
    schedules->SelectPage(SchedulePage::When);
    gui::Settle();
    auto box = [schedules](int day) {
        return dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName(wxString::Format("MonthDay%d", day), schedules));
    };
    for (int day = 1; day <= 31; ++day) {
        ASSERT_NE(box(day), nullptr) << day;
        EXPECT_TRUE(box(day)->IsShownOnScreen()) << day;
        EXPECT_EQ(box(day)->GetValue(), day == 1 || day == 31) << day;
    }
    // One grid with the months': two day columns to each month column.
    EXPECT_EQ(box(9)->GetScreenPosition().x, box(1)->GetScreenPosition().x) << "eight days a row";
    const char* months[] = {"January", "February", "March", "April"};
    for (int column = 0; column < 4; ++column) {
        wxWindow* month = wxWindow::FindWindowByLabel(months[column], schedules);
        ASSERT_NE(month, nullptr) << months[column];
        EXPECT_EQ(box(1 + 2 * column)->GetScreenPosition().x, month->GetScreenPosition().x) << months[column];
    }
    wxWindow* january = wxWindow::FindWindowByName("JanuaryCheck", schedules);
    EXPECT_GT(box(1)->GetScreenPosition().y, january->GetScreenRect().GetBottom());
    auto* days = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("MonthDaysText", schedules));
    ASSERT_NE(days, nullptr);
    EXPECT_FALSE(days->IsShown()) << "one way to give the days";
    auto tick = [](wxCheckBox* day, bool on) {
        day->SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, day->GetId());
        click.SetEventObject(day);
        click.SetInt(on);
        day->ProcessWindowEvent(click);
    };
    tick(box(31), false);
    tick(box(15), true);
    gui::Settle();
    EXPECT_EQ(days->GetValue(), "1,15");
    auto* note = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("WhenNote", schedules));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->GetLabel().empty()) << note->GetLabel();
    tick(box(1), false);
    tick(box(15), false);
    gui::Settle();
    EXPECT_EQ(days->GetValue(), "");
    EXPECT_FALSE(note->GetLabel().empty()) << "no day ticked";
    // The tallest kind, with its note of two lines, fits the page: no scroll bar beside it.
    tick(dynamic_cast<wxCheckBox*>(january), false);
    gui::Settle();
    EXPECT_EQ(wxSplit(note->GetLabel(), '\n').size(), 2u) << note->GetLabel();
    auto* scroll = dynamic_cast<wxScrolledWindow*>(note->GetParent());
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->GetVirtualSize().y, scroll->GetClientSize().y);
    schedules->Destroy();
    gui::Settle();
}

// The column chooser's buttons stand in one column beside the list: Show and Hide from the
// list's top, Reset, which acts on the whole list, apart from them at the list's foot; the
// button row holds only Cancel and OK.
TEST(WindowLayoutTest, ColumnChoosersResetFollowsShowAndHide)
{
    auto* columns = new ColumnSettingsDialog();
    columns->Show();
    gui::Settle();
    auto rect = [columns](const char* name) {
        wxWindow* window = wxWindow::FindWindowByName(name, columns);
        EXPECT_NE(window, nullptr) << name;
        return window ? window->GetScreenRect() : wxRect();
    };
    const wxRect list = rect("Columns"), show = rect("Show"), hide = rect("Hide"), reset = rect("Reset"),
                 ok = rect("OK");
    EXPECT_EQ(reset.x, hide.x) << "one column of buttons";
    EXPECT_LE(std::abs(show.y - list.y), columns->FromDIP(6)) << "from the list's top";
    const int pairGap = hide.y - show.GetBottom(), resetGap = reset.y - hide.GetBottom();
    EXPECT_GT(resetGap, pairGap) << "set apart from Show and Hide";
    EXPECT_LE(std::abs(reset.GetBottom() - list.GetBottom()), columns->FromDIP(6)) << "at the list's foot";
    EXPECT_LT(reset.GetBottom(), ok.y) << "above the answer row";
    columns->Destroy();
    gui::Settle();
}

// Controls that follow one another in rows of different groups start at one place: the
// second check box of each row of Prompts and Windows, the three choices of Appearance and
// Language (of one width as well), and the two spin fields of the Logs page.
TEST(WindowLayoutTest, SettingsRowsOfDifferentGroupsLineUp)
{
    auto* settings = new SettingsDialog(gui::Frame());
    settings->Show();
    gui::Settle();
    auto* book = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("MainListbook", settings));
    ASSERT_NE(book, nullptr);
    const struct {
        size_t page;
        std::vector<const char*> names;
    } cases[] = {
        {1, {"AskBackupRestore", "AskJobDelete", "OddEvenRows"}},
        {1, {"ColorScheme", "Accent", "Language"}},
        {2, {"DeleteOlder", "DeleteLarger"}},
    };
    for (const auto& c : cases) {
        book->SetSelection(c.page);
        gui::Settle();
        std::string shown;
        std::vector<int> lefts;
        for (const char* name : c.names) {
            wxWindow* control = wxWindow::FindWindowByName(name, settings);
            ASSERT_NE(control, nullptr) << name;
            lefts.push_back(control->GetScreenPosition().x);
            shown += std::string(" ") + name + "@" + std::to_string(lefts.back());
        }
        const auto [first, last] = std::minmax_element(lefts.begin(), lefts.end());
        EXPECT_EQ(*first, *last) << shown;
        if (c.names[0] == std::string("ColorScheme") || c.names[0] == std::string("DeleteOlder")) {
            // One width for the three choices too, and for the two spin fields.
            std::set<int> widths;
            for (const char* name : c.names)
                widths.insert(wxWindow::FindWindowByName(name, settings)->GetSize().x);
            EXPECT_EQ(widths.size(), 1u) << shown;
        }
        // Widened to line up, never narrowed: every label of the page shows on its one line.
        std::function<void(wxWindow*)> checkLabels = [&](wxWindow* window) {
            for (wxWindow* child : window->GetChildren()) {
                if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->IsShownOnScreen()) {
                    EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x) << label->GetLabel();
                }
                checkLabels(child);
            }
        };
        checkLabels(book->GetPage(c.page));
    }
    settings->Destroy();
    gui::Settle();
}

// The first run's choices form one grid: the colour scheme's and the language's lists start
// at one place, the accent's on the colour scheme's row, and every label shows whole at the
// left edge of the headings.
TEST(WindowLayoutTest, FirstRunChoicesLineUp)
{
    auto* dialog = new FirstTimeUseDialog(gui::Frame());
    dialog->Show();
    auto* book = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("ColorSchemeChoice", dialog)
                                               ->GetParent()
                                               ->GetParent()
                                               ->GetParent());
    ASSERT_NE(book, nullptr);
    book->SetSelection(3);
    gui::Settle();
    auto at = [dialog](const char* name) { return wxWindow::FindWindowByName(name, dialog)->GetScreenRect(); };
    EXPECT_EQ(at("ColorSchemeChoice").x, at("LanguageChoice").x);
    EXPECT_EQ(at("ColorSchemeChoice").y, at("AccentChoice").y);
    EXPECT_GT(at("AccentChoice").x, at("ColorSchemeChoice").GetRight());
    EXPECT_EQ(at("ColorSchemeChoice").width, at("AccentChoice").width) << "the two colour lists are one width";
    // The page shows whole in the window it opens in: no scrolling for the last choice.
    auto* area = dynamic_cast<wxScrolledWindow*>(wxWindow::FindWindowByName("ColorSchemeChoice", dialog)->GetParent());
    ASSERT_NE(area, nullptr);
    EXPECT_LE(area->GetVirtualSize().y, area->GetClientSize().y);
    EXPECT_LE(area->GetVirtualSize().x, area->GetClientSize().x);
    std::set<int> lefts;
    for (wxWindow* child : wxWindow::FindWindowByName("ColorSchemeChoice", dialog)->GetParent()->GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        if (!label)
            continue;
        EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x) << label->GetLabel();
        for (const char* text : {"Appearance", "Color Scheme:", "Language", "UI Language:"})
            if (label->GetLabel() == text)
                lefts.insert(label->GetScreenPosition().x);
    }
    EXPECT_EQ(lefts.size(), 1u) << "headings and labels start at one place";
    dialog->Destroy();
    gui::Settle();
}

// ---- The program as a user runs it, on the test's display ---------------------------

struct ScreenRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

std::string Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv).output;
}

ScreenRect GeometryOf(const std::string& window);

// The visible windows of a program, as xdotool names them. Its search joins conditions
// with "or" unless given --all: the test program's own main window is also "Harbell".
std::vector<std::string> VisibleWindowsOf(gui::ChildProcess& program)
{
    std::istringstream ids(
        Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()), "--name", ".*"}));
    std::vector<std::string> windows;
    for (std::string id; ids >> id;)
        windows.push_back(id);
    return windows;
}

// The visible main window of a program (its tray icon has the same name, but is small);
// empty when it has none within a minute.
std::string MainWindowOf(gui::ChildProcess& program)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (program.Running() && std::chrono::steady_clock::now() < deadline) {
        std::istringstream ids(
            Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()), "--name", "^Harbell$"}));
        for (std::string id; ids >> id;)
            if (GeometryOf(id).Width > 200)
                return id;
        gui::PumpFor(200ms);
    }
    return {};
}

ScreenRect GeometryOf(const std::string& window)
{
    // "Window 123\n  Position: 150,120 (screen: 0)\n  Geometry: 900x700"
    const std::string text = Xdotool({"getwindowgeometry", window});
    ScreenRect rect;
    const size_t position = text.find("Position: ");
    const size_t geometry = text.find("Geometry: ");
    if (position != std::string::npos)
        std::sscanf(text.c_str() + position, "Position: %d,%d", &rect.X, &rect.Y);
    if (geometry != std::string::npos)
        std::sscanf(text.c_str() + geometry, "Geometry: %dx%d", &rect.Width, &rect.Height);
    return rect;
}

std::string Describe(const ScreenRect& r)
{
    return std::to_string(r.X) + "," + std::to_string(r.Y) + " " + std::to_string(r.Width) + "x" +
           std::to_string(r.Height);
}

// Started, moved and resized, quit and started again, the main window comes back with the
// same place and size; left where the screen shows it only in part or not at all, it comes
// back wholly on the screen, as large as the screen allows.
TEST(WindowLayoutTest, ComesBackWhereItWasLeft)
{
    if (!HaveTool("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / "tmp");
    fs::create_directories(home / "data/Harbell3/Settings");  // not the first run: no first-run window
    // The program is quit for real: in a sanitized build the toolkit's libraries (fontconfig,
    // the web engine) leave allocations behind at exit that the leak checker would report.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = std::string(sanitizer ? sanitizer : "") + (sanitizer ? ":" : "") + "detect_leaks=0";
    std::map<std::string, std::string> env = gui::HomeEnvironment(home);
    env["ASAN_OPTIONS"] = noLeakCheck;
    // Every wait below keeps this test program's own events flowing.
    ScreenRect screen;
    std::sscanf(Xdotool({"getdisplaygeometry"}).c_str(), "%d %d", &screen.Width, &screen.Height);
    ASSERT_GT(screen.Width, 1000);

    // Quits the way a user does: the close box's request goes to the same exit as the
    // ribbon's Quit and the tray's Exit. While the start-up still loads in the background
    // the program refuses with a message box; the user closes the box and tries again.
    auto quit = [&](gui::ChildProcess& harbell, const std::string& window) {
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        int code = -1;
        while (code == -1 && std::chrono::steady_clock::now() < deadline) {
            gui::AskToClose(std::stoul(window));
            gui::PumpUntil([&] { return !harbell.Running(); }, 10s);
            code = harbell.Wait(0ms);
            if (code != -1)
                break;
            for (const std::string& box : VisibleWindowsOf(harbell))
                if (box != window && GeometryOf(box).Width > 60)  // not the tray icon
                    gui::AskToClose(std::stoul(box));
        }
        EXPECT_EQ(code, 0) << ReadFile(dir / "log.txt");
    };
    // Moves and sizes the window of a fresh run, then quits.
    auto runAndLeave = [&](const ScreenRect& place) {
        gui::ChildProcess harbell({kHarbell}, env, dir / "log.txt");
        const std::string window = MainWindowOf(harbell);
        ASSERT_FALSE(window.empty()) << ReadFile(dir / "log.txt");
        Xdotool({"windowsize", window, std::to_string(place.Width), std::to_string(place.Height)});
        Xdotool({"windowmove", window, std::to_string(place.X), std::to_string(place.Y)});
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (Describe(GeometryOf(window)) != Describe(place) && std::chrono::steady_clock::now() < deadline)
            gui::PumpFor(100ms);
        ASSERT_EQ(Describe(GeometryOf(window)), Describe(place));
        // The toolkit takes a new size from the display server on its next frame, not when
        // the change arrives: a close request sent at once could find the old size still
        // in force. No user quits that fast; the pause stands in for the user.
        gui::PumpFor(2s);
        quit(harbell, window);
    };
    // Where the next run's window opens (given time to get there); it is quit again.
    auto reopened = [&](const ScreenRect& expected) {
        gui::ChildProcess harbell({kHarbell}, env, dir / "log.txt");
        const std::string window = MainWindowOf(harbell);
        EXPECT_FALSE(window.empty()) << ReadFile(dir / "log.txt");
        if (window.empty())
            return ScreenRect{};
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (Describe(GeometryOf(window)) != Describe(expected) && std::chrono::steady_clock::now() < deadline)
            gui::PumpFor(100ms);
        const ScreenRect rect = GeometryOf(window);
        quit(harbell, window);
        return rect;
    };

    const struct {
        const char* name;
        ScreenRect left, back;
    } cases[] = {
        {"on the screen", {150, 120, 900, 700}, {150, 120, 900, 700}},
        {"beyond the bottom right corner",
         {screen.Width + 400, screen.Height + 300, 880, 640},
         {screen.Width - 880, screen.Height - 640, 880, 640}},
        {"partly above and left of the screen", {-300, -200, 900, 700}, {0, 0, 900, 700}},
        {"larger than the screen", {50, 40, screen.Width + 200, screen.Height + 100}, {0, 0, screen.Width, screen.Height}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(runAndLeave(c.left));
        EXPECT_EQ(Describe(reopened(c.back)), Describe(c.back));
    }
}

}  // namespace

namespace {

// The small windows the layout checks open, each made afresh by `make`.
struct NamedWindow {
    const char* name;
    std::function<wxTopLevelWindow*()> make;
};

std::vector<NamedWindow> SmallWindows()
{
    static Job job;
    static BackupNote note;
    job = gui::MakeManualJob("Small Window Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    note.Note = "A note";
    return {
        {"destination chooser", [] { return new SelectUserBackupDestinationDialog(); }},
        {"smart backup chooser", [] { return new CreateSmartBackupDialog(job); }},
        {"notes editor", [] { return new BackupNotesDialog("Small Window Job", note); }},
        {"device copy", [] { return new ConnectedStorageDevicesCopyFromDialog(gui::Frame()); }},
        {"upload", [] { return new BackupUploadProgressDialog(gui::Frame(), "Backup Upload - Progress"); }},
        {"job history", [] { return new LogListDialog(gui::Frame(), job, nullptr); }},
        {"notifications", [] { return new NotificationsDialog(gui::Frame()); }},
        {"backup import", [] { return new ImportBackupsDialogBase(gui::Frame()); }},
        {"jobs export", [] { return new ImportExportDialog({"Small Window Job"}, false); }},
        {"devices", [] { return new ConnectedStorageDevicesDialog(gui::Frame(), &job); }},
        {"backup action",
         [] { return new BackupActionDialog(gui::Frame(), "Pre backup action", &job, 0, BackupAction()); }},
        {"keyboard shortcuts", [] { return new KeyboardShortcutsDialog(gui::Frame()); }},
        {"about", [] { return new AboutDialog(gui::Frame()); }},
        {"column settings", [] { return new ColumnSettingsDialog(); }},
        {"remote accounts", [] { return new ManageCloudStorageAccountsDialog(gui::Frame()); }},
        {"sources editor", [] { return new ManageSourcesDialog(gui::Frame(), &job); }},
        {"newsletter", [] { return new NewsletterSignupDialog(gui::Frame()); }},
    };
}

// The small windows keep the desktop's 12 px border: no control comes nearer an edge of
// the window's client area.
TEST(WindowLayoutTest, SmallWindowsKeepTheDesktopsBorder)
{
    ASSERT_NE(gui::Frame(), nullptr);
    std::vector<NamedWindow> cases = SmallWindows();
    cases.push_back({"first run", [] { return new FirstTimeUseDialog(gui::Frame()); }});
    cases.push_back({"storage services", [] { return new SelectServiceLinkDialog(gui::Frame()); }});
    cases.push_back({"updates", [] {
                         UpdateInfo offer;
                         offer.m_Major = 3;
                         offer.m_Notes = {"New:", "Faster restores"};
                         return new UpdatesDialog(offer);
                     }});
    // The first-run window stores its colour choices at once.
    const long scheme = ConfigManager::Get().GetLongSetting(SettingKey::ColorScheme, 1);
    const long accent = ConfigManager::Get().GetLongSetting(SettingKey::ColorSchemeAccent, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxTopLevelWindow* window = c.make();
        window->Show();
        gui::Settle();
        const wxSize client = window->GetClientSize();
        const int border = window->FromDIP(12);
        // A panel filling the whole window holds the controls itself.
        wxWindowList controls;
        for (wxWindow* child : window->GetChildren()) {
            if (dynamic_cast<wxPanel*>(child) && child->GetRect() == wxRect(client))
                controls.insert(controls.end(), child->GetChildren().begin(), child->GetChildren().end());
            else
                controls.push_back(child);
        }
        for (wxWindow* child : controls) {
            if (!child->IsShown())
                continue;
            const wxRect rect = child->GetRect();
            SCOPED_TRACE(wxString::Format("%s at %d,%d %dx%d in %dx%d", child->GetClassInfo()->GetClassName(), rect.x,
                                          rect.y, rect.width, rect.height, client.x, client.y)
                             .utf8_string());
            EXPECT_GE(rect.x, border);
            EXPECT_GE(rect.y, border);
            EXPECT_LE(rect.GetRight() + 1, client.x - border);
            EXPECT_LE(rect.GetBottom() + 1, client.y - border);
        }
        window->Destroy();
        gui::Settle();
    }
    ConfigManager::Get().SetLongSetting(SettingKey::ColorScheme, scheme);
    ConfigManager::Get().SetLongSetting(SettingKey::ColorSchemeAccent, accent);
}

}  // namespace

namespace {

// The lists of the shortcut and remote-account windows show all their columns: the window
// is as wide as they are, so the rows never scroll sideways. The options window's page list
// shows every page's picture and title without a scroll bar.
TEST(WindowLayoutTest, ListsShowWholeColumnsAndPageListsAllPages)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const struct {
        const char* name;
        std::function<wxTopLevelWindow*()> make;
    } cases[] = {
        {"keyboard shortcuts", [] { return new KeyboardShortcutsDialog(gui::Frame()); }},
        {"remote accounts", [] { return new ManageCloudStorageAccountsDialog(gui::Frame()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxTopLevelWindow* window = c.make();
        window->Show();
        gui::Settle();
        wxDataViewListCtrl* list = nullptr;
        std::function<void(wxWindow*)> find = [&](wxWindow* parent) {
            for (wxWindow* child : parent->GetChildren()) {
                if (auto* found = dynamic_cast<wxDataViewListCtrl*>(child))
                    list = found;
                else
                    find(child);
            }
        };
        find(window);
        ASSERT_NE(list, nullptr);
        int columns = 0;
        for (unsigned column = 0; column < list->GetColumnCount(); ++column)
            columns += list->GetColumn(column)->GetWidth();
        // The toolkit widens the last column to the rows' width: the list less its frame (a
        // pixel a side) and, when the rows are taller than the list, its vertical scroll bar.
        // Wider columns would scroll sideways.
        bool tall = false;
        if (list->GetItemCount() > 0) {
            const wxRect last = list->GetItemRect(list->RowToItem(list->GetItemCount() - 1));
            tall = last.IsEmpty() || last.GetBottom() >= list->GetClientSize().y;  // out of view: empty
        }
        const int bar = tall ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) : 0;
        EXPECT_LE(columns, list->GetSize().x - list->FromDIP(2) - bar) << "list " << list->GetSize().x << " wide";
        window->Destroy();
        gui::Settle();
    }

    auto* settings = new SettingsDialog(gui::Frame());
    settings->Show();
    gui::Settle();
    auto* book = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("MainListbook", settings));
    ASSERT_NE(book, nullptr);
    wxListView* pages = book->GetListView();
    EXPECT_LE(pages->GetViewRect().GetBottom(), pages->GetClientSize().y) << "the last page's title is in view";
    settings->Destroy();
    gui::Settle();
}

}  // namespace

namespace {

// Where something other than `background` shows in a band of rows of a screen rectangle:
// the leftmost and rightmost such columns, or (-1, -1).
std::pair<int, int> InkColumns(const wxRect& area, int firstRow, int lastRow, const wxColour& background)
{
    const std::vector<unsigned long> pixels = gui::ScreenPixels(area.x, area.y, area.width, area.height);
    int left = -1;
    int right = -1;
    if (pixels.empty())
        return {left, right};
    for (int row = std::max(0, firstRow); row <= std::min(area.height - 1, lastRow); ++row)
        for (int column = 0; column < area.width; ++column) {
            const unsigned long pixel = pixels[static_cast<size_t>(row * area.width + column)];
            const int distance = std::abs(static_cast<int>((pixel >> 16) & 0xFF) - background.Red()) +
                                 std::abs(static_cast<int>((pixel >> 8) & 0xFF) - background.Green()) +
                                 std::abs(static_cast<int>(pixel & 0xFF) - background.Blue());
            if (distance > 90) {
                left = left < 0 ? column : std::min(left, column);
                right = std::max(right, column);
            }
        }
    return {left, right};
}

// A page list's titles sit centred under their pictures, short titles as well as long ones
// (measured on the screen: the list reports one rectangle for the whole item).
TEST(WindowLayoutTest, PageListsCentreTitlesUnderPictures)
{
    ASSERT_NE(gui::Frame(), nullptr);
    auto check = [](wxListbook* book) {
        ASSERT_NE(book, nullptr);
        wxListView* pages = book->GetListView();
        pages->Refresh();
        pages->Update();
        gui::Settle();
        const int picture = book->GetImageList()->GetSize().y;
        for (int item = 0; item < pages->GetItemCount(); ++item) {
            wxRect rect;
            ASSERT_TRUE(pages->GetItemRect(item, rect));
            rect.SetPosition(pages->ClientToScreen(rect.GetPosition()));
            const auto icon = InkColumns(rect, 0, picture + pages->FromDIP(4), pages->GetBackgroundColour());
            const auto label =
                InkColumns(rect, picture + pages->FromDIP(10), rect.height - 1, pages->GetBackgroundColour());
            SCOPED_TRACE(wxString::Format("page \"%s\" in %d,%d %dx%d: picture %d..%d, title %d..%d",
                                          pages->GetItemText(item), rect.x, rect.y, rect.width, rect.height,
                                          icon.first, icon.second, label.first, label.second)
                             .utf8_string());
            ASSERT_GE(icon.first, 0);
            ASSERT_GE(label.first, 0);
            EXPECT_NEAR((icon.first + icon.second) / 2.0, (label.first + label.second) / 2.0, 4.0);
        }
    };
    {
        SCOPED_TRACE("main window");
        check(gui::Frame()->GetMainListbook());
    }
    auto* settings = new SettingsDialog(gui::Frame());
    settings->Show();
    gui::Settle();
    {
        SCOPED_TRACE("options");
        check(dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("MainListbook", settings)));
    }
    settings->Destroy();
    gui::Settle();
}

}  // namespace

namespace {

void ForEachButton(wxWindow* parent, const std::function<void(wxButton*)>& visit)
{
    for (wxWindow* child : parent->GetChildren()) {
        ForEachButton(child, visit);
        if (auto* button = dynamic_cast<wxButton*>(child); button && !dynamic_cast<wxBitmapButton*>(child))
            visit(button);
    }
}

// Shown buttons whose label comes nearer an edge than the padding a button keeps (a
// borderless button's own, or a little inside a toolkit button's frame), and borderless
// buttons lower than the toolkit's own.
std::vector<std::string> CrampedButtons(wxWindow* window)
{
    std::vector<std::string> cramped;
    ForEachButton(window, [&](wxButton* button) {
        if (!button->IsShownOnScreen() || button->GetLabelText().empty())
            return;
        const bool borderless = dynamic_cast<DialogParts::BorderlessButton*>(button) != nullptr;
        const wxSize padding = borderless ? button->FromDIP(wxSize(DialogParts::kFlatButtonPaddingX,
                                                                   DialogParts::kFlatButtonPaddingY))
                                          : button->FromDIP(wxSize(4, 2));
        int width = 0;
        int height = 0;
        button->GetTextExtent(button->GetLabelText(), &width, &height);
        const wxSize size = button->GetSize();
        const int lowest = borderless ? wxButton::GetDefaultSize(button).y : 0;
        if (width + 2 * padding.x > size.x || height + 2 * padding.y > size.y || size.y < lowest)
            cramped.push_back("'" + button->GetLabelText().utf8_string() + "' " + std::to_string(width) + "x" +
                              std::to_string(height) + " in " + std::to_string(size.x) + "x" +
                              std::to_string(size.y));
    });
    return cramped;
}

// The shipped German catalogue, looked up beside the program as the start-up does.
class GermanTexts {
public:
    GermanTexts()
    {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(AppStartup::LocalesFolder());
        m_Texts.SetLanguage("de");
        m_Loaded = m_Texts.AddCatalog("de_DE");
    }
    bool Loaded() const { return m_Loaded; }
    // Gives every button of `window` its German label, as a window built in German has.
    void Relabel(wxWindow* window)
    {
        ForEachButton(window, [&](wxButton* button) {
            if (const wxString* german = m_Texts.GetTranslatedString(button->GetLabel(), "de_DE"))
                button->SetLabel(*german);
        });
    }

    // Gives every label of `window` its German text.
    void RelabelTexts(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren()) {
            RelabelTexts(child);
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                if (const wxString* german = m_Texts.GetTranslatedString(text->GetLabel(), "de_DE"))
                    text->SetLabel(*german);
        }
    }

private:
    wxTranslations m_Texts;
    bool m_Loaded = false;
};

// Every button's label keeps its padding inside the button in English and with the
// longer German labels: nothing touches an edge or is cut, and borderless buttons are as
// high as the toolkit's.
TEST(WindowLayoutTest, ButtonLabelsKeepTheirPaddingInEveryLanguage)
{
    ASSERT_NE(gui::Frame(), nullptr);
    static Job job;
    job = gui::MakeManualJob("Button Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    // A window and the ways of showing each of its pages (one way for a single page).
    struct Pages {
        wxTopLevelWindow* window;
        std::vector<std::function<void()>> show;
    };
    auto single = [](wxTopLevelWindow* window) { return Pages{window, {[] {}}}; };
    auto book = [](wxTopLevelWindow* window, const char* name) {
        Pages pages{window, {}};
        auto* found = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName(name, window));
        for (size_t page = 0; found && page < found->GetPageCount(); ++page)
            pages.show.push_back([found, page] { found->ChangeSelection(page); });
        return pages;
    };
    const struct {
        const char* name;
        std::function<Pages()> make;
    } cases[] = {
        {"job editor", [&] {
             auto* editor = new JobDialog(gui::Frame());
             editor->OpenJob(gui::Frame(), job, false);
             Pages pages{editor, {}};
             for (const EditorPage page : {EditorPage::Basics, EditorPage::Activities, EditorPage::Actions,
                                           EditorPage::Filters, EditorPage::Locations})
                 pages.show.push_back([editor, page] { editor->SelectPage(page); });
             return pages;
         }},
        {"schedule editor", [] {
             auto* schedules = new SchedulesDialog(gui::Frame());
             schedules->NewSchedule(gui::Frame(), {}, {});
             Pages pages{schedules, {}};
             for (const SchedulePage page : {SchedulePage::Basics, SchedulePage::What, SchedulePage::When})
                 pages.show.push_back([schedules, page] { schedules->SelectPage(page); });
             return pages;
         }},
        {"settings", [&] { return book(new SettingsDialog(gui::Frame()), "MainListbook"); }},
        {"backup progress",
         [&] { return single(new ProgressDialog(gui::Frame(), "Backup", "Button Job", RunKind::Backup)); }},
        {"test progress", [&] { return single(new TestDialog(gui::Frame(), "Test", "Button Job", "typed.zip")); }},
    };
    std::vector<std::pair<const char*, std::function<Pages()>>> windows;
    for (const auto& c : cases)
        windows.emplace_back(c.name, c.make);
    for (const NamedWindow& small : SmallWindows())
        windows.emplace_back(small.name, [&single, make = small.make] { return single(make()); });
    GermanTexts german;
    ASSERT_TRUE(german.Loaded());
    for (const bool inGerman : {false, true}) {
        for (const auto& [name, make] : windows) {
            SCOPED_TRACE(std::string(name) + (inGerman ? " (German)" : ""));
            const Pages pages = make();
            if (inGerman)
                german.Relabel(pages.window);
            pages.window->Show();
            gui::Settle();
            for (size_t page = 0; page < pages.show.size(); ++page) {
                SCOPED_TRACE("page " + std::to_string(page));
                pages.show[page]();
                gui::Settle();
                const std::vector<std::string> cramped = CrampedButtons(pages.window);
                EXPECT_TRUE(cramped.empty()) << Joined(cramped);
            }
            pages.window->Destroy();
            gui::Settle();
        }
    }
}

// The notifications window grows to show a message whole where the screen has room for it,
// and no wider than the screen where it has not.
TEST(WindowLayoutTest, NotificationsShowTheirMessagesWhole)
{
    const wxString finished = "Job: \"Family Photos of the Summer Holidays\" Full Backup Creation Completed "
                              "Successfully. Time Taken: 12 min 34 sec.";
    const struct {
        const char* name;
        wxString message;
        bool whole;
    } cases[] = {
        {"finished run", finished, true},
        {"past the screen", finished + " " + wxString('x', 400), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        Logger::Get().AddNotification(NotificationType::Success, c.message);
        auto* notifications = new NotificationsDialog(gui::Frame());
        notifications->Show();
        gui::Settle();
        wxDataViewListCtrl* list = notifications->GetList();
        EXPECT_EQ(list->GetSelectedItemsCount(), 0) << "the window opens with no message chosen";
        const int text = list->GetTextExtent(c.message).x;
        const int screen = wxDisplay(notifications).GetClientArea().GetWidth();
        ASSERT_LT(list->GetTextExtent(finished).x, screen - 300) << "the message fits the screen";
        EXPECT_LE(notifications->GetSize().x, screen);
        if (c.whole)
            EXPECT_GE(list->GetColumn(0)->GetWidth(), text) << "window " << notifications->GetSize().x;
        else
            EXPECT_EQ(notifications->GetSize().x, screen);
        notifications->Destroy();
        gui::Settle();
    }
    Logger::Get().ClearNotifications();
}

// The history holds messages as they were composed: the program's own, written in English
// or around an English activity, show in German under the German catalogue, their titles
// and file names as stored; a text the program does not know stays as it is.
TEST(WindowLayoutTest, NotificationsShowTheProgramsMessagesInTheInterfaceLanguage)
{
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    const struct {
        NotificationType kind;
        const char* stored;
        const char* shown;
    } cases[] = {
        {NotificationType::Success, "Job: \"Family Photos\" Full Backup Creation Completed Successfully. Time taken: 1 s.",
         "Auftrag \xE2\x80\x9E" "Family Photos\xE2\x80\x9C: Erstellung: Vollsicherung \xE2\x80\x93 Erfolgreich. "
         "Ben\xC3\xB6tigte Zeit: 1 s."},
        {NotificationType::Error,
         "Auftrag \xE2\x80\x9EMusic\xE2\x80\x9C: Erstellung: Full Backup \xE2\x80\x93 Fehlgeschlagen. Ben\xC3\xB6tigte Zeit: 0 s.",
         "Auftrag \xE2\x80\x9EMusic\xE2\x80\x9C: Erstellung: Vollsicherung \xE2\x80\x93 Fehlgeschlagen. "
         "Ben\xC3\xB6tigte Zeit: 0 s."},
        {NotificationType::Warning, "OneDrive: Upload of \"Documents.zip\" canceled.",
         "OneDrive: Hochladen von \xE2\x80\x9E" "Documents.zip\xE2\x80\x9C abgebrochen."},
        {NotificationType::CloudUpload, "Dropbox: File: \"Family Photos.zip\" uploaded successfully.",
         "Dropbox: Datei \xE2\x80\x9E" "Family Photos.zip\xE2\x80\x9C erfolgreich hochgeladen."},
        {NotificationType::Warning, "530 Login incorrect.", "530 Login incorrect."},
    };
    Logger::Get().ClearNotifications();
    for (const auto& c : cases)
        Logger::Get().AddNotification(c.kind, wxString::FromUTF8(c.stored));
    auto* notifications = new NotificationsDialog(gui::Frame());
    notifications->Show();
    gui::Settle();
    wxDataViewListCtrl* list = notifications->GetList();
    ASSERT_EQ(list->GetItemCount(), static_cast<int>(std::size(cases)));
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(cases[row].stored);
        wxVariant value;
        list->GetValue(value, static_cast<unsigned>(row), 0);
        wxDataViewIconText cell;
        cell << value;
        EXPECT_EQ(cell.GetText().utf8_string(), cases[row].shown);
    }
    notifications->Destroy();
    gui::Settle();
    Logger::Get().ClearNotifications();
}

}  // namespace

namespace {

// The action editor's job choice and command field are one height, whichever kind is
// chosen and whichever action the editor opened with: choosing another kind enables the
// other field and nothing moves.
TEST(WindowLayoutTest, ActionEditorFieldsKeepOneHeight)
{
    ASSERT_NE(gui::Frame(), nullptr);
    static Job job;
    job = gui::MakeManualJob("Action Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    const struct {
        const char* name;
        int kind;
        BackupAction action;
    } cases[] = {
        {"new pre backup action", 0, BackupAction()},
        {"rush post backup action", 1, {BackupActionType::RushJob, "Action: Rush job: Action Job", "", "Action Job"}},
        {"command", 0, {BackupActionType::RunCommand, "Action: Command", "echo done", ""}},
    };
    int height = 0;  // of the fields in the first window
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* editor = new BackupActionDialog(gui::Frame(), "Backup action", &job, c.kind, c.action);
        editor->Show();
        gui::Settle();
        wxWindow* choice = wxWindow::FindWindowByName("JobChoice", editor);
        wxWindow* command = wxWindow::FindWindowByName("CommandText", editor);
        ASSERT_TRUE(choice && command);
        const int top = command->GetPosition().y;
        for (const char* radio : {"RushRadio", "CommandRadio", "ShutdownRadio", "RushRadio"}) {
            SCOPED_TRACE(radio);
            auto* button = dynamic_cast<wxRadioButton*>(wxWindow::FindWindowByName(radio, editor));
            ASSERT_NE(button, nullptr);
            button->SetValue(true);
            editor->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            gui::Settle();
            EXPECT_EQ(choice->GetSize().y, command->GetSize().y) << "side by side in one column";
            EXPECT_GE(choice->GetSize().y, ToolkitMinimum(choice).y);
            EXPECT_GE(command->GetSize().y, ToolkitMinimum(command).y);
            EXPECT_EQ(command->GetPosition().y, top) << "the command field moved";
            if (height == 0)
                height = command->GetSize().y;
            EXPECT_EQ(command->GetSize().y, height) << "another height than in the first editor";
        }
        editor->Destroy();
        gui::Settle();
    }
}

}  // namespace

namespace {

// Controls in a framed group that come nearer its frame than 12 px, or nearer each other
// than 6 px, as "label: what" lines.
std::vector<std::string> CrampedInFrames(wxWindow* window)
{
    std::vector<std::string> cramped;
    for (wxWindow* child : window->GetChildren()) {
        for (const std::string& inner : CrampedInFrames(child))
            cramped.push_back(inner);
        auto* frame = dynamic_cast<wxStaticBox*>(child);
        if (!frame || !frame->IsShownOnScreen() || !frame->GetLabel().empty())
            continue;  // a titled frame's top is its title's
        const int inside = frame->FromDIP(12);
        const int between = frame->FromDIP(6);
        std::vector<wxRect> rows;
        for (wxWindow* control : frame->GetChildren())
            if (control->IsShown())
                rows.push_back(control->GetRect());
        for (const wxRect& rect : rows) {
            const std::string where = wxString::Format("at %d,%d %dx%d in %dx%d", rect.x, rect.y, rect.width,
                                                       rect.height, frame->GetSize().x, frame->GetSize().y)
                                          .utf8_string();
            if (rect.x < inside || rect.y < inside || rect.GetRight() + 1 > frame->GetSize().x - inside ||
                rect.GetBottom() + 1 > frame->GetSize().y - inside)
                cramped.push_back("near the frame " + where);
            for (const wxRect& other : rows)
                if (other.y > rect.y && other.y < rect.GetBottom() + 1 + between && other.x <= rect.GetRight() &&
                    other.GetRight() >= rect.x)
                    cramped.push_back("near the row below " + where);
        }
    }
    return cramped;
}

// The small windows' framed groups (the smart chooser's two kinds, the about box's facts,
// the column chooser) keep their texts and buttons 12 px inside the frame and 6 px apart,
// in English and with the longer German texts.
TEST(WindowLayoutTest, FramedGroupsKeepTheirPadding)
{
    ASSERT_NE(gui::Frame(), nullptr);
    GermanTexts german;
    ASSERT_TRUE(german.Loaded());
    for (const NamedWindow& small : SmallWindows()) {
        for (const bool inGerman : {false, true}) {
            SCOPED_TRACE(std::string(small.name) + (inGerman ? " (German)" : ""));
            wxTopLevelWindow* window = small.make();
            if (inGerman) {
                german.Relabel(window);
                german.RelabelTexts(window);
            }
            window->Show();
            gui::Settle();
            const std::vector<std::string> cramped = CrampedInFrames(window);
            EXPECT_TRUE(cramped.empty()) << Joined(cramped);
            window->Destroy();
            gui::Settle();
        }
    }
}

}  // namespace

namespace {

// Shown buttons of `window` that are not flat ones (the toolkit draws them framed, whatever
// style they are given once made), by label.
std::vector<std::string> FramedButtons(wxWindow* window)
{
    std::vector<std::string> framed;
    ForEachButton(window, [&](wxButton* button) {
        if (button->IsShownOnScreen() && !dynamic_cast<DialogParts::BorderlessButton*>(button))
            framed.push_back("'" + button->GetLabelText().utf8_string() + "'");
    });
    return framed;
}

// Notes the message of the toolkit's folder chooser and closes it.
class NoteFolderChooser : public wxExpectModalBase<wxDirDialog> {
public:
    explicit NoteFolderChooser(wxString& message) : m_Message(message) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        m_Message = dialog->GetMessage();
        return wxID_CANCEL;
    }

private:
    wxString& m_Message;
};

// Where the flat accent buttons are the window's own, the folder pickers' Browse buttons
// and a dialog's standard OK and Cancel are flat too: no framed button beside flat ones.
TEST(WindowLayoutTest, ButtonsSideBySideShareOneStyle)
{
    ASSERT_NE(gui::Frame(), nullptr);
    static Job job;
    job = gui::MakeManualJob("Style Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    const struct {
        const char* name;
        std::function<wxTopLevelWindow*()> make;
        std::function<void(wxTopLevelWindow*)> show;
    } cases[] = {
        {"settings, general", [] { return new SettingsDialog(gui::Frame()); }, [](wxTopLevelWindow*) {}},
        {"settings, logs", [] { return new SettingsDialog(gui::Frame()); },
         [](wxTopLevelWindow* window) {
             dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("MainListbook", window))->ChangeSelection(2);
         }},
        {"job editor, locations",
         [] {
             auto* editor = new JobDialog(gui::Frame());
             editor->OpenJob(gui::Frame(), job, false);
             return editor;
         },
         [](wxTopLevelWindow* window) { static_cast<JobDialog*>(window)->SelectPage(EditorPage::Locations); }},
        {"destination chooser", [] { return new SelectUserBackupDestinationDialog(); }, [](wxTopLevelWindow*) {}},
        {"text entry",
         [] { return new HarbTextEntryDialog(gui::Frame(), "Enter a new title: ", "Edit title", "Style Job"); },
         [](wxTopLevelWindow*) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxTopLevelWindow* window = c.make();
        window->Show();
        c.show(window);
        gui::Settle();
        const std::vector<std::string> framed = FramedButtons(window);
        EXPECT_TRUE(framed.empty()) << Joined(framed);
        window->Destroy();
        gui::Settle();
    }

    // The flat Browse opens the picker's own folder chooser.
    auto* chooser = new SelectUserBackupDestinationDialog();
    chooser->Show();
    gui::Settle();
    wxButton* browse = nullptr;
    ForEachButton(chooser, [&](wxButton* button) {
        if (button->IsShown() && button->GetLabelText() == wxGetTranslation("Browse", "wxstd"))
            browse = button;
    });
    ASSERT_NE(browse, nullptr);
    wxString message;
    wxTEST_DIALOG(
        {
            wxCommandEvent click(wxEVT_BUTTON, browse->GetId());
            click.SetEventObject(browse);
            browse->ProcessWindowEvent(click);
        },
        NoteFolderChooser(message));
    EXPECT_EQ(message, wxGetTranslation("Select a folder"));
    chooser->Destroy();
    gui::Settle();
}

}  // namespace

namespace {

// The foot rows follow the desktop's order: in each window whose foot row holds Cancel,
// the row ends with Cancel and then the affirmative button, the last one nearest the
// window's right edge; a lone Close stands at the end too.
TEST(WindowLayoutTest, FootRowsEndWithCancelThenTheAffirmativeButton)
{
    ASSERT_NE(gui::Frame(), nullptr);
    std::vector<NamedWindow> cases = SmallWindows();
    cases.push_back({"settings", [] { return new SettingsDialog(gui::Frame()); }});
    cases.push_back({"date range", [] {
                         return new DateRangeSelectorDialog(gui::Frame(), wxDateTime(1, wxDateTime::Dec, 2026),
                                                            wxDateTime(5, wxDateTime::Dec, 2026));
                     }});
    cases.push_back({"storage services", [] { return new SelectServiceLinkDialog(gui::Frame()); }});
    const wxString dismissing[] = {wxGetTranslation("Cancel"), wxGetTranslation("Close")};
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxTopLevelWindow* window = c.make();
        window->Show();
        gui::Settle();
        // The shown buttons on the lowest line of buttons, left to right.
        std::vector<wxButton*> buttons;
        int lowest = -1;
        ForEachButton(window, [&](wxButton* button) {
            if (!button->IsShownOnScreen() || button->GetLabelText().empty())
                return;
            const int top = button->GetScreenRect().GetTop();
            if (top > lowest + 4) {
                lowest = top;
                buttons.clear();
            }
            if (std::abs(top - lowest) <= 4)
                buttons.push_back(button);
        });
        std::sort(buttons.begin(), buttons.end(),
                  [](wxButton* a, wxButton* b) { return a->GetScreenRect().x < b->GetScreenRect().x; });
        const auto dismisses = [&](wxButton* button) {
            return std::find(std::begin(dismissing), std::end(dismissing), button->GetLabelText()) !=
                   std::end(dismissing);
        };
        const auto found = std::find_if(buttons.begin(), buttons.end(), dismisses);
        if (found != buttons.end()) {
            ++rows;
            const std::size_t at = static_cast<std::size_t>(found - buttons.begin());
            std::string labels;
            for (wxButton* button : buttons)
                labels += "'" + button->GetLabelText().utf8_string() + "' ";
            EXPECT_GE(at + 2, buttons.size()) << "Cancel or Close ends the row, or comes just before the last button: "
                                               << labels;
            const wxRect last = buttons.back()->GetScreenRect();
            const wxRect client(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
            EXPECT_GE(last.GetRight(), client.GetRight() - window->FromDIP(40)) << "at the end of the row: " << labels;
        }
        window->Destroy();
        gui::Settle();
    }
    EXPECT_GE(rows, 12) << "rows with Cancel or Close seen";
}

// Labels are never all capitals except those the program is given that way: the shouted
// texts listed here and names that are written so (units and two-letter words such as
// "MB" and "OR" aside). A label in capitals anywhere else (a button, heading, check box or
// page title) is a fault of case.
TEST(WindowLayoutTest, NoLabelIsInCapitalsUnlessItIsGivenSo)
{
    ASSERT_NE(gui::Frame(), nullptr);
    static Job job;
    job = gui::MakeManualJob("Capitals Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    std::vector<NamedWindow> cases = SmallWindows();
    cases.push_back({"settings", [] { return new SettingsDialog(gui::Frame()); }});
    cases.push_back({"date range", [] {
                         return new DateRangeSelectorDialog(gui::Frame(), wxDateTime(1, wxDateTime::Dec, 2026),
                                                            wxDateTime(5, wxDateTime::Dec, 2026));
                     }});
    cases.push_back({"storage services", [] { return new SelectServiceLinkDialog(gui::Frame()); }});
    cases.push_back({"job editor", [] {
                         auto* editor = new JobDialog(gui::Frame());
                         editor->OpenJob(gui::Frame(), job, false);
                         return editor;
                     }});
    const std::vector<wxString> given = {"ALL TIME", "SAVE", "<PREV", "NEXT>", "START DATE", "END DATE",
                                         "SCHEDULES", "EVENTS", "GENERATE SECURE PASSWORD", "FTP/FTPS", "FTP",
                                         "AES", "NO LABEL"};
    const auto shouted = [&](const wxString& label) {
        int letters = 0;
        for (const wxUniChar c : label) {
            if (!wxIsalpha(c))
                continue;
            ++letters;
            if (!wxIsupper(c))
                return false;
        }
        return letters >= 3 && std::find(given.begin(), given.end(), label) == given.end();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxTopLevelWindow* window = c.make();
        window->Show();
        gui::Settle();
        std::vector<std::string> found;
        std::vector<wxWindow*> windows = {window};
        while (!windows.empty()) {
            wxWindow* at = windows.back();
            windows.pop_back();
            for (wxWindow* child : at->GetChildren())
                windows.push_back(child);
            if (auto* book = dynamic_cast<wxListbook*>(at))
                for (size_t page = 0; page < book->GetPageCount(); ++page)
                    if (shouted(book->GetPageText(page)))
                        found.push_back("page '" + book->GetPageText(page).utf8_string() + "'");
            if (dynamic_cast<wxControl*>(at) && !dynamic_cast<wxTextCtrl*>(at) && shouted(at->GetLabel()))
                found.push_back("'" + at->GetLabel().utf8_string() + "'");
        }
        EXPECT_TRUE(found.empty()) << Joined(found);
        window->Destroy();
        gui::Settle();
    }
}

// A flat button reads as a button beside the toolkit's own: a face that stands off the
// window and is tinted by the chosen accent, a label in
// the theme's ink, a deeper shade under the pointer and deeper still while pressed. Disabled
// (whether it got its colour before or after) it never looks like the enabled one beside it,
// and looks like it again once enabled.
TEST(WindowLayoutTest, FlatButtonsReadAsButtons)
{
    // What a button shows once its window has painted it: the toolkit paints at its own
    // pace, so a look is taken until it is `wanted` (or for a while, and the last one counts).
    const auto lookUntil = [](wxWindow* button, const std::function<bool(const gui::OnScreen&)>& wanted) {
        gui::OnScreen look;
        gui::PumpUntil(
            [&] {
                look = gui::LookOf(button, gui::Settle);
                return wanted(look);
            },
            std::chrono::seconds(5));
        return look;
    };
    const auto lightness = [](const std::string& rgb) {
        int red = 0, green = 0, blue = 0;
        std::sscanf(rgb.c_str(), "%d,%d,%d", &red, &green, &blue);
        return (red + green + blue) / 3;
    };
    const struct {
        const char* name;
        bool colourFirst;
    } cases[] = {{"coloured, then disabled", true}, {"disabled, then coloured", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new wxDialog(gui::Frame(), wxID_ANY, "Buttons");
        ApplySchemeBackground(dialog);
        auto* enabled = new DialogParts::BorderlessButton(dialog, "Enabled");
        auto* probe = new DialogParts::BorderlessButton(dialog, "Probe");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(enabled, 0, wxALL, 10);
        row->Add(probe, 0, wxALL, 10);
        dialog->SetSizerAndFit(row);
        ApplyAccentBackground(enabled);
        if (c.colourFirst)
            ApplyAccentBackground(probe);
        probe->Disable();
        if (!c.colourFirst)
            ApplyAccentBackground(probe);
        dialog->Show();
        EXPECT_EQ(enabled->GetOwnColour(), CurrentAccentColour());
        const std::string face = gui::Rgb(enabled->RestingColour());
        const gui::OnScreen bright = lookUntil(enabled, [&](const gui::OnScreen& look) { return look.fill == face; });
        EXPECT_EQ(bright.fill, face);
        EXPECT_NE(bright.fill, gui::Rgb(dialog->GetBackgroundColour())) << "the face stands off the window";
        EXPECT_LT(bright.darkest, lightness(bright.fill) - 100) << "a label that reads on its face";
        // Another accent gives another face: the setting still shows.
        const wxColour other = CurrentAccentColour() == wxColour(215, 21, 117) ? wxColour(57, 181, 74)
                                                                                : wxColour(215, 21, 117);
        auto* tinted = new DialogParts::BorderlessButton(dialog, "Other");
        tinted->SetBackgroundColour(other);
        EXPECT_NE(gui::Rgb(tinted->RestingColour()), face);
        tinted->Destroy();

        const gui::OnScreen faded = gui::LookOf(probe, gui::Settle);
        EXPECT_NE(faded.fill, bright.fill);
        EXPECT_GT(faded.darkest, bright.darkest + 40) << "a grey label";
        // Told apart at a glance: the enabled label reads as small text best does on its face, the
        // disabled one far less; the enabled face stands off the window, the disabled one
        // only as a faint slab that still shows where the button is, and the two faces differ
        // clearly.
        const std::string window = gui::Rgb(dialog->GetBackgroundColour());
        const double enabledInk = gui::ContrastRatio(bright.ink, bright.fill);
        const double fadedInk = gui::ContrastRatio(faded.ink, faded.fill);
        EXPECT_GE(enabledInk, 7.0) << bright.ink << " on " << bright.fill;
        EXPECT_LE(fadedInk, 3.0) << faded.ink << " on " << faded.fill;
        EXPECT_GE(enabledInk, 2 * fadedInk);
        EXPECT_GE(gui::ContrastRatio(bright.fill, window), 1.55) << bright.fill << " on " << window;
        EXPECT_GE(gui::ContrastRatio(faded.fill, window), 1.1) << faded.fill << " on " << window;
        EXPECT_LE(gui::ContrastRatio(faded.fill, window), 1.25) << faded.fill << " on " << window;
        EXPECT_GE(gui::ContrastRatio(bright.fill, faded.fill), 1.3) << bright.fill << " beside " << faded.fill;

        wxUIActionSimulator input;
        input.MouseMove(enabled->GetScreenRect().GetLeftTop() + wxPoint(4, 4));
        const gui::OnScreen hovered =
            lookUntil(enabled, [&](const gui::OnScreen& look) { return look.fill != bright.fill; });
        EXPECT_NE(hovered.fill, bright.fill) << "the pointer shows";
        input.MouseDown();
        const gui::OnScreen pressed =
            lookUntil(enabled, [&](const gui::OnScreen& look) { return look.fill != hovered.fill; });
        EXPECT_LT(lightness(pressed.fill), lightness(hovered.fill)) << "pressing shows";
        EXPECT_LT(lightness(hovered.fill), lightness(bright.fill));
        input.MouseUp();
        input.MouseMove(dialog->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
        gui::Settle();

        probe->Enable();
        const gui::OnScreen again = lookUntil(probe, [&](const gui::OnScreen& look) { return look.fill == face; });
        EXPECT_EQ(again.fill, face);
        EXPECT_LE(again.darkest, bright.darkest + 10);
        dialog->Destroy();
        gui::Settle();
    }
}

// Every text of a window, however deep.
void CollectTexts(wxWindow* window, std::vector<wxStaticText*>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            found.push_back(text);
        CollectTexts(child, found);
    }
}

// The dialogs' headings and labels show whole in English and German: none is given less
// width than its words need, and none reaches past its window's client area.
TEST(WindowLayoutTest, DialogTextsShowWholeInEveryLanguage)
{
    ASSERT_NE(gui::Frame(), nullptr);
    static Job job;
    job = gui::MakeManualJob("Whole Text Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    const NamedWindow windows[] = {
        {"device copy", [] { return new ConnectedStorageDevicesCopyFromDialog(gui::Frame()); }},
        {"device list", [] { return new ConnectedStorageDevicesDialog(gui::Frame(), &job); }},
        {"destination chooser", [] { return new SelectUserBackupDestinationDialog(); }},
        {"smart backup chooser", [] { return new CreateSmartBackupDialog(job); }},
        {"jobs export", [] { return new ImportExportDialog({"Whole Text Job"}, false); }},
        {"column settings", [] { return new ColumnSettingsDialog(); }},
        {"storage services", [] { return new SelectServiceLinkDialog(gui::Frame()); }},
        {"account choice", [] { return new SelectCloudStorageAccountsDialog(gui::Frame(), StorageService::Dropbox); }},
        {"newsletter", [] { return new NewsletterSignupDialog(gui::Frame()); }},
        {"about", [] { return new AboutDialog(gui::Frame()); }},
    };
    for (const bool german : {false, true}) {
        std::optional<gui::ScopedGermanCatalogue> catalogue;
        if (german) {
            catalogue.emplace();
            ASSERT_TRUE(catalogue->Loaded());
        }
        for (const NamedWindow& w : windows) {
            SCOPED_TRACE(std::string(w.name) + (german ? " (German)" : ""));
            wxTopLevelWindow* window = w.make();
            window->Show();
            gui::Settle();
            std::vector<wxStaticText*> texts;
            CollectTexts(window, texts);
            for (wxStaticText* text : texts) {
                if (!text->IsShownOnScreen() || text->GetLabel().empty() || text->HasFlag(wxST_ELLIPSIZE_MIDDLE) ||
                    text->HasFlag(wxST_ELLIPSIZE_END) || text->GetLabel().Contains("\n"))
                    continue;
                SCOPED_TRACE(text->GetLabel().utf8_string());
                EXPECT_GE(text->GetSize().x, text->GetTextExtent(text->GetLabel()).x);
                const wxRect inWindow(window->ScreenToClient(text->GetScreenPosition()), text->GetSize());
                EXPECT_LE(inWindow.GetRight(), window->GetClientSize().x);
            }
            window->Destroy();
            gui::Settle();
        }
    }
}

// A disabled default button fades as its disabled neighbours do, coloured or not, so it
// never reads as half enabled; enabled again, it shows the suggested face once more.
TEST(WindowLayoutTest, ADisabledDefaultButtonFadesLikeTheOthers)
{
    for (const bool coloured : {true, false}) {
        SCOPED_TRACE(coloured ? "coloured" : "toolkit face");
        auto* dialog = new wxDialog(gui::Frame(), wxID_ANY, "Buttons");
        ApplySchemeBackground(dialog);
        auto* plain = new DialogParts::BorderlessButton(dialog, "Plain");
        auto* chosen = new DialogParts::BorderlessButton(dialog, "Chosen");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(plain, 0, wxALL, 10);
        row->Add(chosen, 0, wxALL, 10);
        dialog->SetSizerAndFit(row);
        if (coloured) {
            ApplyAccentBackground(plain);
            ApplyAccentBackground(chosen);
        }
        chosen->SetDefault();
        plain->Disable();
        chosen->Disable();
        dialog->Show();
        gui::Settle();
        EXPECT_TRUE(chosen->IsSuggested());
        EXPECT_EQ(gui::Rgb(chosen->GetBackgroundColour()), gui::Rgb(plain->GetBackgroundColour()));
        EXPECT_EQ(gui::Rgb(chosen->GetForegroundColour()), gui::Rgb(plain->GetForegroundColour()));
        chosen->Enable();
        gui::Settle();
        EXPECT_EQ(gui::Rgb(chosen->GetBackgroundColour()),
                  gui::Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dialog->Destroy();
        gui::Settle();
    }
}

// The read-only range box of a main window page.
wxTextCtrl* RangeBoxOf(wxWindow* page)
{
    for (wxWindow* child : page->GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text->GetName() == "text" && !text->IsEditable())
            return text;
        if (wxTextCtrl* inner = RangeBoxOf(child))
            return inner;
    }
    return nullptr;
}

// The date-range box stays in one place when the Backups, Tests and Reports pages are
// switched: same screen rectangle on each.
TEST(WindowLayoutTest, DateRangeBoxesShareOnePlace)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxListbook* book = frame->GetMainListbook();
    const int before = book->GetSelection();
    const struct {
        const char* name;
        int page;
    } pages[] = {{"Backups", 2}, {"Tests", 3}, {"Reports", 4}};
    std::vector<wxRect> places;
    for (const auto& c : pages) {
        SCOPED_TRACE(c.name);
        book->SetSelection(c.page);
        gui::Settle();
        wxTextCtrl* box = RangeBoxOf(book->GetPage(c.page));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsShownOnScreen());
        places.push_back(box->GetScreenRect());
    }
    for (size_t i = 1; i < places.size(); ++i) {
        SCOPED_TRACE(pages[i].name);
        EXPECT_EQ(places[i].GetTopLeft(), places[0].GetTopLeft());
        EXPECT_EQ(places[i].GetSize(), places[0].GetSize());
    }
    book->SetSelection(before);
    gui::Settle();
}

// The range selector's columns add no border to the rows': the headings start under
// "Custom Date Range:", and SAVE follows the calendars after the borders of the calendar,
// the middle row, the last row and the button (5 each), no more.
TEST(WindowLayoutTest, DateRangeSelectorKeepsSaveUnderTheCalendars)
{
    ASSERT_NE(gui::Frame(), nullptr);
    auto* selector = new DateRangeSelectorDialog(gui::Frame(), wxDateTime(5, wxDateTime::Dec, 2026),
                                                 wxDateTime(19, wxDateTime::Dec, 2026));
    selector->Show();
    gui::Settle();
    const int border = selector->FromDIP(5);
    std::map<wxString, wxRect> labels;
    for (wxWindow* child : selector->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            labels[label->GetLabel()] = label->GetScreenRect();
    ASSERT_EQ(labels.count(_("Custom Date Range:")), 1u);
    ASSERT_EQ(labels.count(_("START DATE")), 1u);
    EXPECT_EQ(labels[_("START DATE")].x, labels[_("Custom Date Range:")].x);
    const int calendarsEnd = std::max(selector->GetStartCalendar()->GetScreenRect().GetBottom(),
                                      selector->GetEndCalendar()->GetScreenRect().GetBottom());
    const wxRect save = selector->GetSaveButton()->GetScreenRect();
    EXPECT_LE(save.y - calendarsEnd - 1, 4 * border);
    EXPECT_LE(selector->GetScreenRect().GetBottom() - save.GetBottom(), 2 * border + 1);
    selector->Destroy();
    gui::Settle();
}


// Every BorderlessButton of `window`, however deep.
void CollectFlatButtons(wxWindow* window, std::vector<DialogParts::BorderlessButton*>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* button = dynamic_cast<DialogParts::BorderlessButton*>(child))
            found.push_back(button);
        CollectFlatButtons(child, found);
    }
}

// The affirmative button of each dialog is its default (the one Enter presses), and only it
// is drawn as the theme marks a suggested action: in the selection colour, with the
// selection's label colour; every other button keeps the plain face, and so does a default
// that only dismisses. A page book's current page lends its Next (or Save) the default;
// switching pages moves it.
TEST(WindowLayoutTest, TheAffirmativeButtonIsTheDefaultAndDrawnAsOne)
{
    ASSERT_NE(gui::Frame(), nullptr);
    static Job job;
    job = gui::MakeManualJob("Default Button Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    const struct {
        const char* name;
        std::function<wxTopLevelWindow*()> make;
        const char* affirmative;
        bool suggested = true;
    } cases[] = {
        {"devices", [] { return new ConnectedStorageDevicesDialog(gui::Frame(), &job); }, "Save"},
        {"date range",
         [] {
             return new DateRangeSelectorDialog(gui::Frame(), wxDateTime(5, wxDateTime::Dec, 2026),
                                                wxDateTime(19, wxDateTime::Dec, 2026));
         },
         "SAVE"},
        {"keyboard shortcuts", [] { return new KeyboardShortcutsDialog(gui::Frame()); }, "Close"},
        {"about", [] { return new AboutDialog(gui::Frame()); }, "OK"},
        {"column settings", [] { return new ColumnSettingsDialog(); }, "OK"},
        {"smart backup chooser", [] { return new CreateSmartBackupDialog(job); }, "Cancel", false},
        {"storage services", [] { return new SelectServiceLinkDialog(gui::Frame()); }, "Add Service"},
        {"updates",
         [] {
             UpdateInfo offer;
             offer.m_Major = 3;
             offer.m_Notes = {"New:", "Faster restores"};
             return new UpdatesDialog(offer);
         },
         "Download Harbell"},
        {"schedule editor", [] { return new SchedulesDialog(gui::Frame()); }, "Next"},
        {"job history", [] { return new LogListDialog(gui::Frame(), job, nullptr); }, "Close"},
        {"notifications", [] { return new NotificationsDialog(gui::Frame()); }, "Close"},
        {"settings", [] { return new SettingsDialog(gui::Frame()); }, "Save"},
        {"first run", [] { return new FirstTimeUseDialog(gui::Frame()); }, "Next"},
        {"jobs export", [] { return new ImportExportDialog({"Default Button Job"}, false); }, "Export"},
        {"jobs import", [] { return new ImportExportDialog({"Default Button Job"}, true); }, "Import"},
        {"device copy", [] { return new ConnectedStorageDevicesCopyFromDialog(gui::Frame()); }, "Copy devices"},
        {"FTP server", [] { return new FTPServerInfoDialog(gui::Frame()); }, "Save"},
        {"mail settings", [] { return new EmailSettingsDialog(gui::Frame()); }, "Save"},
        {"remote accounts", [] { return new ManageCloudStorageAccountsDialog(gui::Frame()); }, "Close"},
    };
    const wxColour suggested = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // The pointer off every window: a button under it is shaded as the pointer's, whatever
    // its face at rest.
    wxUIActionSimulator().MouseMove(0, 0);
    gui::Settle();
    const auto check = [&](wxTopLevelWindow* window, const wxString& affirmative, bool suggestedFace) {
        // A page book settles which page shows over a few rounds of the event loop.
        gui::PumpUntil(
            [&] {
                auto* button = dynamic_cast<wxButton*>(window->GetDefaultItem());
                return button && button->GetLabelText() == affirmative;
            },
            2s);
        auto* chosen = dynamic_cast<DialogParts::BorderlessButton*>(window->GetDefaultItem());
        ASSERT_NE(chosen, nullptr) << "no default button";
        EXPECT_EQ(chosen->GetLabelText(), affirmative);
        EXPECT_TRUE(chosen->IsShownOnScreen());
        std::vector<DialogParts::BorderlessButton*> buttons;
        CollectFlatButtons(window, buttons);
        for (DialogParts::BorderlessButton* button : buttons) {
            SCOPED_TRACE(button->GetLabelText().utf8_string());
            EXPECT_EQ(button->IsDefaultButton(), button == chosen);
            EXPECT_EQ(button->IsSuggested(), button == chosen && suggestedFace);
            if (button->IsThisEnabled()) {
                EXPECT_EQ(button->GetBackgroundColour() == suggested, button->IsSuggested());
            }
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxTopLevelWindow* window = c.make();
        window->Show();
        gui::Settle();
        // The editor opens on the page it was last left on.
        if (auto* editor = dynamic_cast<SchedulesDialog*>(window))
            editor->SelectPage(SchedulePage::Basics);
        check(window, wxGetTranslation(c.affirmative), c.suggested);
        // The last first-run page finishes: the same button, still the default.
        if (dynamic_cast<FirstTimeUseDialog*>(window)) {
            auto* book = dynamic_cast<wxListbook*>(window->FindWindow("MainListBook"));
            ASSERT_NE(book, nullptr);
            book->SetSelection(book->GetPageCount() - 1);
            gui::Settle();
            check(window, wxGetTranslation("Finish"), true);
        }
        if (auto* editor = dynamic_cast<SchedulesDialog*>(window)) {
            editor->SelectPage(SchedulePage::When);
            gui::Settle();
            check(window, wxGetTranslation("Save"), true);
            editor->SelectPage(SchedulePage::Basics);
            gui::Settle();
            check(window, wxGetTranslation("Next"), true);
        }
        window->Destroy();
        gui::Settle();
    }
}

// The sources and action editors have no default button: Enter in their fields saves nothing.
// Their Save is still drawn as the suggested action, as every dialog's affirmative button.
TEST(WindowLayoutTest, TheSourcesAndActionEditorsHaveNoDefaultButton)
{
    ASSERT_NE(gui::Frame(), nullptr);
    static Job job;
    job = gui::MakeManualJob("No Default Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    const std::function<wxTopLevelWindow*()> makers[] = {
        [] { return new ManageSourcesDialog(gui::Frame(), &job); },
        [] { return new BackupActionDialog(gui::Frame(), "Pre backup action", &job, 0, BackupAction()); },
    };
    for (const auto& make : makers) {
        wxTopLevelWindow* window = make();
        window->Show();
        gui::Settle();
        SCOPED_TRACE(window->GetName().utf8_string());
        std::vector<DialogParts::BorderlessButton*> buttons;
        CollectFlatButtons(window, buttons);
        EXPECT_FALSE(buttons.empty());
        EXPECT_EQ(window->GetDefaultItem(), nullptr);
        for (DialogParts::BorderlessButton* button : buttons) {
            EXPECT_FALSE(button->IsDefaultButton()) << button->GetLabelText().utf8_string();
            EXPECT_EQ(button->IsSuggested(), button->GetName() == "SaveButton") << button->GetLabelText().utf8_string();
            if (button->IsThisEnabled()) {
                EXPECT_EQ(button->GetBackgroundColour() == wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT),
                          button->IsSuggested());
            }
        }
        window->Destroy();
        gui::Settle();
    }
}

// The account choice's buttons end where its list does, not 5 px beyond it.
TEST(WindowLayoutTest, AccountChoiceButtonsEndWithTheList)
{
    ASSERT_NE(gui::Frame(), nullptr);
    auto* chooser = new SelectCloudStorageAccountsDialog(gui::Frame(), StorageService::Dropbox);
    chooser->Show();
    gui::Settle();
    wxWindow* list = wxWindow::FindWindowByName("AccountList", chooser);
    wxWindow* select = wxWindow::FindWindowByName("Select", chooser);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetScreenRect().GetRight(), list->GetScreenRect().GetRight());
    chooser->Destroy();
    gui::Settle();
}

}  // namespace
