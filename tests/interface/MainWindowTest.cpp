#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/app/TaskBarIcon.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/JobListColumns.h"
#include "interface/common/ListParts.h"
#include "interface/frame/HarbStatusBar.h"
#include "interface/frame/HarbellFrame.h"
#include "resources/EmbeddedPictures.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"
#include "tests/interface/TipChecks.h"

using namespace std::chrono_literals;
using gui::ClickRibbonButton;

namespace {

std::vector<std::string> PageLabels(wxListbook* book)
{
    std::vector<std::string> labels;
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        labels.push_back(book->GetPageText(i).utf8_string());
    return labels;
}

wxString CurrentPageLabel(wxListbook* book)
{
    const int page = book->GetSelection();
    return page == wxNOT_FOUND ? wxString() : book->GetPageText(page);
}

void ClickPageTab(wxListbook* book, int index)
{
    wxListView* list = book->GetListView();
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(index, rect));
    gui::ClickAt(list, rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
}

int RowOf(wxDataViewListCtrl* list, const wxString& title, int column = 0)
{
    return gui::RowWithTitle(list, title, column);
}

}  // namespace

TEST(MainWindowTest, OpensWithRibbonFivePagesStatusBarAndRegistrations)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Harbell");
    EXPECT_EQ(frame->GetName(), "AppFrameBase");

    wxRibbonBar* ribbon = frame->GetRibbonBar();
    ASSERT_EQ(ribbon->GetPageCount(), 4u);
    const char* const ribbonPages[] = {"Home", "Backups", "Tools", "Help"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ribbon->GetPage(i)->GetLabel(), ribbonPages[i]);
    EXPECT_FALSE(ribbon->HasFlag(wxRIBBON_BAR_SHOW_HELP_BUTTON)) << "the ribbon has no help button";

    EXPECT_EQ(PageLabels(frame->GetMainListbook()),
              (std::vector<std::string>{"Dashboard", "Jobs", "Backups", "Tests", "Reports"}));
    EXPECT_EQ(CurrentPageLabel(frame->GetMainListbook()), "Jobs") << "the window opens on the job list";

    InterfaceManager& ui = InterfaceManager::Get();
    EXPECT_EQ(ui.FindMainFrame(), frame);
    EXPECT_EQ(ui.FindStatusbar(), frame->GetHarbStatusBar());
    EXPECT_EQ(frame->GetStatusBar(), frame->GetHarbStatusBar());
    EXPECT_EQ(ui.FindTaskbar(), frame->GetTaskBarIcon());

    // Both jobs of the data folder were loaded and listed.
    EXPECT_NE(RowOf(frame->GetJobList(), gui::GetFixture().ScheduledJob), wxNOT_FOUND);
    EXPECT_NE(RowOf(frame->GetJobList(), gui::GetFixture().ManualJob), wxNOT_FOUND);
    // A manual job has no next activity: its type says nothing the Status column does not,
    // while the scheduled job's names the kind of backup that comes.
    wxDataViewListCtrl* jobs = frame->GetJobList();
    const int manual = RowOf(jobs, gui::GetFixture().ManualJob), scheduled = RowOf(jobs, gui::GetFixture().ScheduledJob);
    EXPECT_EQ(jobs->GetTextValue(manual, kNextActivityTypeColumn), wxString::FromUTF8("\u2014"));
    EXPECT_NE(jobs->GetTextValue(manual, kJobStatusColumn), jobs->GetTextValue(manual, kNextActivityTypeColumn));
    EXPECT_TRUE(jobs->GetTextValue(scheduled, kNextActivityTypeColumn).EndsWith("Backup"))
        << jobs->GetTextValue(scheduled, kNextActivityTypeColumn);

    frame->GetHarbStatusBar()->SetActivityText("Loading backups");
    wxString text = frame->GetHarbStatusBar()->GetStatusText(1);
    EXPECT_EQ(text, "Loading backups");
    frame->GetHarbStatusBar()->SetActivityText(wxString());
}

TEST(MainWindowTest, EveryPictureIsFoundAtItsSizeAndShowsSomething)
{
    ASSERT_GE(EmbeddedPictures().size(), 62u);
    for (const EmbeddedPicture& picture : EmbeddedPictures()) {
        SCOPED_TRACE(picture.Name);
        const wxBitmap bitmap = LoadAppFrameBitmap(picture.Name);
        ASSERT_TRUE(bitmap.IsOk());
        // The size is the one of the BMP header (width at byte 18, height at byte 22).
        const int width = picture.Data[18] | picture.Data[19] << 8;
        const int height = picture.Data[22] | picture.Data[23] << 8;
        EXPECT_EQ(bitmap.GetWidth(), width);
        EXPECT_EQ(bitmap.GetHeight(), height);
        EXPECT_EQ(picture.Size, 54u + 4u * width * height) << "32-bit BMP with a 40-byte information header";
        const wxImage image = bitmap.ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        int opaque = 0;
        std::set<unsigned long> colours;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetAlpha(x, y) > 128) {
                    ++opaque;
                    colours.insert(image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y));
                }
        // A one-colour glyph is thin (a minus, a bar), yet never a speck.
        EXPECT_GT(opaque, width * height / 50) << "not a blank placeholder";
        // Several colours, or a shape in one colour (a mark's disc at most) that leaves the
        // rest of its picture clear.
        EXPECT_TRUE(colours.size() > 3u || opaque < width * height * 9 / 10)
            << "not a flat placeholder";
    }
    // A second registration neither adds the pictures again nor fails.
    InitAppFrameBitmaps();
    EXPECT_TRUE(LoadAppFrameBitmap("RibbonAddJob49x49").IsOk());
    wxLogNull quiet;  // the resource system reports the unknown name
    EXPECT_FALSE(wxXmlResource::Get()->LoadBitmap("NoSuchPicture").IsOk());
}

namespace {

// A picture's premultiplied pixels at 32 by 32.
std::vector<int> PicturePixels(const char* name)
{
    const wxImage image = LoadAppFrameBitmap(name).ConvertToImage().Scale(32, 32, wxIMAGE_QUALITY_HIGH);
    std::vector<int> values;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            for (int channel : {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)})
                values.push_back(channel * alpha / 255);
            values.push_back(alpha);
        }
    return values;
}

// Two pictures count as one when, at one size, almost all their pixels match.
bool SamePicture(const std::vector<int>& a, const std::vector<int>& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 48) {
                ++differing;
                break;
            }
    return differing < 32 * 32 / 20;
}

}  // namespace

// Commands shown side by side never share a picture: every ribbon button, and each cloud
// service tile, has its own.
TEST(MainWindowTest, EachRibbonCommandAndServiceHasItsOwnPicture)
{
    const struct {
        const char* place;
        std::vector<const char*> names;
    } places[] = {
        {"ribbon",
         {"RibbonAddJob49x49", "RibbonEditJob49x49", "RibbonDeleteJob", "RibbonRenameJob", "RibbonJobSource",
          "RibbonRushActivity", "RibbonJobBackupDestination", "ViewBackups", "ViewTests", "RibbonViewReports",
          "RibbonViewHistory", "ViewNotifications", "RibbonViewProperties", "RibbonCreateBackup49x49",
          "RibbonCreateMirrorBackup49x49", "RibbonCreateSmartBackup49x49", "RibbonEditBackupNote49x49",
          "RibbonRefreshBackups", "RibbonLocateBackup", "RibbonDeleteBackup", "RibbonDeleteAllBackups2",
          "RibbonRestoreBackup49x49", "RibbonRestoreSpecificFile49x49", "RibbonRestoreMostRecentBackup49x49_",
          "RibbonTestBackup49x49", "RibbonSilentModeChecked", "RibbonOptions", "RibbonMinimizeToTray",
          "RibbonQuitHarbell", "RibbonImportJobs", "RibbonImportSettings", "RibbonImportBackups", "RibbonExportJobs",
          "RibbonExportSettings", "RibbonEncryptBackup", "RibbonDecryptBackup",
          "RibbonCloudStorageAccountManagement", "RibbonSupportButton", "RibbonSubscribeToNewsletter", "RibbonFAQ",
          "RibbonManageColumns", "RibbonKeyboardShortcut", "RibbonLeftPane", "RibbonSubmitFeedback",
          "RibbonHelpContents", "RibbonAboutHarbell"}},
        {"cloud services", {"dropbox48x48", "pCloud48x48", "GoogleDrive48x48", "OneDrive48x48", "FTPService"}},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.place);
        std::vector<std::vector<int>> seen;
        for (const char* name : place.names) {
            ASSERT_TRUE(LoadAppFrameBitmap(name).IsOk()) << name;
            seen.push_back(PicturePixels(name));
        }
        for (size_t i = 0; i < seen.size(); ++i)
            for (size_t j = i + 1; j < seen.size(); ++j)
                EXPECT_FALSE(SamePicture(seen[i], seen[j])) << place.names[i] << " and " << place.names[j];
    }
}

// The program's icon is its own: no other picture (a drive, a backup, a page) looks like it,
// only the pictures that stand for the program itself.
TEST(MainWindowTest, TheProgramIconIsNoOtherPicture)
{
    // The program's icon at the size nearest the other picture's, as the theme draws each
    // size apart.
    const auto iconFor = [](const char* name) {
        const int width = LoadAppFrameBitmap(name).GetWidth();
        const char* nearest = "AppIcon16x16";
        for (const auto& [size, icon] : {std::pair{24, "AppIcon32x32"}, std::pair{48, "AppIcon64x64"},
                                         std::pair{96, "AppIcon128x128"}, std::pair{192, "AppIcon256x256"}})
            if (width > size)
                nearest = icon;
        return PicturePixels(nearest);
    };
    const std::vector<int> icon = PicturePixels("AppIcon64x64");
    const auto isProgram = [](const wxString& name) {
        for (const char* prefix : {"AppIcon", "HarbellLogo", "AboutDlgIcon", "UpdatesDialogIcon",
                                   "FirstTimeUseDialogIcon", "FirstTimeUseWelcome"})
            if (name.StartsWith(prefix))
                return true;
        return false;
    };
    int compared = 0;
    for (const EmbeddedPicture& picture : EmbeddedPictures()) {
        if (isProgram(picture.Name))
            continue;
        ++compared;
        EXPECT_FALSE(SamePicture(iconFor(picture.Name), PicturePixels(picture.Name))) << picture.Name;
    }
    EXPECT_GT(compared, 200);
    for (const char* name : {"HarbellLogo", "AboutDlgIcon64x64", "UpdatesDialogIcon64x64", "FirstTimeUseDialogIcon64x64"})
        EXPECT_TRUE(SamePicture(icon, PicturePixels(name))) << name << " shows the program's icon";
}

// The date-range fields of the backups, tests and reports pages show a range of two
// whole dates.
TEST(MainWindowTest, DateRangeFieldsShowAWholeRange)
{
    ASSERT_NE(gui::Frame(), nullptr);
    std::vector<wxTextCtrl*> fields;
    const std::function<void(wxWindow*)> collect = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* text = dynamic_cast<wxTextCtrl*>(child);
                text && text->HasFlag(wxTE_READONLY) && text->GetBorder() == wxBORDER_NONE &&
                text->GetFont().GetPointSize() == UiFont(12).GetPointSize())
                fields.push_back(text);
            collect(child);
        }
    };
    collect(gui::Frame());
    ASSERT_GE(fields.size(), 3u);
    for (wxTextCtrl* field : fields) {
        const wxString kept = field->GetValue();
        field->SetValue("28/12/2026 - 31/12/2026");
        const wxSize needed = field->GetSizeFromTextSize(field->GetTextExtent(field->GetValue()));
        EXPECT_GE(field->GetSize().x, needed.x);
        field->SetValue(kept);
    }
}

// The backup and test lists keep a margin at the window's edge, as the job list does, and
// each range's picture sits level with the range it picks, clear of that edge.
TEST(MainWindowTest, ListsAndRangePicturesKeepClearOfTheWindowEdge)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const struct {
        int page;
        wxDataViewListCtrl* list;
        wxAuiToolBar* range;
    } pages[] = {{2, frame->GetBackupList(), frame->GetPageToolbars()[1]},
                 {3, frame->GetTestList(), frame->GetPageToolbars()[2]}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        frame->GetMainListbook()->SetSelection(page.page);
        ASSERT_TRUE(gui::PumpUntil([&] { return page.list->IsShownOnScreen(); }, 5s));
        gui::Settle();
        wxWindow* pane = page.list->GetParent();
        const int margin = pane->FromDIP(4);
        EXPECT_LE(page.list->GetRect().GetRight(), pane->GetClientSize().x - 1 - margin);
        EXPECT_LE(page.range->GetRect().GetRight(), pane->GetClientSize().x - 1 - margin);
        wxTextCtrl* text = nullptr;
        for (wxWindow* child : pane->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field->HasFlag(wxTE_READONLY))
                text = field;
        ASSERT_NE(text, nullptr);
        const int rangeMiddle = page.range->GetRect().y + page.range->GetRect().height / 2;
        const int textMiddle = text->GetRect().y + text->GetRect().height / 2;
        EXPECT_NEAR(rangeMiddle, textMiddle, pane->FromDIP(3)) << "the range's picture is not level with it";
    }
    frame->GetMainListbook()->SetSelection(1);
}

// The pages line up when switched: the job pane of the Jobs, Backups and Tests pages ends
// where the list beside it does (above that list's pager or summary), the Backups and Tests
// lists' headers stand at one height although only the Backups page has tools, and the
// date-range pictures of the Backups, Tests and Reports pages at one place.
TEST(MainWindowTest, PagesLineUpTheirPanesListsAndRanges)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const std::vector<wxAuiToolBar*> toolbars = frame->GetPageToolbars();
    const struct {
        int page;
        wxDataViewListCtrl* pane;
        wxDataViewListCtrl* list;  // none on the Reports page
        wxAuiToolBar* range;       // none on the Jobs page
    } pages[] = {{1, frame->GetJobsLeftPaneList(), frame->GetJobList(), nullptr},
                 {2, frame->GetBackupsLeftPaneList(), frame->GetBackupList(), toolbars[1]},
                 {3, frame->GetTestsLeftPaneList(), frame->GetTestList(), toolbars[2]},
                 {4, nullptr, nullptr, toolbars[3]}};
    std::map<int, wxRect> lists, ranges;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        frame->GetMainListbook()->SetSelection(page.page);
        wxWindow* shown = page.list ? static_cast<wxWindow*>(page.list) : page.range;
        ASSERT_TRUE(gui::PumpUntil([&] { return shown->IsShownOnScreen(); }, 5s));
        gui::Settle();
        if (page.pane && page.pane->IsShownOnScreen()) {
            const wxRect pane = page.pane->GetScreenRect(), list = page.list->GetScreenRect();
            EXPECT_NEAR(pane.GetBottom(), list.GetBottom(), 1) << "pane " << pane.GetBottom() << ", list " << list.GetBottom();
        }
        if (page.list)
            lists[page.page] = page.list->GetScreenRect();
        if (page.range)
            ranges[page.page] = page.range->GetScreenRect();
    }
    EXPECT_EQ(lists[2].y, lists[3].y) << "the Backups and Tests lists' headers";
    for (const int page : {3, 4}) {
        EXPECT_EQ(ranges[page].y, ranges[2].y) << "the range picture of page " << page;
        EXPECT_EQ(ranges[page].GetRight(), ranges[2].GetRight()) << "the range picture of page " << page;
    }
    frame->GetMainListbook()->SetSelection(1);
    gui::Settle();
}

// The job panes of the Backups, Tests and Reports pages end a title longer than the pane is
// wide in an ellipsis: its column keeps to the room the pane gives, also once the pane is
// made narrower, rather than running past the pane's edge.
TEST(MainWindowTest, JobPanesEndALongTitleInAnEllipsis)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const std::string title = "A job whose title is much longer than any of the job panes is wide";
    const fs::path source = gui::GetFixture().Root / "long-title-source";
    fs::create_directories(source);
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title, source, gui::GetFixture().Root / "long-title-dest")));
    struct Cleanup {
        HarbellFrame* frame;
        wxString title;
        ~Cleanup()
        {
            frame->GetMainListbook()->SetSelection(1);
            JobManager::Get().DeleteJob(title);
            gui::Settle();
        }
    } cleanup{frame, wxString::FromUTF8(title)};
    const struct {
        int page;
        wxDataViewListCtrl* list;
        unsigned column;
        wxSplitterWindow* splitter;
    } panes[] = {{2, frame->GetBackupsLeftPaneList(), 0, dynamic_cast<wxSplitterWindow*>(frame->GetBackupsLeftPaneList()->GetParent()->GetParent())},
                 {3, frame->GetTestsLeftPaneList(), 0, dynamic_cast<wxSplitterWindow*>(frame->GetTestsLeftPaneList()->GetParent()->GetParent())},
                 {4, frame->GetReportJobsList(), 1, dynamic_cast<wxSplitterWindow*>(frame->GetReportJobsList()->GetParent()->GetParent())}};
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.page);
        frame->GetMainListbook()->SetSelection(pane.page);
        const auto row = [&] {
            for (int at = 0; at < pane.list->GetItemCount(); ++at)
                if (CellText(pane.list, at, static_cast<int>(pane.column)).Contains(wxString::FromUTF8(title)))
                    return at;
            return -1;
        };
        ASSERT_TRUE(gui::PumpUntil([&] { return pane.list->IsShownOnScreen() && row() >= 0; }, 5s));
        ASSERT_NE(pane.splitter, nullptr);
        // A pane of its usual width, whatever width it was left at.
        const int sash = pane.splitter->GetSashPosition();
        pane.splitter->SetSashPosition(pane.splitter->FromDIP(300));
        gui::Settle();
        wxDataViewColumn* column = pane.list->GetColumn(pane.column);
        const auto room = [&] {
            int others = 0;
            for (unsigned index = 0; index < pane.list->GetColumnCount(); ++index)
                if (index != pane.column)
                    others += pane.list->GetColumn(index)->GetWidth();
            return pane.list->GetMainWindow()->GetClientSize().x - others - FillMargin(pane.list);
        };
        ASSERT_LT(room(), pane.list->GetTextExtent(wxString::FromUTF8(title)).x) << "the title is longer than the pane";
        // The column keeps to the room (the toolkit draws the last column to the edge) and
        // the pane never scrolls sideways.
        const auto keepsToTheRoom = [&] {
            return column->GetWidth() >= room() && column->GetWidth() <= room() + FillMargin(pane.list) &&
                   !gui::ScrollsSideways(pane.list);
        };
        EXPECT_TRUE(gui::PumpUntil(keepsToTheRoom, 3s))
            << column->GetWidth() << " for " << room() << (gui::ScrollsSideways(pane.list) ? ", scrolling sideways" : "");
        EXPECT_EQ(column->GetRenderer()->GetEllipsizeMode(), wxELLIPSIZE_END);
        pane.splitter->SetSashPosition(pane.splitter->GetSashPosition() - 40);
        EXPECT_TRUE(gui::PumpUntil(keepsToTheRoom, 3s))
            << "narrower: " << column->GetWidth() << " for " << room()
            << (gui::ScrollsSideways(pane.list) ? ", scrolling sideways" : "");
        pane.splitter->SetSashPosition(sash);
        gui::Settle();
    }
}

// The Dashboard's lists that scroll end below a whole row at every window size, the cards
// side by side keep one bottom edge while they do, and the lower cards reach the page's foot.
TEST(MainWindowTest, DashboardListsThatScrollEndBelowAWholeRow)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    std::vector<wxString> added;
    for (int i = 0; i < 14; ++i) {
        const wxString title = wxString::Format("Whole rows %02d", i);
        ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeScheduledJob(
            title.utf8_string(), fixture.Root / "whole-rows" / "letters", fixture.Root / "whole-rows" / "copies",
            wxDateTime::Now() + wxTimeSpan::Hours(3 + i))));
        added.push_back(title);
        Logger::Get().AddNotification(NotificationType::Warning,
                                      wxString::Format("Whole rows check %d: a message long enough to take more "
                                                       "than one line of the card it is shown in.",
                                                       i));
    }
    const wxSize before = frame->GetSize();
    frame->GetMainListbook()->SetSelection(0);
    const std::pair<wxDataViewListCtrl*, wxDataViewListCtrl*> cardRows[] = {
        {frame->GetUpcomingBackupsList(), frame->GetUpcomingTestsList()},
        {frame->GetBackupHistoryList(), frame->GetNotificationsList()}};
    for (const wxSize size : {wxSize(1068, 938), wxSize(1068, 700), wxSize(1190, 680), wxSize(1400, 912),
                              wxSize(1230, 801)}) {
        SCOPED_TRACE(wxString::Format("window %d x %d", size.x, size.y).utf8_string());
        frame->SetSize(frame->FromDIP(size));
        frame->RefreshDashboard();
        const unsigned generation = frame->GetDashboardPage()->GetGeneration();
        ASSERT_TRUE(
            gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() >= generation; }, 10s));
        gui::Settle();
        gui::PumpFor(300ms);
        gui::Settle();
        int scrolling = 0;
        for (const auto& [left, right] : cardRows) {
            for (wxDataViewListCtrl* list : {left, right}) {
                if (list->GetItemCount() < 2)
                    continue;
                const wxRect first = list->GetItemRect(list->RowToItem(0));
                const int pitch = list->GetItemRect(list->RowToItem(1)).y - first.y;
                ASSERT_GT(pitch, 0);
                const int view = list->GetClientSize().y - first.y;
                if (pitch * static_cast<int>(list->GetItemCount()) <= view)
                    continue;
                ++scrolling;
                EXPECT_EQ(view % pitch, 0) << list->GetName() << ": " << view << " px for rows of " << pitch;
                EXPECT_GE(view / pitch, 1) << list->GetName() << " shows no whole row";
                // Held short of its card's room by less than a row.
                const wxSizer* card = list->GetContainingSizer();
                ASSERT_NE(card, nullptr);
                EXPECT_LT(card->GetPosition().y + card->GetSize().y - list->GetRect().GetBottom() - 1, pitch)
                    << list->GetName() << " leaves a row's room blank";
            }
            EXPECT_EQ(left->GetScreenRect().GetBottom(), right->GetScreenRect().GetBottom())
                << left->GetName() << " and " << right->GetName() << " end apart";
        }
        EXPECT_GE(scrolling, 2) << "the lists fit: nothing to check at this size";
        // What the lower lists leave under their last whole row goes to the upper cards: no
        // blank strip at the page's foot.
        wxWindow* page = frame->GetNotificationsList()->GetParent();
        EXPECT_LE(page->GetClientSize().y - 1 - frame->GetNotificationsList()->GetRect().GetBottom(),
                  page->FromDIP(6));
    }
    // The upcoming runs gone, the upper cards hold few rows while the notifications scroll:
    // the lower cards get the greater height rather than an even half.
    for (const wxString& title : added)
        JobManager::Get().DeleteJob(title);
    for (const wxSize size : {wxSize(1400, 912), wxSize(1190, 680)}) {
        SCOPED_TRACE(wxString::Format("window %d x %d, few upcoming runs", size.x, size.y).utf8_string());
        frame->SetSize(frame->FromDIP(size));
        frame->RefreshDashboard();
        const unsigned generation = frame->GetDashboardPage()->GetGeneration();
        ASSERT_TRUE(
            gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() >= generation; }, 10s));
        gui::Settle();
        gui::PumpFor(300ms);
        gui::Settle();
        // Whether all the rows show with a row's room to spare.
        const auto rowsFit = [](wxDataViewListCtrl* list) {
            const int rows = list->GetItemCount();
            if (rows == 0)
                return true;
            const wxRect first = list->GetItemRect(list->RowToItem(0));
            const int pitch = rows > 1 ? list->GetItemRect(list->RowToItem(1)).y - first.y : first.height;
            return first.y + (rows + 1) * pitch <= list->GetClientSize().y;
        };
        wxDataViewListCtrl* upper = frame->GetUpcomingBackupsList();
        wxDataViewListCtrl* lower = frame->GetNotificationsList();
        ASSERT_FALSE(rowsFit(lower)) << "the notifications fit: nothing to check";
        if (rowsFit(upper) && rowsFit(frame->GetUpcomingTestsList())) {
            EXPECT_GT(lower->GetSize().y, upper->GetSize().y) << "the scrolling lists get no more room than the short ones";
        }
    }
    frame->SetSize(before);
    frame->GetMainListbook()->SetSelection(1);
    gui::Settle();
}

TEST(MainWindowTest, PagesSwitchThroughTheirTabsAndTheRibbon)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxListbook* book = frame->GetMainListbook();
    frame->Raise();

    const char* const labels[] = {"Dashboard", "Jobs", "Backups", "Tests", "Reports"};
    for (int index : {4, 3, 2, 0, 1}) {
        ClickPageTab(book, index);
        EXPECT_TRUE(gui::PumpUntil([&] { return book->GetSelection() == index; }, 5s)) << labels[index];
    }
    EXPECT_EQ(CurrentPageLabel(book), "Jobs");
    // The chosen page is highlighted whole, beside its picture too, not only its label; the
    // others keep the list's own colour there.
    gui::Settle();
    const unsigned long chosen = gui::TabEdgeColour(book->GetListView(), 1);
    for (int index : {0, 2, 3, 4}) {
        EXPECT_NE(gui::TabEdgeColour(book->GetListView(), index), chosen) << labels[index];
        EXPECT_EQ(gui::TabEdgeColour(book->GetListView(), index), gui::TabEdgeColour(book->GetListView(), 0)) << labels[index];
    }

    // View Backups without a chosen job points at the job list and stays on it.
    frame->GetJobList()->UnselectAll();
    ClickRibbonButton(frame->GetRibbonBar(), 0, ID_RIBBON_VIEW_BACKUPS);
    EXPECT_EQ(CurrentPageLabel(book), "Jobs");

    // With the scheduled job chosen, the ribbon's View commands bring its views forward.
    const wxString title = wxString::FromUTF8(gui::GetFixture().ScheduledJob);
    const int row = RowOf(frame->GetJobList(), title);
    ASSERT_NE(row, wxNOT_FOUND);
    const struct {
        int Id;
        const char* Page;
        wxDataViewListCtrl* Pane;
        int TitleColumn;
    } views[] = {{ID_RIBBON_VIEW_BACKUPS, "Backups", frame->GetBackupsLeftPaneList(), 0},
                 {ID_RIBBON_VIEW_TESTS, "Tests", frame->GetTestsLeftPaneList(), 0},
                 {ID_RIBBON_VIEW_REPORTS, "Reports", frame->GetReportJobsList(), 1}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.Page);
        ClickPageTab(book, 1);
        ASSERT_TRUE(gui::PumpUntil([&] { return CurrentPageLabel(book) == "Jobs"; }, 5s));
        frame->GetJobList()->SelectRow(RowOf(frame->GetJobList(), title));
        ClickRibbonButton(frame->GetRibbonBar(), 0, view.Id);
        EXPECT_TRUE(gui::PumpUntil([&] { return CurrentPageLabel(book) == view.Page; }, 5s));
        const int selected = view.Pane->GetSelectedRow();
        ASSERT_NE(selected, wxNOT_FOUND);
        EXPECT_EQ(selected, RowOf(view.Pane, title, view.TitleColumn));
    }
}

// Alt+1 ... Alt+6 are the backup list's commands (edit notes, restore, test, find,
// delete, delete all); they reach the window as those commands from any page.
TEST(MainWindowTest, AltDigitShortcutsSendTheBackupCommands)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    std::vector<int> received;
    auto record = [&](wxCommandEvent& event) { received.push_back(event.GetId()); };
    const int ids[] = {7034, 7042, 7043, 7045, 7047, 7049};
    for (int id : ids)
        frame->Bind(wxEVT_MENU, record, id);

    frame->Raise();
    ClickPageTab(frame->GetMainListbook(), 2);
    frame->GetBackupList()->SetFocus();
    gui::Settle();
    wxUIActionSimulator sim;
    for (char digit = '1'; digit <= '6'; ++digit) {
        sim.Char(digit, wxMOD_ALT);
        gui::Settle();
    }
    EXPECT_TRUE(gui::PumpUntil([&] { return received.size() >= 6; }, 5s));
    EXPECT_EQ(received, std::vector<int>(std::begin(ids), std::end(ids)));
    EXPECT_EQ(CurrentPageLabel(frame->GetMainListbook()), "Backups") << "with nothing chosen nothing else happens";
    for (int id : ids)
        frame->Unbind(wxEVT_MENU, record, id);
}

TEST(MainWindowTest, TrayIconAppearsWhenTheDesktopHasATray)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    if (!gui::GetFixture().TrayHostRunning)
        GTEST_SKIP() << "no tray host (trayer) on this display";
    EXPECT_TRUE(frame->GetTaskBarIcon()->IsShownInTray());
}

namespace {

// Answers the closing refusal with OK and keeps its texts.
class ExpectExitRefused : public wxExpectModal<wxMessageDialog> {
public:
    ExpectExitRefused(wxString& message, wxString& extended)
        : wxExpectModal<wxMessageDialog>(wxID_OK), m_Message(message), m_Extended(extended)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_Message = dialog->GetMessage();
        m_Extended = dialog->GetExtendedMessage();
        return wxID_OK;
    }

private:
    wxString& m_Message;
    wxString& m_Extended;
};

}  // namespace

TEST(MainWindowTest, ClosingIsRefusedWhileAnActivityRuns)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    BackgroundOperation::Get().Add("Loading test records");
    wxString message, extended;
    wxTEST_DIALOG(frame->Close(), ExpectExitRefused(message, extended));
    BackgroundOperation::Get().Remove("Loading test records");
    EXPECT_EQ(message, "Please wait for the following activities to complete:");
    EXPECT_EQ(extended, "There is a background operation(s) active. Please wait for it to complete.");
    // Shows that the window does not go: a close would destroy it when the loop next idles.
    gui::Settle();
    EXPECT_EQ(gui::Frame(), frame) << "the window stays";
    EXPECT_TRUE(frame->IsShown());
}

TEST(MainWindowTest, ColumnsAndLeftPanesFollowTheSettings)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    // With no stored column settings every job-list column shows but "Next Activity".
    wxDataViewListCtrl* jobs = frame->GetJobList();
    ASSERT_EQ(jobs->GetColumnCount(), 6u);
    for (unsigned column = 0; column < 6; ++column)
        EXPECT_EQ(jobs->GetColumn(column)->IsHidden(), column == 2) << column;
    // At the window's first size the shown columns fit in the list, each wide enough for its
    // header ("Next Activity Type"), so Status is not pushed out of sight.
    int shownWidth = 0;
    wxString widths;
    for (unsigned column = 0; column < 6; ++column) {
        wxDataViewColumn* shown = jobs->GetColumn(column);
        if (shown->IsHidden())
            continue;
        // The header's text and its margins (the toolkit's header asks for 20 pixels and more).
        EXPECT_GE(shown->GetWidth(), jobs->GetTextExtent(shown->GetTitle()).x + 20) << shown->GetTitle();
        shownWidth += shown->GetWidth();
        widths << shown->GetTitle() << " " << shown->GetWidth() << "; ";
    }
    EXPECT_LE(shownWidth, jobs->GetClientSize().x) << widths;
    EXPECT_FALSE(jobs->GetColumn(5)->IsHidden());

    ConfigManager& settings = ConfigManager::Get();
    wxListbook* book = frame->GetMainListbook();
    book->SetSelection(0);
    gui::Settle();
    const bool jobsPane = settings.GetBoolSetting(SettingKey::ShowLeftPaneJobs, true);
    frame->ToggleLeftPane();
    EXPECT_EQ(settings.GetBoolSetting(SettingKey::ShowLeftPaneJobs, true), jobsPane) << "the Dashboard has no pane";

    book->SetSelection(1);
    gui::Settle();
    auto* splitter = dynamic_cast<wxSplitterWindow*>(frame->GetJobList()->GetParent()->GetParent());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->IsSplit(), jobsPane);
    frame->ToggleLeftPane();
    EXPECT_EQ(settings.GetBoolSetting(SettingKey::ShowLeftPaneJobs, true), !jobsPane);
    EXPECT_EQ(splitter->IsSplit(), !jobsPane);
    frame->ToggleLeftPane();
    EXPECT_EQ(splitter->IsSplit(), jobsPane);
}

// The "No Selection" tip of a job command with no job selected is readable on screen: each
// of its texts stands out from the tip's background (it once was dark on dark) and has
// room for all of it.
TEST(TipsTest, NoSelectionTipIsReadable)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    frame->ShowJobManagerPage();
    frame->GetJobList()->UnselectAll();
    gui::Settle();
    frame->RunCommand(ID_RIBBON_EDIT_JOB);
    EXPECT_EQ(gui::ExpectReadableTip(frame->GetJobList(), "tip-no-selection"),
              (std::vector<std::string>{"No Selection:", "Please select a job to edit."}));
}
