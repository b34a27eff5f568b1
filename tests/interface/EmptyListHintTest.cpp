// The text over an empty list: it looks like its list, paints its text, takes no focus,
// sits centred over the list and never outside it; the main window keeps one per list,
// centred when the list is resized.

#include <chrono>

#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/listbook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "interface/common/HarbEmptyWindowInfoText.h"
#include "interface/editors/JobDialog.h"
#include "tests/interface/DialogDriving.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"

namespace {

TEST(EmptyListHintTest, CentringHalvesTowardZero)
{
    struct Case {
        int W, H, w, h, x, y;
    };
    const Case cases[] = {
        {400, 300, 100, 20, 150, 140},
        {401, 301, 101, 21, 150, 140},  // 200 - 50, 150 - 10
        {100, 50, 301, 20, -100, 15},   // longer than the list: negative x, clipped
    };
    for (const Case& c : cases) {
        const HintPosition p = CentreHint(c.W, c.H, c.w, c.h);
        EXPECT_EQ(p.X, c.x);
        EXPECT_EQ(p.Y, c.y);
    }
}

using namespace std::chrono_literals;

const wxColour kText(200, 0, 0);
const wxColour kBackground(235, 245, 255);

// A shown window with an empty list on a panel, and a text field beside it to hold the focus.
struct ListWindow {
    wxFrame* Frame = new wxFrame(nullptr, wxID_ANY, "hint", wxPoint(40, 40), wxSize(560, 360));
    wxPanel* Panel = new wxPanel(Frame);
    wxDataViewListCtrl* List = new wxDataViewListCtrl(Panel, wxID_ANY, wxPoint(20, 20), wxSize(400, 200));
    wxTextCtrl* Field = new wxTextCtrl(Panel, wxID_ANY, "", wxPoint(20, 260), wxSize(200, -1));

    ListWindow()
    {
        List->AppendTextColumn("Title");
        List->SetFont(wxFontInfo(14).Bold());
        List->SetForegroundColour(kText);
        List->SetBackgroundColour(kBackground);
        Frame->Show();
        gui::PumpUntil([&] { return List->IsShownOnScreen(); }, 10s);
        gui::Settle();
    }
    ~ListWindow() { Frame->Destroy(); }
};

// Pixels of the window's text colour (reddish, allowing for smoothing) in what the screen shows of it.
int TextPixels(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    int count = 0;
    for (unsigned long pixel : gui::ScreenPixels(rect.x, rect.y, rect.width, rect.height)) {
        const unsigned long red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
        if (red > 150 && green < 120 && blue < 120)
            ++count;
    }
    return count;
}

TEST(EmptyListHintTest, LooksLikeItsListPaintsItsTextAndTakesNoFocus)
{
    ListWindow window;
    auto* hint = new HarbEmptyWindowInfoText(window.List, "No jobs available");
    EXPECT_EQ(hint->GetParent(), window.Panel);
    EXPECT_EQ(hint->GetControl(), window.List);
    EXPECT_EQ(hint->GetFont(), window.List->GetFont());
    EXPECT_EQ(hint->GetForegroundColour(), kText);
    EXPECT_EQ(hint->GetBackgroundColour(), kBackground);
    EXPECT_EQ(hint->GetTextSize(), window.List->GetTextExtent("No jobs available"));

    ASSERT_TRUE(hint->CentreOverControl());
    hint->Raise();
    gui::Settle();
    ASSERT_TRUE(hint->IsShownOnScreen());
    EXPECT_TRUE(gui::PumpUntil([&] { return TextPixels(hint) > 20; }, 10s)) << TextPixels(hint);

    // A click on it leaves the focus where it was.
    window.Field->SetFocus();
    gui::Settle();
    ASSERT_EQ(wxWindow::FindFocus(), window.Field);
    gui::ClickAt(hint, hint->GetClientSize().x / 2, hint->GetClientSize().y / 2);
    EXPECT_NE(wxWindow::FindFocus(), hint);
    EXPECT_FALSE(hint->AcceptsFocusFromKeyboard());

    // A replaced text is measured and painted anew: blanks show no text at all.
    hint->SetText("No Upcoming Tests, none at all");
    EXPECT_EQ(hint->GetText(), "No Upcoming Tests, none at all");
    EXPECT_EQ(hint->GetTextSize(), window.List->GetTextExtent("No Upcoming Tests, none at all"));
    hint->SetText("        ");
    hint->CentreOverControl();
    gui::Settle();
    ASSERT_TRUE(hint->IsShownOnScreen());
    EXPECT_TRUE(gui::PumpUntil([&] { return TextPixels(hint) == 0; }, 10s)) << TextPixels(hint);
}

TEST(EmptyListHintTest, SitsCentredOverTheListAndIsCutToIt)
{
    const struct {
        const char* name;
        wxSize list;
        const char* text;
    } cases[] = {
        {"fits", {400, 200}, "No Notifications"},
        {"odd sizes", {301, 151}, "No Recent Backups"},
        {"wider than the list", {90, 200}, "To add a job, click the \"Add Job\" button."},
    };
    ListWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.List->SetSize(c.list);
        gui::Settle();
        auto* hint = new HarbEmptyWindowInfoText(window.List, c.text);
        hint->CentreOverControl();
        const wxRect list = window.List->GetRect();
        const wxRect placed = hint->GetRect();
        const wxSize text = hint->GetTextSize();
        EXPECT_TRUE(list.Contains(placed));
        EXPECT_EQ(placed.width, std::min(text.x, list.width));
        EXPECT_EQ(placed.height, text.y);
        // Centred over the list's client area, to the pixel the halving loses.
        const wxPoint client = window.List->GetPosition() + window.List->GetClientAreaOrigin();
        const wxSize clientSize = window.List->GetClientSize();
        EXPECT_NEAR(placed.x + placed.width / 2.0, client.x + clientSize.x / 2.0, 1.0);
        EXPECT_NEAR(placed.y + placed.height / 2.0, client.y + clientSize.y / 2.0, 1.0);
        // Placing it again where it is changes nothing (so nothing is repainted).
        EXPECT_FALSE(hint->CentreOverControl());
        hint->Destroy();
    }
}

// A hint that would come nearer than 12 pixels to the list's edges goes on more lines,
// each clear of the edges and centred; one that keeps clear stays on one line.
TEST(EmptyListHintTest, BreaksOntoMoreLinesBeforeNearingTheEdges)
{
    const wxString text = "To view a report, select it in the list of reports";
    ListWindow window;
    const int width = window.List->GetTextExtent(text).x;
    const struct {
        const char* name;
        int list;
        bool wraps;
    } cases[] = {
        {"room to spare", width + 60, false},
        {"closer than 12 pixels", width + 14, true},
        {"half as wide", width / 2 + 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.List->SetSize(c.list, 200);
        gui::Settle();
        auto* hint = new HarbEmptyWindowInfoText(window.List, text);
        hint->CentreOverControl();
        const wxArrayString lines = wxSplit(hint->GetShownText(), '\n', '\0');
        EXPECT_EQ(lines.size() > 1, c.wraps) << hint->GetShownText();
        EXPECT_EQ(wxJoin(lines, ' ', '\0'), text);
        const int room = window.List->GetClientSize().x - 2 * hint->FromDIP(12);
        for (const wxString& line : lines)
            EXPECT_LE(hint->GetTextExtent(line).x, room) << line;
        EXPECT_TRUE(window.List->GetRect().Contains(hint->GetRect()));
        hint->Destroy();
    }
}

// Hints over the main window's lists, found as the windows laid over them.
std::vector<HarbEmptyWindowInfoText*> HintsOver(wxWindow* list)
{
    std::vector<HarbEmptyWindowInfoText*> hints;
    for (wxWindow* child : list->GetParent()->GetChildren())
        if (auto* hint = dynamic_cast<HarbEmptyWindowInfoText*>(child); hint && hint->GetControl() == list)
            hints.push_back(hint);
    return hints;
}

TEST(EmptyListHintTest, MainWindowKeepsOneCentredHintPerEmptyList)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxListbook* book = frame->GetMainListbook();
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (book->GetPageText(i) == "Dashboard")
            book->SetSelection(i);
    wxDataViewListCtrl* list = frame->GetUpcomingTestsList();
    ASSERT_TRUE(gui::PumpUntil([&] { return list->IsShownOnScreen() && HintsOver(list).size() == 1; }, 10s));
    ASSERT_EQ(list->GetItemCount(), 0);

    const wxRect before = frame->GetRect();
    for (const wxSize size : {wxSize(before.width - 160, before.height - 120), before.GetSize()}) {
        frame->SetSize(size);
        // Refreshed many times over: still one hint, centred over the list as it now is.
        gui::PumpUntil([&] {
            const auto hints = HintsOver(list);
            return hints.size() == 1 && hints[0]->IsShown() &&
                   std::abs(hints[0]->GetRect().GetX() + hints[0]->GetRect().GetWidth() / 2 -
                            (list->GetPosition().x + list->GetClientSize().x / 2)) <= 1;
        }, 10s);
        const auto hints = HintsOver(list);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0]->GetText(), "No Upcoming Tests");
        EXPECT_TRUE(list->GetRect().Contains(hints[0]->GetRect()));
        EXPECT_NEAR(hints[0]->GetRect().GetX() + hints[0]->GetRect().GetWidth() / 2.0,
                    list->GetPosition().x + list->GetClientAreaOrigin().x + list->GetClientSize().x / 2.0, 1.0);
        EXPECT_NEAR(hints[0]->GetRect().GetY() + hints[0]->GetRect().GetHeight() / 2.0,
                    list->GetPosition().y + list->GetClientAreaOrigin().y + list->GetClientSize().y / 2.0, 1.0);
    }
    EXPECT_EQ(frame->GetRect(), before);
}

// The Tests page's test list and job pane and the Backups page's job pane show their hints:
// what to select while the pane has jobs, and "No jobs available" over an empty pane.
TEST(EmptyListHintTest, TestsAndBackupsPagesHintOverTheirJobPanesAndTestList)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxListbook* book = frame->GetMainListbook();
    auto showPage = [&](const wxString& name) {
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (book->GetPageText(i) == name)
                book->SetSelection(i);
    };
    auto hintOver = [](wxWindow* list) -> wxString {
        const auto hints = HintsOver(list);
        if (hints.size() > 1)
            return "(several hints)";
        return hints.empty() || !hints[0]->IsShown() ? wxString() : hints[0]->GetText();
    };
    const wxString addJob = "To add a job, click the \"Add Job\" button.";

    showPage("Tests");
    frame->ShowTestManagerPage();
    wxDataViewListCtrl* pane = frame->GetTestsLeftPaneList();
    wxDataViewListCtrl* tests = frame->GetTestList();
    ASSERT_GT(pane->GetItemCount(), 0);
    EXPECT_TRUE(gui::PumpUntil([&] { return hintOver(tests) == "To view tests, select a job from the list"; }, 10s))
        << hintOver(tests);
    EXPECT_EQ(hintOver(pane), "");
    pane->DeleteAllItems();
    EXPECT_TRUE(gui::PumpUntil([&] { return hintOver(pane) == "No jobs available" && hintOver(tests) == addJob; }, 10s))
        << hintOver(pane) << " / " << hintOver(tests);
    frame->ShowTestManagerPage();
    EXPECT_TRUE(gui::PumpUntil([&] { return hintOver(pane).empty(); }, 10s)) << hintOver(pane);

    showPage("Backups");
    frame->ShowBackupManagerPage();
    pane = frame->GetBackupsLeftPaneList();
    ASSERT_GT(pane->GetItemCount(), 0);
    EXPECT_TRUE(gui::PumpUntil(
        [&] { return hintOver(frame->GetBackupList()) == "To view backups, select a job from the list"; }, 10s));
    EXPECT_EQ(hintOver(pane), "");
    pane->DeleteAllItems();
    EXPECT_TRUE(gui::PumpUntil([&] { return hintOver(pane) == "No jobs available"; }, 10s)) << hintOver(pane);
    frame->ShowBackupManagerPage();
    EXPECT_TRUE(gui::PumpUntil([&] { return hintOver(pane).empty(); }, 10s)) << hintOver(pane);
}

// The job list's hint follows the list itself: emptied with no category chosen, as on a
// fresh start without jobs, it says how to add a job.
TEST(EmptyListHintTest, TheJobListHintFollowsTheList)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxListbook* book = frame->GetMainListbook();
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (book->GetPageText(i) == "Jobs")
            book->SetSelection(i);
    frame->ShowJobManagerPage();
    wxDataViewListCtrl* jobs = frame->GetJobList();
    wxDataViewListCtrl* categories = frame->GetJobsLeftPaneList();
    auto hintOver = [](wxWindow* list) -> wxString {
        const auto hints = HintsOver(list);
        return hints.size() == 1 && hints[0]->IsShown() ? hints[0]->GetText() : wxString(hints.empty() ? "" : "?");
    };
    ASSERT_TRUE(gui::PumpUntil([&] { return jobs->GetItemCount() > 0 && hintOver(jobs).empty(); }, 10s));

    categories->UnselectAll();
    jobs->DeleteAllItems();
    EXPECT_TRUE(gui::PumpUntil([&] { return hintOver(jobs) == "To add a job, click the \"Add Job\" button."; }, 10s))
        << hintOver(jobs);

    // Back as it was: no category chosen lists all jobs again.
    wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, categories, wxDataViewItem());
    categories->ProcessWindowEvent(changed);
    EXPECT_TRUE(gui::PumpUntil([&] { return jobs->GetItemCount() > 0 && hintOver(jobs).empty(); }, 10s));
}

}  // namespace

namespace {

// The job editor's schedule, action and exclusion lists say what they would hold while they
// are empty, and only then; each hint stands over its own list.
TEST(EmptyListHintTest, JobEditorListsHintWhileEmpty)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const Job bare = gui::MakeManualJob("Hint Job", gui::GetFixture().Source, gui::GetFixture().Destination);
    Job withAction = bare;
    BackupAction action;
    action.Type = BackupActionType::Shutdown;
    action.DisplayText = "Shutdown";
    withAction.PreBackupActions.push_back(action);
    withAction.ExcludedFiles.push_back("/tmp/excluded.txt");
    const struct {
        const char* name;
        const Job& job;
        bool preHint;
    } cases[] = {{"no actions or exclusions", bare, true},
                 {"an action before the backup and an excluded file", withAction, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* editor = new JobDialog(gui::Frame());
        editor->OpenJob(gui::Frame(), c.job, false);
        editor->Show();
        const struct {
            EditorPage page;
            const char* list;
            bool hinted;
        } lists[] = {{EditorPage::Activities, "dvListCtrlSchedules", true},
                     {EditorPage::Actions, "listBoxPreActions", c.preHint},
                     {EditorPage::Actions, "listBoxPostActions", true},
                     {EditorPage::Filters, "listBoxExcludedFiles", c.preHint},
                     {EditorPage::Filters, "listBoxExcludedFolders", true}};
        for (const auto& l : lists) {
            SCOPED_TRACE(l.list);
            editor->SelectPage(l.page);
            auto* list = gui::FindNamed<wxWindow>(editor, l.list);
            ASSERT_NE(list, nullptr);
            // The schedules are the first page of the Activities book, which keeps the page
            // it was left on.
            if (auto* book = dynamic_cast<wxListbook*>(list->GetParent()->GetParent()))
                book->ChangeSelection(static_cast<size_t>(book->FindPage(list->GetParent())));
            const auto shown = [&] {
                for (HarbEmptyWindowInfoText* hint : HintsOver(list))
                    if (hint->IsShownOnScreen())
                        return hint;
                return static_cast<HarbEmptyWindowInfoText*>(nullptr);
            };
            gui::PumpUntil([&] { return list->IsShownOnScreen() && (shown() != nullptr) == l.hinted; }, 10s);
            HarbEmptyWindowInfoText* hint = shown();
            std::string seen;
            for (HarbEmptyWindowInfoText* each : HintsOver(list))
                seen += wxString::Format(" hint shown %d on screen %d at %d,%d %dx%d;", each->IsShown(),
                                         each->IsShownOnScreen(), each->GetRect().x, each->GetRect().y,
                                         each->GetRect().width, each->GetRect().height)
                            .utf8_string();
            EXPECT_EQ(hint != nullptr, l.hinted)
                << "list on screen " << list->IsShownOnScreen() << " at " << list->GetRect().x << ","
                << list->GetRect().y << " " << list->GetRect().width << "x" << list->GetRect().height << seen;
            if (hint) {
                EXPECT_TRUE(hint->GetText().EndsWith(".")) << hint->GetText();
                EXPECT_TRUE(list->GetRect().Contains(hint->GetRect()));
            }
        }
        editor->Destroy();
        gui::Settle();
    }
}

}  // namespace
