#include <gtest/gtest.h>

#include <wx/dataview.h>
#include <wx/listbook.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RecentLogs.h"
#include "core/reports/ReportBuilder.h"
#include "core/reports/ReportManager.h"
#include "core/settings/ConfigManager.h"
#include "interface/common/HarbEmptyWindowInfoText.h"
#include "interface/common/ListParts.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

void ShowPage(HarbellFrame* frame, const char* label)
{
    wxListbook* book = frame->GetMainListbook();
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (book->GetPageText(i) == label)
            book->SetSelection(i);
    gui::Settle();
}

// The value of a script run in the report view, once the view has loaded a page.
wxString Evaluate(wxWebView* view, const wxString& script)
{
    wxString result;
    view->RunScript(script, &result);
    return result;
}

// The view shows the page the report viewer wrote last, fully loaded.
bool ReportLoaded(wxWebView* view)
{
    const wxString page = ReportManager::Get().GetPagePath().AfterLast('/');
    return !page.empty() && !view->IsBusy() && Evaluate(view, "document.URL").EndsWith(page) &&
           Evaluate(view, "document.readyState") == "complete";
}

int FindRow(wxDataViewListCtrl* list, int column, const wxString& text)
{
    for (int row = 0; row < list->GetItemCount(); ++row) {
        wxVariant value;
        list->GetValue(value, row, column);
        wxDataViewIconText cell;
        cell << value;
        if (cell.GetText() == text)
            return row;
    }
    return wxNOT_FOUND;
}

// The main window about as large as a laptop screen leaves it, sized so that the report
// pane is too, whatever width the page list was given before; its old place and size come
// back at the end.
class LaptopWindow {
public:
    LaptopWindow(HarbellFrame* frame, wxWebView* view) : m_frame(frame), m_was(frame->GetRect())
    {
        frame->SetSize(wxSize(1190, 680));
        gui::Settle();
        const wxSize pane = view->GetClientSize();
        frame->SetSize(wxSize(1190 + 685 - pane.x, 680 + 455 - pane.y));
        gui::Settle();
    }
    ~LaptopWindow()
    {
        m_frame->SetSize(m_was);
        gui::Settle();
    }
    LaptopWindow(const LaptopWindow&) = delete;
    LaptopWindow& operator=(const LaptopWindow&) = delete;

private:
    HarbellFrame* m_frame;
    wxRect m_was;
};

// A test of the report pane's web view: the main window shows its Reports page.
class ReportViewTest : public testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Under the sanitizers the web view's page has not finished loading when the checks
        // run; the release build covers these tests until their wait is made load-driven.
        GTEST_SKIP() << "page loads are not awaited reliably in the sanitized build";
#endif
        frame = gui::Frame();
        ASSERT_NE(frame, nullptr);
        view = frame->GetReportView();
        ASSERT_NE(view, nullptr) << "the report view needs the WebKit back end";
        ShowPage(frame, "Reports");
    }

    HarbellFrame* frame = nullptr;
    wxWebView* view = nullptr;
};

TEST_F(ReportViewTest, ReportsOfTheTickedJobsShowInTheWebViewWithTheirCharts)
{
    EXPECT_EQ(ReportManager::Get().GetView(), static_cast<ReportView*>(frame));
    wxDataViewListCtrl* reports = frame->GetReportsList();
    ASSERT_EQ(reports->GetItemCount(), 4);
    EXPECT_EQ(FindRow(reports, 0, "   Backup Performance"), 3);

    // Only the manual job is ticked: its activity report.
    wxDataViewListCtrl* jobs = frame->GetReportJobsList();
    const int manual = FindRow(jobs, 1, "   " + wxString::FromUTF8(gui::GetFixture().ManualJob));
    ASSERT_NE(manual, wxNOT_FOUND);
    for (int row = 0; row < jobs->GetItemCount(); ++row)
        jobs->SetToggleValue(row == manual, row, 0);
    reports->SelectRow(0);
    frame->BuildReport();
    EXPECT_FALSE(frame->GetReportsPage()->IsBlankShown());
    ASSERT_TRUE(gui::PumpUntil([&] { return ReportLoaded(view); }, 20s));
    // The manual job has no backup yet: the no-data page, with its picture from the report folder.
    EXPECT_EQ(Evaluate(view, "document.title"), "\"Manual Documents\" - \"Backup Activities\"")
        << Evaluate(view, "document.body.innerText");
    EXPECT_EQ(Evaluate(view, "typeof Chart + ' ' + typeof sorttable"), "function object");
    EXPECT_EQ(Evaluate(view, "String(document.images[0].complete && document.images[0].naturalWidth > 0)"), "true");

    // Every report kind loads its scripts from the report folder; the page changes each time.
    const char* const expectedTitle[] = {"", "\"Manual Documents\" - \"Backups\"",
                                         "\"Manual Documents\" - \"Storage Space\"",
                                         "\"Manual Documents\" - \"Backup Performance\""};
    for (int row = 1; row < 4; ++row) {
        SCOPED_TRACE(row);
        const wxString before = ReportManager::Get().GetPagePath();
        reports->SelectRow(row);
        frame->BuildReport();
        ASSERT_NE(ReportManager::Get().GetPagePath(), before);
        ASSERT_TRUE(gui::PumpUntil([&] { return ReportLoaded(view); }, 20s));
        EXPECT_EQ(Evaluate(view, "typeof Chart"), "function");
        EXPECT_EQ(Evaluate(view, "document.title"), expectedTitle[row]);
        // A chart page is drawn for the pane it is shown in: it needs no scrolling.
        EXPECT_EQ(Evaluate(view, "String(typeof hbRoom == 'undefined' || (document.documentElement.scrollHeight <= "
                                 "window.innerHeight && document.documentElement.scrollWidth <= window.innerWidth))"),
                  "true")
            << Evaluate(view, "document.documentElement.scrollHeight + ' ' + window.innerHeight");
    }

    // No ticked job: the page stays; no selection: the empty page.
    const wxString shown = ReportManager::Get().GetPagePath();
    for (int row = 0; row < jobs->GetItemCount(); ++row)
        jobs->SetToggleValue(false, row, 0);
    frame->BuildReport();
    EXPECT_EQ(ReportManager::Get().GetPagePath(), shown);
    reports->UnselectAll();
    frame->BuildReport();
    EXPECT_NE(ReportManager::Get().GetPagePath(), shown);
    EXPECT_FALSE(frame->GetReportsPage()->IsBlankShown());
}

// In the program's own web view, in the pane of a window as large as a laptop screen
// leaves it, the activity ring stands beside its table and the size charts fit the pane:
// the pages are laid out for the engine that shows them, not only for the browser checks.
TEST_F(ReportViewTest, ActivityAndSizePagesFitTheReportPane)
{
    const LaptopWindow laptop(frame, view);
    ASSERT_NEAR(view->GetClientSize().x, 685, 24);
    ASSERT_NEAR(view->GetClientSize().y, 455, 24);

    std::vector<Job> jobs(4);
    const char* titles[] = {"Documents", "Family Photos", "Music", "Documents - Duplicate"};
    const char* types[] = {"Full", "Incremental", "Differential", "Mirror"};
    for (size_t j = 0; j < jobs.size(); ++j) {
        jobs[j].Title = titles[j];
        jobs[j].SourceSize = static_cast<std::int64_t>(33 + j * 300'000);
        for (int i = 0; i < 3; ++i) {
            BackupEntry entry{"/nowhere/" + std::to_string(j * 3 + i) + ".zip", types[(i + j) % 4]};
            entry.Size = 1200 * (j + 1);
            jobs[j].Backups[wxDateTime(25, wxDateTime::Dec, 2026, static_cast<wxDateTime::wxDateTime_t>(8 + i))] = entry;
        }
    }
    const auto show = [&](const wxString& page) {
        const wxString before = ReportManager::Get().GetPagePath();
        ASSERT_TRUE(ReportManager::Get().ShowReport(page));
        ASSERT_NE(ReportManager::Get().GetPagePath(), before);
        ASSERT_TRUE(gui::PumpUntil([&] { return ReportLoaded(view); }, 20s));
        gui::Settle();
    };
    const char* const fits = "String(document.documentElement.scrollHeight <= window.innerHeight && "
                             "document.documentElement.scrollWidth <= window.innerWidth)";
    const ReportBuilder builder(jobs, "\"Report\" - Several Jobs");
    // In English, and with the table's headings as long as German's.
    wxString german = builder.BuildActivityReport();
    for (const auto& [english, translated] : {std::pair<const char*, const char*>{">Activity<", ">Aktivit&auml;t<"},
                                              {">Completed<", ">Abgeschlossen<"},
                                              {">Success Rate (%)<", ">Erfolgsquote (%)<"},
                                              {">Completed (%)<", ">Anteil (%)<"},
                                              {">Differential<", ">Differenziell<"},
                                              {">Incremental<", ">Inkrementell<"}})
        ASSERT_EQ(german.Replace(english, translated), 1u) << english;
    for (const wxString& page : {builder.BuildActivityReport(), german}) {
        show(page);
        EXPECT_EQ(Evaluate(view, "(function() { var a = document.getElementById('Activities').getBoundingClientRect();"
                                 " var b = document.querySelector('table').getBoundingClientRect();"
                                 " return String(a.right <= b.left && a.top < b.bottom && b.top < a.bottom); })()"),
                  "true")
            << Evaluate(view, "window.innerWidth + 'x' + window.innerHeight") << " in a view of "
            << view->GetClientSize().x << "x" << view->GetClientSize().y << ", window "
            << frame->GetSize().x << "x" << frame->GetSize().y << (frame->IsShown() ? " shown" : " hidden");
        EXPECT_EQ(Evaluate(view, fits), "true");
    }
    show(builder.BuildSizeReport());
    EXPECT_EQ(Evaluate(view, fits), "true");
}

// A page shown in a large pane, whose pane then shrinks to a laptop's and grows back: each
// chart page is laid out again for the pane it is in, drawn whole inside it, without the
// page being read again.
TEST_F(ReportViewTest, ChartPagesFollowTheirPaneWhenItIsResized)
{
    // The page starts in a large pane, whatever size the tests before left the window and
    // the reports' left pane at.
    wxSplitterWindow* splitter = nullptr;
    for (wxWindow* up = view->GetParent(); up && !splitter; up = up->GetParent())
        splitter = dynamic_cast<wxSplitterWindow*>(up);
    ASSERT_NE(splitter, nullptr) << "the report pane sits beside the reports' left pane";
    struct LargeWindow {
        HarbellFrame* frame;
        wxSplitterWindow* splitter;
        wxRect was;
        int sash;
        ~LargeWindow()
        {
            frame->SetSize(was);
            gui::Settle();
            splitter->SetSashPosition(sash);
            gui::Settle();
        }
    } large{frame, splitter, frame->GetRect(), splitter->GetSashPosition()};
    frame->SetSize(wxSize(1560, 960));
    gui::Settle();
    splitter->SetSashPosition(frame->FromDIP(306));
    gui::Settle();

    std::vector<Job> jobs(3);
    const char* titles[] = {"Documents", "Family Photos", "Documents - Duplicate"};
    for (size_t j = 0; j < jobs.size(); ++j) {
        jobs[j].Title = titles[j];
        jobs[j].SourceSize = static_cast<std::int64_t>(4000 + j * 300'000);
        for (int i = 0; i < 3; ++i) {
            BackupEntry entry{"/nowhere/" + std::to_string(j * 3 + i) + ".zip", i == 0 ? "Full" : "Incremental"};
            entry.Size = 1200 * (j + 1);
            // Today, within whatever range the page was given.
            jobs[j].Backups[wxDateTime::Today() + wxTimeSpan::Hours(8 + i)] = entry;
        }
    }
    // The run logs the duration page reads, in a folder of this test's own.
    TempDir logs;
    const wxString wasLogs = ConfigManager::Get().GetStringSetting(SettingKey::LogsFolder, wxString());
    struct RestoreLogs {
        wxString folder;
        ~RestoreLogs() { ConfigManager::Get().SetSetting(SettingKey::LogsFolder, folder); }
    } restoreLogs{wasLogs};
    ConfigManager::Get().SetSetting(SettingKey::LogsFolder, FromFsBytes(logs.Path().string() + "/"));
    for (const Job& job : jobs) {
        const RecentLogEntry entry{job.Title, "2026-12-25-08:00:00", "Full Backup Creation", "00:00:07", "Done"};
        ASSERT_TRUE(RecentLogs::Append(RecentLogs::GetBackupsFilePath(job.Title), entry, false));
    }
    const ReportBuilder builder(jobs, "Several Jobs");
    // The widths of the page's canvases, and whether it fits its view whole.
    const char* const shape = "(function() { var widths = Array.from(document.querySelectorAll('canvas'))"
                              ".filter(function(c) { return c.offsetWidth > 0; }).map(function(c) { return c.width; });"
                              " var fits = document.documentElement.scrollHeight <= window.innerHeight &&"
                              " document.documentElement.scrollWidth <= window.innerWidth &&"
                              " widths.every(function(w) { return w <= window.innerWidth; });"
                              " return widths.join(' ') + (fits ? ' fits' : ' spills'); })()";
    struct Case {
        const char* name;
        wxString page;
    } cases[] = {{"activity", builder.BuildActivityReport()},
                 {"coverage", builder.BuildBackupCoverageReport()},
                 {"size", builder.BuildSizeReport()},
                 {"duration", builder.BuildDurationReport()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString before = ReportManager::Get().GetPagePath();
        ASSERT_TRUE(ReportManager::Get().ShowReport(c.page));
        ASSERT_NE(ReportManager::Get().GetPagePath(), before);
        ASSERT_TRUE(gui::PumpUntil([&] { return ReportLoaded(view); }, 20s));
        gui::Settle();
        ASSERT_TRUE(gui::PumpUntil([&] { return Evaluate(view, shape).EndsWith(" fits"); }, 20s))
            << Evaluate(view, shape);
        const wxString largeShape = Evaluate(view, shape);
        // A page read again would lose this mark.
        Evaluate(view, "window.hbMark = 'kept'; 'marked'");
        {
            const LaptopWindow laptop(frame, view);
            ASSERT_TRUE(gui::PumpUntil([&] {
                const wxString now = Evaluate(view, shape);
                return now != largeShape && now.EndsWith(" fits");
            }, 20s)) << Evaluate(view, shape) << " after " << largeShape << " (window " << frame->GetSize().x << "x"
                     << frame->GetSize().y << (frame->IsMaximized() ? " maximized" : "") << ", pane "
                     << view->GetClientSize().x << "x" << view->GetClientSize().y << ", page "
                     << Evaluate(view, "window.innerWidth + 'x' + window.innerHeight") << ") in "
                     << Evaluate(view, "document.querySelectorAll('canvas').length + ' canvases, ' + document.body.innerText.slice(0, 200)");
        }
        ASSERT_TRUE(gui::PumpUntil([&] { return Evaluate(view, shape) == largeShape; }, 20s))
            << Evaluate(view, shape) << " for " << largeShape;
        EXPECT_EQ(Evaluate(view, "String(window.hbMark)"), "kept") << "the page was read again";
    }
}

// A right click on a report opens no browser menu (Back, Forward, Reload).
TEST(ReportsPageTest, ARightClickOnAReportOpensNoMenu)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxWebView* view = frame->GetReportView();
    ASSERT_NE(view, nullptr) << "the report view needs the WebKit back end";
    EXPECT_FALSE(view->IsContextMenuEnabled());

    ShowPage(frame, "Reports");
    // The page notes the click; the browser's menu would follow it from the same process.
    view->SetPage("<html><head><title>report</title></head><body "
                  "oncontextmenu=\"document.title='clicked'\"><p>A report</p></body></html>",
                  "");
    ASSERT_TRUE(gui::PumpUntil([&] { return !view->IsBusy() && Evaluate(view, "document.title") == "report"; }, 20s));
    gui::Settle();
    const int before = gui::MappedPopupCount();
    wxUIActionSimulator sim;
    // Near the corner: the page's hint for an empty browser lies over its middle.
    const wxPoint point = view->ClientToScreen(wxPoint(24, 24));
    sim.MouseMove(point);
    gui::PumpUntil([&] { return wxGetMousePosition() == point; }, 5s);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(gui::PumpUntil([&] { return Evaluate(view, "document.title") == "clicked"; }, 20s));
    gui::Settle();
    const int after = gui::MappedPopupCount();
    sim.Char(WXK_ESCAPE);
    gui::Settle();
    EXPECT_LE(after, before) << "a menu opened";  // a tooltip left by an earlier test may close meanwhile
}

TEST(ReportsPageTest, DashboardListsTheJobsAndTheRunsNotifications)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    Logger::Get().AddNotification(NotificationType::Warning, "Dashboard check");
    ShowPage(frame, "Dashboard");
    const unsigned generation = frame->GetDashboardPage()->GetGeneration();
    ASSERT_GT(generation, 0u);
    ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() == generation; }, 10s));
    // The scheduled job is listed as upcoming; the manual one is not.
    EXPECT_NE(FindRow(frame->GetUpcomingBackupsList(), 1,
                      "   " + wxString::FromUTF8(gui::GetFixture().ScheduledJob)), wxNOT_FOUND);
    EXPECT_EQ(FindRow(frame->GetUpcomingBackupsList(), 1, "   " + wxString::FromUTF8(gui::GetFixture().ManualJob)),
              wxNOT_FOUND);
    // Its columns widen to show the type and the date of the next run whole (they start
    // narrower); the job's title shows whole too where there is room left, else it ends in
    // an ellipsis.
    wxDataViewListCtrl* upcoming = frame->GetUpcomingBackupsList();
    const int scheduled = FindRow(upcoming, 1, "   " + wxString::FromUTF8(gui::GetFixture().ScheduledJob));
    ASSERT_NE(scheduled, wxNOT_FOUND);
    const int whenWidth = upcoming->GetTextExtent(CellText(upcoming, scheduled, 2)).x;
    const int titleWidth = upcoming->GetTextExtent("   " + wxString::FromUTF8(gui::GetFixture().ScheduledJob)).x;
    EXPECT_TRUE(gui::PumpUntil([&] { return upcoming->GetColumn(2)->GetWidth() > whenWidth; }, 5s))
        << upcoming->GetColumn(2)->GetWidth() << " for " << whenWidth;
    if (upcoming->GetColumn(1)->GetWidth() <= titleWidth) {
        EXPECT_NE(upcoming->GetColumn(1)->GetRenderer()->GetEllipsizeMode(), wxELLIPSIZE_NONE)
            << upcoming->GetColumn(1)->GetWidth() << " for " << titleWidth;
    }
    wxDataViewListCtrl* notifications = frame->GetNotificationsList();
    ASSERT_GT(notifications->GetItemCount(), 0);
    const int last = notifications->GetItemCount() - 1;
    EXPECT_EQ(notifications->GetTextValue(last, 1), "Dashboard check");
    // Its kind: the row's own icon text (earlier warnings of other runs may stand above it).
    wxVariant kind;
    notifications->GetValue(kind, last, 0);
    wxDataViewIconText kindCell;
    kindCell << kind;
    EXPECT_EQ(kindCell.GetText(), "Warning");

    // The empty list of upcoming tests carries its hint.
    // A shown hint lies over the list's middle, in the list's parent.
    const auto hintOf = [](wxWindow* list) -> HarbEmptyWindowInfoText* {
        for (wxWindow* child : list->GetParent()->GetChildren()) {
            auto* hint = dynamic_cast<HarbEmptyWindowInfoText*>(child);
            if (hint && hint->IsShown() && list->GetRect().Contains(hint->GetRect()))
                return hint;
        }
        return nullptr;
    };
    ASSERT_EQ(frame->GetUpcomingTestsList()->GetItemCount(), 0);
    HarbEmptyWindowInfoText* hint = hintOf(frame->GetUpcomingTestsList());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetText(), "No Upcoming Tests");
    EXPECT_TRUE(hint->IsShownOnScreen());
    EXPECT_EQ(hintOf(frame->GetNotificationsList()), nullptr);

    // A second refresh replaces every row; an older delivery arriving late is dropped.
    ShowPage(frame, "Jobs");
    ShowPage(frame, "Dashboard");
    ASSERT_TRUE(
        gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() == generation + 1; }, 10s));
    EXPECT_EQ(notifications->GetItemCount(), last + 1);
#if defined(__SANITIZE_ADDRESS__)
    ShowPage(frame, "Jobs");  // the sanitized build runs the main window's tests after this one
#endif
}

}  // namespace
