// Every list of the program, filled by the program from a job with long names and a real
// backup, test and import: at the window's first size each column shows its header and its
// longest value whole, or (titles, notes, messages, paths) ends in an ellipsis after a
// readable start. Dates and numbers are never cut. The Backups and Tests lists beside the job
// pane show every column without scrolling sideways: where the readable starts do not fit,
// a cut value shows its first word, a path the two ends that tell its row apart, and a test's
// type and result end in an ellipsis too. In English and German.

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/listbook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include "core/app/ShownFileName.h"
#include "core/backup/BackupEngine.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "core/restore/SnapshotPrompts.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "core/restore/TestEngine.h"
#include "interface/app/RunningActivity.h"
#include "interface/app/WindowLayout.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"
#include "interface/common/PathRenderer.h"
#include "interface/common/WrappedTextRenderer.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/pages/TestsPage.h"
#include "interface/progress/TestDialog.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/ConnectedStorageDevicesDialog.h"
#include "interface/windows/ImportBackupsDialog.h"
#include "interface/windows/LogListDialog.h"
#include "interface/windows/NotificationsDialog.h"
#include "platform/Clock.h"
#include "platform/Service.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

const wxString kLongTitle = "Household Papers, Receipts and the Family's Letters";
const wxString kImportTitle = "Household Papers Brought Over From the Old Computer";
const wxString kScheduledTitle = "Documents - Daily Copy of the Letters";

// What the toolkit adds to a cell's text where it sizes a column to its cells: the renderer's
// margins, the gap to the next column and the rule between them (measured: 8 pixels, 9 with
// rules). A narrower cell ends its text in an ellipsis.
constexpr int kCellMargins = 9;

// The width a cell needs: its text beside its icon, with the toolkit's margins.
int CellNeed(wxDataViewListCtrl* list, int row, unsigned column, wxString& text)
{
    wxVariant value;
    list->GetValue(value, row, column);
    int icon = 0;
    if (value.GetType() == "wxDataViewIconText") {
        wxDataViewIconText iconText;
        iconText << value;
        text = iconText.GetText();
        if (iconText.GetIcon().IsOk())
            icon = iconText.GetIcon().GetWidth();
    } else if (value.GetType() == "string") {
        text = value.GetString();
    } else {
        text.clear();
        return 0;
    }
    // A path cell shows only its file's shown name.
    const bool name = dynamic_cast<PathRenderer*>(list->GetColumn(column)->GetRenderer()) != nullptr;
    return list->GetTextExtent(name ? ShownOfCell(value) : text).x + icon + kCellMargins;
}

// The width the toolkit's header button asks for: the title, its margins and, in a sortable
// column, the sort arrow's room. A narrower column clips its title without an ellipsis.
int HeaderRequest(wxDataViewColumn* column)
{
    using ButtonCall = void* (*)(void*);
    using WidthCall = void (*)(void*, int*, int*);
    const auto button = reinterpret_cast<ButtonCall>(dlsym(RTLD_DEFAULT, "gtk_tree_view_column_get_button"));
    const auto width = reinterpret_cast<WidthCall>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    if (!button || !width)
        return 0;
    int minimum = 0, natural = 0;
    width(button(column->GetGtkHandle()), &minimum, &natural);
    return minimum;
}

// The start of `text` that a cut cell keeps in view: its leading blanks, its first word and
// at least eight letters, and the ellipsis.
wxString ReadableStart(const wxString& text)
{
    const size_t blanks = text.length() - wxString(text).Trim(false).length();
    const wxString value = text.Mid(blanks);
    size_t word = 0;
    while (word < value.length() && wxIsalnum(value[word]))
        ++word;
    return text.Left(blanks) + value.Left(std::max<size_t>(word, 8)) + wxString::FromUTF8("\u2026");
}

// The leading blanks and first word of `text`, and the ellipsis when more follows.
wxString FirstWord(const wxString& text)
{
    const size_t blanks = text.length() - wxString(text).Trim(false).length();
    size_t end = blanks;
    while (end < text.length() && !wxIsspace(text[end]))
        ++end;
    return end < wxString(text).Trim().length() ? text.Left(end) + wxString::FromUTF8("\u2026") : text;
}

// Each shown column shows its title whole, and is as wide as its widest cell, or cut with an ellipsis where it may be;
// with `startShown`, a cut column still shows its picture and the readable start of its
// widest value before the ellipsis, or with `cramped` its first word at least. Only with
// `mayScroll` may the columns be wider than the list.
void ExpectValuesShown(wxDataViewListCtrl* list, const std::set<unsigned>& whole, bool startShown, bool mayScroll,
                       bool cramped = false)
{
    ASSERT_GT(list->GetItemCount(), 0) << "nothing to look at";
    ASSERT_TRUE(list->IsShownOnScreen());
    wxString widths = wxString::Format("list %d wide:", list->GetClientSize().x);
    for (unsigned column = 0; column < list->GetColumnCount(); ++column)
        widths << " " << list->GetColumn(column)->GetWidth();
    SCOPED_TRACE(widths.utf8_string());
    int total = 0;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column)
        if (!list->GetColumn(column)->IsHidden())
            total += list->GetColumn(column)->GetWidth();
    // The toolkit widens the last column to the rows' width (the list within its frame):
    // columns wider than that scroll sideways.
    if (!mayScroll) {
        EXPECT_LE(total, list->GetClientSize().x - 2) << "the columns scroll sideways";
    }
    for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
        wxDataViewColumn* shown = list->GetColumn(column);
        if (shown->IsHidden())
            continue;
        EXPECT_GE(shown->GetWidth(), HeaderRequest(shown)) << "the header \"" << shown->GetTitle() << "\" is clipped";
        int need = 0;
        wxString longest;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxString text;
            const int width = CellNeed(list, row, column, text);
            if (width > need) {
                need = width;
                longest = text;
            }
        }
        if (shown->GetWidth() >= need)
            continue;
        SCOPED_TRACE(wxString::Format("column \"%s\" %d wide for \"%s\" (%d)", shown->GetTitle(), shown->GetWidth(),
                                      longest, need)
                         .utf8_string());
        EXPECT_EQ(whole.count(column), 0u) << "cut where it must show whole";
        EXPECT_NE(shown->GetRenderer()->GetEllipsizeMode(), wxELLIPSIZE_NONE) << "cut without an ellipsis";
        // A path's ends are checked by ExpectFileNamesShown.
        if (startShown && !(cramped && dynamic_cast<PathRenderer*>(shown->GetRenderer()))) {
            const wxString start = cramped ? FirstWord(longest) : ReadableStart(longest);
            EXPECT_GE(shown->GetWidth(), need - list->GetTextExtent(longest).x + list->GetTextExtent(start).x)
                << "less than \"" << start << "\" shows";
        }
    }
}

// Whether every row shows in the list's height, below its header.
bool RowsFit(wxDataViewListCtrl* list)
{
    const wxRect first = list->GetItemRect(list->RowToItem(0));
    return (list->GetItemCount() + 1) * first.height <= list->GetClientSize().y;
}

// A path column shows each row's file by its own name on disk (ShownListName: no folder),
// whole where it fits and else cut in its middle: its end (time stamp and extension) and,
// where they fit beside it, its first letters stay in view. No two rows read alike in all
// their cells.
void ExpectFileNamesShown(wxDataViewListCtrl* list, unsigned column)
{
    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    const int width = list->GetColumn(column)->GetWidth() - list->FromDIP(PathRenderer::kMargin);
    std::set<wxString> seen;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        wxVariant value;
        list->GetValue(value, row, column);
        const wxString path = value.GetString();
        const wxString name = ShownOfCell(value);
        const wxString shown = PathRenderer::FitName(name, dc, width);
        SCOPED_TRACE(wxString::Format("\"%s\" shown as \"%s\" in %d", path, shown, width).utf8_string());
        EXPECT_EQ(name, path.AfterLast('/')) << "the row shows another name than its file's";
        wxString others;
        for (unsigned other = 0; other < list->GetColumnCount(); ++other)
            if (other != column)
                others << CellText(list, row, static_cast<int>(other)) << "\t";
        EXPECT_FALSE(shown.Contains("/")) << "a folder shows";
        const wxString cut = wxString::FromUTF8("\u2026");
        const wxString start = name.Left(PathRenderer::kStartLetters) + cut, end = PathRenderer::NameEnd(name);
        // Where the job's title fits only beside the time of day, the date gives way to it.
        const wxString title = name.Left(std::min(name.length() - end.length(), PathRenderer::kTitleLetters));
        const wxString time = PathRenderer::TimeEnd(name);
        if (time != end && dc.GetTextExtent(title + cut + end).x > width &&
            dc.GetTextExtent(title + cut + time).x <= width) {
            EXPECT_TRUE(shown.EndsWith(time)) << "the file name's time of day is cut";
            EXPECT_TRUE(shown.StartsWith(title)) << "the file name's job is cut";
        } else if (dc.GetTextExtent(start + end).x <= width) {
            EXPECT_TRUE(shown.EndsWith(end)) << "the file name's time stamp or extension is cut";
            EXPECT_TRUE(shown.StartsWith(name.Left(PathRenderer::kStartLetters))) << "the file name's start is cut";
        }
        if (dc.GetTextExtent(name).x <= width) {
            EXPECT_EQ(shown, name) << "the file name is cut in a cell wide enough for it";
        }
        EXPECT_LE(dc.GetTextExtent(shown).x, width);
        EXPECT_TRUE(seen.insert(others + shown).second)
            << "two rows read alike";
    }
}

// While the column that names the row (`named`) is cut, the other columns that may be cut
// are cut too, to their headers or the starts of their values: the room beyond is the name's.
void ExpectRoomGoesToTheName(wxDataViewListCtrl* list, unsigned named, const std::set<unsigned>& whole)
{
    const auto widest = [list](unsigned column, wxString& longest) {
        int need = 0;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxString text;
            const int width = CellNeed(list, row, column, text);
            if (width > need) {
                need = width;
                longest = text;
            }
        }
        return need;
    };
    wxString name;
    const int width = list->GetColumn(named)->GetWidth();
    if (width >= widest(named, name))
        return;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
        wxDataViewColumn* shown = list->GetColumn(column);
        if (column == named || whole.count(column) || shown->IsHidden())
            continue;
        wxString longest;
        const int need = widest(column, longest);
        const size_t blanks = longest.length() - wxString(longest).Trim(false).length();
        const wxString start = longest.Left(blanks + 4) + wxString::FromUTF8("\u2026");
        const int least = std::max(HeaderRequest(shown),
                                   need - list->GetTextExtent(longest).x + list->GetTextExtent(start).x + 2);
        SCOPED_TRACE(wxString::Format("column \"%s\" %d wide (its start or header %d) beside the name's %d",
                                      shown->GetTitle(), shown->GetWidth(), least, width)
                         .utf8_string());
        EXPECT_LT(shown->GetWidth(), need) << "shown whole while the name is cut";
        EXPECT_LE(shown->GetWidth(), least) << "more than its start while the name is cut";
    }
}

// The German catalogue the build puts beside this program, in use while it lives, and the
// German headers of `lists`; the English ones come back after.
class ScopedGermanLists {
public:
    explicit ScopedGermanLists(std::vector<wxDataViewListCtrl*> lists) : m_Lists(std::move(lists))
    {
        for (wxDataViewListCtrl* list : m_Lists)
            for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
                m_Titles.push_back(list->GetColumn(column)->GetTitle());
                list->GetColumn(column)->SetTitle(wxGetTranslation(m_Titles.back()));
            }
    }
    ~ScopedGermanLists()
    {
        size_t title = 0;
        for (wxDataViewListCtrl* list : m_Lists)
            for (unsigned column = 0; column < list->GetColumnCount(); ++column)
                list->GetColumn(column)->SetTitle(m_Titles[title++]);
    }
    ScopedGermanLists(const ScopedGermanLists&) = delete;
    ScopedGermanLists& operator=(const ScopedGermanLists&) = delete;
    bool Loaded() const { return m_Catalogue.Loaded(); }

private:
    gui::ScopedGermanCatalogue m_Catalogue;  // before the headers are translated, gone after they are back
    std::vector<wxDataViewListCtrl*> m_Lists;
    std::vector<wxString> m_Titles;
};

template <class Window>
Window* FindTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<Window*>(window))
            return found;
    return nullptr;
}

// The job with long names, one real full backup in a deep folder and one real test of it.
Job LongNamedJob()
{
    const gui::Fixture& fixture = gui::GetFixture();
    const fs::path source = fixture.Root / "list-columns" / "papers";
    WriteFile(source / "receipts" / "2026 December groceries and the electricity bill.txt", "receipt");
    WriteFile(source / "letters.txt", "Dear Ann");
    const fs::path destination =
        fixture.Root / "list-columns" / "a destination folder with a long name" / "kept for the whole family";
    Job made = gui::MakeManualJob(kLongTitle.utf8_string(), source, destination);
    made.Description = "Bills, receipts, bank statements and the letters of the whole family since 2019";
    EXPECT_TRUE(JobManager::Get().AddJob(made));
    Job job = JobManager::Get().GetJob(kLongTitle);
    BackupEngine::Get().CreateFullBackup(job);
    EXPECT_TRUE(gui::PumpUntil(
        [&] { return !JobManager::Get().GetJob(kLongTitle).Backups.empty() && !FindRunningActivity(); }, 120s));
    job = JobManager::Get().GetJob(kLongTitle);
    if (job.Backups.empty())
        return job;
    TestEngine::Get().TestFullBackup(job, job.Backups.begin()->second.Path, wxString());
    EXPECT_TRUE(gui::PumpUntil([&] { return !JobManager::Get().GetJob(kLongTitle).BackupTests.empty(); }, 120s));
    EXPECT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 60s));
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<TestDialog*>(window))
            dialog->Hide();
    return JobManager::Get().GetJob(kLongTitle);
}

TEST(ListColumnsTest, EveryListShowsItsValuesWholeOrEndingInAnEllipsis)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const Job job = LongNamedJob();
    ASSERT_FALSE(job.Backups.empty());
    ASSERT_FALSE(job.BackupTests.empty());
    const wxString archive = job.Backups.begin()->second.Path;
    frame->SetSize(frame->FromDIP(wxSize(1068, 938)));  // the window's first size
    gui::Settle();
    // The job panes' first width stored, whatever width earlier tests left stored: the panes
    // never widen past it for the long title.
    struct StoredSashes {
        long backups = ConfigManager::Get().GetLongSetting(SettingKey::BackupsSplitterPos, 306);
        long tests = ConfigManager::Get().GetLongSetting(SettingKey::TestsSplitterPos, 306);
        StoredSashes()
        {
            ConfigManager::Get().SetLongSetting(SettingKey::BackupsSplitterPos, 306);
            ConfigManager::Get().SetLongSetting(SettingKey::TestsSplitterPos, 306);
        }
        ~StoredSashes()
        {
            ConfigManager::Get().SetLongSetting(SettingKey::BackupsSplitterPos, backups);
            ConfigManager::Get().SetLongSetting(SettingKey::TestsSplitterPos, tests);
        }
    } storedSashes;

    // The long-titled job picked in the Backups page's job pane, as a click does.
    const auto pickLongTitleBackups = [frame] {
        frame->SelectJobInBackupManagerLeftPane(kLongTitle);
        wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
        wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
        jobs->ProcessWindowEvent(changed);
    };
    const auto pickLongTitleTests = [frame] {
        frame->SelectJobInTestManagerLeftPane(kLongTitle);
        frame->GetTestsPage()->OnJobSelectionChanged();
    };
    // A main-window page shown with its job pane at its first width and its job picked;
    // returns its list once filled (earlier tests may have moved the sash).
    const auto onPage = [frame](int page, wxDataViewListCtrl* list, const std::function<void()>& pick,
                                int sash = 306) {
        return [frame, page, list, pick, sash]() -> wxDataViewListCtrl* {
            frame->GetMainListbook()->SetSelection(page);
            gui::Settle();
            if (auto* splitter = dynamic_cast<wxSplitterWindow*>(list->GetParent()->GetParent());
                splitter && splitter->IsSplit())
                splitter->SetSashPosition(sash);
            frame->ApplyColumnWidths();  // as at a start, at this width
            gui::Settle();
            if (pick)
                pick();
            gui::PumpUntil([list] { return list->GetItemCount() > 0; }, 30s);
            if (list == frame->GetTestList()) {
                TestsPage* tests = frame->GetTestsPage();
                gui::PumpUntil([tests] { return tests->GetDeliveredFills() >= tests->GetRequestedFills(); }, 30s);
            }
            // The columns are fitted at an idle time once the list is shown and laid out.
            gui::PumpUntil([frame, list] { return !frame->IsFitPending(list); }, 30s);
            gui::PumpFor(300ms);
            return list;
        };
    };
    const auto dashboard = [frame](wxDataViewListCtrl* list) {
        return [frame, list]() -> wxDataViewListCtrl* {
            frame->GetMainListbook()->SetSelection(0);
            frame->RefreshDashboard();  // the page may have been shown already, with older rows
            const unsigned generation = frame->GetDashboardPage()->GetGeneration();
            gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() >= generation; }, 10s);
            gui::PumpFor(300ms);
            return list;
        };
    };
    // A window of its own, shown beside the main window; closed after its check.
    std::vector<wxWindow*> opened;
    const auto shown = [&opened](wxTopLevelWindow* window, wxDataViewListCtrl* list) {
        opened.push_back(window);
        window->Show();
        gui::Settle();
        gui::PumpFor(300ms);
        return list;
    };

    const struct {
        const char* name;
        std::function<wxDataViewListCtrl*()> show;
        std::set<unsigned> whole;  // columns that are never cut
        bool startShown = false;   // cut columns show the start of their values
        int pathColumn = -1;       // a column of paths that keep their file names in view
        bool pathNamesRow = false; // while the paths are cut, the other cut columns show only their starts
        // The main window's lists beside a job pane: where the whole types, dates and states
        // and the readable starts of the rest do not fit, the list scrolls sideways...
        bool mayScroll = false;
        bool inGerman = false;     // checked again with the German texts
        // ...or, `cramped`, cut values show at least their first words, and the types and
        // states of several words in `wholeFirst` may end in an ellipsis too.
        bool cramped = false;
        std::set<unsigned> wholeFirst = {};
    } cases[] = {
        {"upcoming backups", dashboard(frame->GetUpcomingBackupsList()), {0, 2}, true, -1, false, false, true},
        // A long type ("Incremental") ends in an ellipsis where the job's title beside it would
        // otherwise show nothing of itself; the date never does.
        {"backup history", dashboard(frame->GetBackupHistoryList()), {2}, true},
        {"dashboard notifications", dashboard(frame->GetNotificationsList()), {0}, true},
        {"job list",
         onPage(1, frame->GetJobList(), [frame] { frame->GetJobsPage()->ListJobs(JobCategory::AllJobs); }),
         {2, 3, 5},
         true,
         -1,
         false,
         true,
         true},
        {"backups",
         onPage(2, frame->GetBackupList(),
                pickLongTitleBackups),
         {0, 1, 4},
         true,
         2,
         false,
         false,
         true,
         true},
        // The report names the row: the type and the result beside it show their first words
        // before it gets more than the two ends that tell it apart.
        {"tests",
         onPage(3, frame->GetTestList(), pickLongTitleTests),
         {1, 3},
         true,
         2,
         true,
         false,
         true,
         true,
         {0, 4}},
        {"history",
         [&] {
             auto* history = new LogListDialog(frame, job, nullptr);
             history->ShowDays(wxDateTime::Today(), wxDateTime::Today());
             return shown(history, history->GetList());
         },
         {0, 1, 2, 3},
         false,
         4},
        {"notifications",
         [&] {
             auto* notifications = new NotificationsDialog(frame);
             return shown(notifications, notifications->GetList());
         },
         {1}},
        {"import",
         [&] {
             const gui::Fixture& fixture = gui::GetFixture();
             EXPECT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(
                 kImportTitle.utf8_string(), fixture.Root / "list-columns" / "papers",
                 fixture.Root / "list-columns" / "a destination folder with a long name" / "for the imported ones")));
             const Job target = JobManager::Get().GetJob(kImportTitle);
             auto* import = new ImportBackupsDialog(frame, {archive}, target.GetBackupFolder(), target);
             gui::PumpUntil([import] { return import->IsFinished(); }, 60s);
             return shown(import, import->GetList());
         },
         {}},
        {"snapshot chooser",
         [&] {
             SnapshotMap snapshots;
             for (const auto& [created, entry] : job.Backups)
                 snapshots[created] = {entry.Path, entry.Type, "Before the move to the new flat in Rotterdam"};
             auto* chooser = new BackupSelectorDialog("Restore", snapshots);
             return shown(chooser, chooser->GetSnapshotList());
         },
         {0, 1},
         false,
         3},
        {"devices",
         [&] {
             static Job edited;
             edited = job;
             auto* devices = new ConnectedStorageDevicesDialog(frame, &edited);
             devices->AddOrUpdateDeviceRow("FAMILY BACKUP DISK 2TB", "/media/ann/FAMILY BACKUP DISK 2TB/",
                                           "57442D575835314341333837393237");
             devices->AddOrUpdateDeviceRow("CAMERA", "/media/ann/CAMERA/", "4C2E-91F0");
             return shown(devices, dynamic_cast<wxDataViewListCtrl*>(
                                       wxWindow::FindWindowByName("dvListCtrlDevices", devices)));
         },
         {0, 3}},
        // Last, so the lists above show one backup of this job: a differential's longer type
        // leaves the job's title less room.
        {"backup history with a differential",
         [&] {
             WriteFile(gui::GetFixture().Root / "list-columns" / "papers" / "letters.txt", "Dear Ann, again");
             Job changed = JobManager::Get().GetJob(kLongTitle);
             BackupEngine::Get().CreateDifferentialBackup(changed);
             EXPECT_TRUE(gui::PumpUntil(
                 [] { return JobManager::Get().GetJob(kLongTitle).Backups.size() > 1 && !FindRunningActivity(); },
                 120s));
             return dashboard(frame->GetBackupHistoryList())();
         },
         {2},
         true},
        // The window made too short for the rows once they are shown: the list's scroll bar
        // takes its room from the columns, and the date still shows whole, with no sideways
        // scrolling.
        {"backup history in a window made short",
         [&] {
             wxDataViewListCtrl* list = dashboard(frame->GetBackupHistoryList())();
             frame->SetSize(frame->FromDIP(wxSize(1068, 500)));
             gui::Settle();
             gui::PumpFor(300ms);
             EXPECT_FALSE(RowsFit(list)) << "the rows fit: nothing scrolls " << list->GetItemCount() << " rows in " << list->GetClientSize().y << ", frame " << frame->GetSize().y;
             // The cards beside each other keep one bottom edge, and the lower split is the upper one.
             EXPECT_EQ(list->GetScreenRect().GetBottom(), frame->GetNotificationsList()->GetScreenRect().GetBottom());
             const wxRect above = frame->GetUpcomingBackupsList()->GetScreenRect();
             EXPECT_EQ(list->GetScreenRect().GetLeft(), above.GetLeft()) << "the cards do not line up";
             EXPECT_EQ(list->GetScreenRect().GetRight(), above.GetRight()) << "the lower split is not the upper one";
             return list;
         },
         {2},
         true},
        // Two backups of the same folder, whose paths differ only in their file names.
        {"backups with a differential",
         onPage(2, frame->GetBackupList(),
                [frame, pickLongTitleBackups] {
                    pickLongTitleBackups();
                    gui::PumpUntil([frame] { return frame->GetBackupList()->GetItemCount() > 1; }, 30s);
                }),
         {0, 1, 4},
         true,
         2,
         false,
         false,
         true,
         true},
        // The same beside a job pane 12 pixels wider, as the German page's wider labels leave
        // it: too narrow for the paths' times of day beside the whole types, dates and
        // headers, the paths keep their minutes and seconds.
        {"backups with a differential in a narrower list",
         onPage(2, frame->GetBackupList(),
                [frame, pickLongTitleBackups] {
                    pickLongTitleBackups();
                    gui::PumpUntil([frame] { return frame->GetBackupList()->GetItemCount() > 1; }, 30s);
                },
                318),
         {0, 1, 4},
         true,
         2,
         false,
         false,
         true,
         true},
    };
    const auto check = [&](const auto& c) {
        wxDataViewListCtrl* list = c.show();
        ASSERT_NE(list, nullptr);
        ExpectValuesShown(list, c.whole, c.startShown, c.mayScroll, c.cramped);
        if (c.pathColumn >= 0)
            ExpectFileNamesShown(list, static_cast<unsigned>(c.pathColumn));
        if (c.pathNamesRow) {
            std::set<unsigned> kept = c.whole;
            kept.insert(c.wholeFirst.begin(), c.wholeFirst.end());
            ExpectRoomGoesToTheName(list, static_cast<unsigned>(c.pathColumn), kept);
        }
        frame->SetSize(frame->FromDIP(wxSize(1068, 938)));
    };
    // The Backups and Tests pages shown afresh, before a job is picked, after their lists
    // showed rows: the empty lists share their widths, every header whole, with no sideways
    // scrolling.
    const auto checkEmpty = [&](int sash) {
        for (const int page : {2, 3}) {
            wxDataViewListCtrl* list = page == 2 ? frame->GetBackupList() : frame->GetTestList();
            SCOPED_TRACE(page == 2 ? "empty backups" : "empty tests");
            frame->GetMainListbook()->SetSelection(page);
            gui::Settle();
            if (page == 2)
                frame->ShowBackupManagerPage();
            else
                frame->ShowTestManagerPage();
            // Before the list is fitted at an idle time; the page restores the stored sash.
            if (auto* splitter = dynamic_cast<wxSplitterWindow*>(list->GetParent()->GetParent());
                splitter && splitter->IsSplit())
                splitter->SetSashPosition(sash);
            gui::Settle();
            gui::PumpFor(300ms);
            ASSERT_EQ(list->GetItemCount(), 0);
            wxString widths = wxString::Format("list %d wide:", list->GetClientSize().x);
            int total = 0;
            for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
                wxDataViewColumn* shown = list->GetColumn(column);
                widths << " " << shown->GetWidth();
                total += shown->GetWidth();
                EXPECT_GE(shown->GetWidth(), HeaderRequest(shown)) << "the header \"" << shown->GetTitle() << "\" is clipped";
            }
            EXPECT_LE(total, list->GetClientSize().x - 2) << "the columns scroll sideways; " << widths;
        }
    };
    // The Tests list beside the job pane: the result, the test's verdict, shows its first word
    // and the start of its second ("Completed Suc…"; in German its first word) before the report
    // gets more than its ends; the types of different tests do not look alike. Beside a job
    // pane `sash` pixels wide, with no sideways scrolling. In German every type is shown in
    // German, the ones tested in English too, and with `timeOfDay` each report keeps its end.
    const auto checkTests = [&](bool german, int sash = 306, bool timeOfDay = false) {
        const auto& tests = *std::find_if(std::begin(cases), std::end(cases),
                                          [](const auto& c) { return std::string(c.name) == "tests"; });
        wxDataViewListCtrl* list = onPage(3, frame->GetTestList(), pickLongTitleTests, sash)();
        ASSERT_GT(list->GetItemCount(), german ? 1 : 0);
        ExpectValuesShown(list, tests.whole, tests.startShown, tests.mayScroll, tests.cramped);
        wxString widths = "widths:";
        for (unsigned column = 0; column < list->GetColumnCount(); ++column)
            widths << " " << list->GetColumn(column)->GetWidth();
        SCOPED_TRACE(widths.utf8_string());
        // What a cell shows of its text: the whole, or the longest start that fits beside the ellipsis.
        const auto shownText = [list](int row, unsigned column) {
            wxString text;
            const int need = CellNeed(list, row, column, text);
            const int room = list->GetColumn(column)->GetWidth() - (need - list->GetTextExtent(text).x);
            if (list->GetTextExtent(text).x <= room)
                return text;
            size_t letters = 0;
            while (letters < text.length() &&
                   list->GetTextExtent(text.Left(letters + 1) + wxString::FromUTF8("\u2026")).x <= room)
                ++letters;
            return text.Left(letters) + wxString::FromUTF8("\u2026");
        };
        for (int row = 0; row < list->GetItemCount(); ++row)
            for (int other = 0; other < row; ++other) {
                wxString type, otherType;
                CellNeed(list, row, 0, type);
                CellNeed(list, other, 0, otherType);
                if (type != otherType) {
                    EXPECT_NE(shownText(row, 0), shownText(other, 0))
                        << "\"" << type << "\" and \"" << otherType << "\" look alike";
                }
            }
        // Each type shows the words it shares with another kind of test and the start of the
        // next, so it tells its kind even with no other of its language in the list.
        const std::vector<wxString> kinds = {wxGetTranslation("Full Backup Test"),
                                             wxGetTranslation("Differential Backup Test"),
                                             wxGetTranslation("Incremental Backup Test")};
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxString type;
            CellNeed(list, row, 0, type);
            type.Trim(false);
            if (std::find(kinds.begin(), kinds.end(), type) == kinds.end()) {
                EXPECT_FALSE(german) << "\"" << type << "\" is not German";
                continue;
            }
            size_t shared = 0;  // letters of the words shared with another kind, and their spaces
            for (const wxString& kind : kinds) {
                if (kind == type)
                    continue;
                size_t same = 0, words = 0;
                for (; same < type.length() && same < kind.length() && type[same] == kind[same]; ++same)
                    if (type[same] == ' ')
                        words = same + 1;
                shared = std::max(shared, words);
            }
            wxString shown = shownText(row, 0);
            shown.Trim(false);
            EXPECT_TRUE(shown == type || shown.length() > shared + 1)
                << "\"" << type << "\" shows only \"" << shown << "\"";
        }
        if (timeOfDay) {
            wxClientDC dc(list);
            dc.SetFont(list->GetFont());
            const int room = list->GetColumn(2)->GetWidth() - list->FromDIP(PathRenderer::kMargin);
            for (int row = 0; row < list->GetItemCount(); ++row) {
                wxVariant report;
                list->GetValue(report, row, 2);
                // At least the seconds of its time stamp and its extension: "7_05.pdf".
                const wxString name = ShownOfCell(report);
                EXPECT_TRUE(PathRenderer::FitName(name, dc, room).EndsWith(name.Right(PathRenderer::kEndLetters)))
                    << "the report \"" << report.GetString() << "\" loses its end in " << room << " px";
            }
        }
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxString result;
            const int need = CellNeed(list, row, 4, result);
            const size_t second = result.find(' ');
            const wxString verdict = second == wxString::npos ? result
                                     : german ? result.Left(second) + wxString::FromUTF8("\u2026")
                                              : result.Left(second + 4) + wxString::FromUTF8("\u2026");
            EXPECT_GE(list->GetColumn(4)->GetWidth(),
                      std::min(need, need - list->GetTextExtent(result).x + list->GetTextExtent(verdict).x))
                << "the result \"" << result << "\" shows less than \"" << verdict << "\"";
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
    {
        SCOPED_TRACE("tests' types and results");
        checkTests(false);
    }
    checkEmpty(306);
    {
        // The pages filled again with the German texts, their headers German too.
        ScopedGermanLists german({frame->GetUpcomingBackupsList(), frame->GetJobList(), frame->GetBackupList(),
                                  frame->GetTestList()});
        ASSERT_TRUE(german.Loaded());
        for (const auto& c : cases)
            if (c.inGerman) {
                SCOPED_TRACE(std::string(c.name) + " (German)");
                check(c);
            }
        {
            // A full and a differential backup tested in German beside the ones tested in English.
            const Job tested = JobManager::Get().GetJob(kLongTitle);
            bool first = true;
            for (const auto& [when, backup] : tested.Backups) {
                const size_t before = JobManager::Get().GetJob(kLongTitle).BackupTests.size();
                if (backup.Type == "Differential")
                    TestEngine::Get().TestDifferentialBackup(tested, backup.Path, wxString());
                else
                    TestEngine::Get().TestFullBackup(tested, backup.Path, wxString());
                EXPECT_TRUE(gui::PumpUntil(
                    [before] { return JobManager::Get().GetJob(kLongTitle).BackupTests.size() > before; }, 120s));
                EXPECT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 60s));
                gui::PumpFor(1100ms);  // records are kept by the second they began
                if (std::exchange(first, false)) {
                    for (wxWindow* window : wxTopLevelWindows)
                        if (auto* dialog = dynamic_cast<TestDialog*>(window))
                            dialog->Hide();
                    // The German job pane is 10 pixels wider than the English one, which leaves the
                    // German list 662 pixels wide: the list of the German main window.
                    SCOPED_TRACE("a German test beside English ones, beside the German job pane");
                    checkTests(true, 316, true);
                }
            }
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<TestDialog*>(window))
                    dialog->Hide();
            SCOPED_TRACE("tests' types and results (German)");
            checkTests(true);
        }
        SCOPED_TRACE("German");
        checkEmpty(306);
    }

    for (wxWindow* window : opened)
        window->Destroy();
    frame->GetMainListbook()->SetSelection(1);
    gui::Settle();
    JobManager::Get().DeleteJob(kImportTitle);
    JobManager::Get().DeleteJob(kLongTitle);
}

// A scheduled job's title cut after its first word beside whole types and dates: at every
// width where the whole values and the title's start fit, the columns fill the list and
// no more, so it shows no sideways scroll bar for a few pixels. With the German headers.
TEST(ListColumnsTest, UpcomingBackupsFitTheListWhereTheirValuesCan)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeScheduledJob(kScheduledTitle.utf8_string(),
                                                               fixture.Root / "upcoming-columns" / "letters",
                                                               fixture.Root / "upcoming-columns" / "copies",
                                                               wxDateTime::Now() + wxTimeSpan::Hours(3))));
    wxDataViewListCtrl* list = frame->GetUpcomingBackupsList();
    {
        ScopedGermanLists german({list});
        ASSERT_TRUE(german.Loaded());
        frame->GetMainListbook()->SetSelection(0);
        // The list's width steps a pixel for two of the window's, across the widths where
        // the columns' estimates come within a few pixels of it.
        for (int width = 1052; width <= 1080; width += 2) {
            SCOPED_TRACE(wxString::Format("window %d wide", width).utf8_string());
            frame->SetSize(frame->FromDIP(wxSize(width, 938)));
            frame->RefreshDashboard();
            const unsigned generation = frame->GetDashboardPage()->GetGeneration();
            gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() >= generation; }, 10s);
            gui::Settle();
            gui::PumpFor(300ms);
            ExpectValuesShown(list, {0, 2}, true, false);
        }
    }
    frame->SetSize(frame->FromDIP(wxSize(1068, 938)));
    frame->GetMainListbook()->SetSelection(1);
    gui::Settle();
    JobManager::Get().DeleteJob(kScheduledTitle);
}


// A path cut to its cell keeps its file name whole and, before it, as many of the folders
// nearest the file as fit whole: the first folders (a temporary or mount folder) go first.
// A file name too wide for its cell keeps its start and, whole, its time stamp and
// extension (what tells one run's file from the next); the extension alone without a stamp.
// A cell too narrow for that shows as much of the name's end as fits.
TEST(ListColumnsTest, ACutNameKeepsItsTitlesStartAndItsEnd)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxClientDC dc(frame);
    dc.SetFont(frame->GetFont());
    const wxString cut = wxString::FromUTF8("\u2026");
    const wxString archive = "_fFamily Photos_25-12-2026-07-58-17.zip";
    const wxString log = "Family_Photos_Full_Backup_Test_2026-12-25-07_58_19.pdf";
    const struct {
        wxString name;
        wxString end;
        wxString room;  // the text whose width the cell has
        wxString shown;
    } cases[] = {
        {"Family Photos.pdf", ".pdf", "Family Photos.pdf", "Family Photos.pdf"},
        {"Family Photos.pdf", ".pdf", "Family Ph" + cut + ".pdf", "Family Ph" + cut + ".pdf"},
        {archive, "25-12-2026-07-58-17.zip", archive, archive},
        // Too narrow for the job's title beside the whole stamp: the title and the time of day
        // (the row's date column shows the day).
        {archive, "25-12-2026-07-58-17.zip", "_fFamily" + cut + "25-12-2026-07-58-17.zip",
         "_fFamily Photos" + cut + "07-58-17.zip"},
        {archive, "25-12-2026-07-58-17.zip", "_fFamily Ph" + cut + "07-58-17.zip",
         "_fFamily Ph" + cut + "07-58-17.zip"},

        {"_iMusic_01-02-2025-18-05-09.zip.aes", "01-02-2025-18-05-09.zip.aes", "_iMu" + cut + "01-02-2025-18-05-09.zip.aes",
         "_iMusic" + cut + "18-05-09.zip.aes"},
        {log, "2026-12-25-07_58_19.pdf", "Family_Photos_Full_Backup_T" + cut + "2026-12-25-07_58_19.pdf",
         "Family_Photos_Full_Backup_T" + cut + "2026-12-25-07_58_19.pdf"},
        {log, "2026-12-25-07_58_19.pdf", "Family_Photos_Full_B" + cut + "07_58_19.pdf",
         "Family_Photos_Full_B" + cut + "07_58_19.pdf"},
        // No separator stands before the ellipsis.
        {log, "2026-12-25-07_58_19.pdf", "Family_Photos_Full_" + cut + "07_58_19.pdf",
         "Family_Photos_Full" + cut + "07_58_19.pdf"},
        {"Dr. Who 2.zip", "2.zip", "Dr." + cut + "2.zip", "Dr." + cut + "2.zip"},
        // Too narrow for the start beside the whole stamp: the end that fits, the run's time.
        {archive, "25-12-2026-07-58-17.zip", cut + "26-07-58-17.zip", cut + "26-07-58-17.zip"},
        {log, "2026-12-25-07_58_19.pdf", cut + "07_58_19.pdf", cut + "07_58_19.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room.utf8_string());
        EXPECT_EQ(PathRenderer::NameEnd(c.name), c.end);
        EXPECT_EQ(PathRenderer::FitName(c.name, dc, dc.GetTextExtent(c.room).x).utf8_string(), c.shown.utf8_string());
    }
    EXPECT_EQ(PathRenderer::NameEnd("notes"), "");
    EXPECT_EQ(PathRenderer::NameEnd("2026-12-25.pdf"), ".pdf");
    const std::pair<wxString, wxString> times[] = {{archive, "07-58-17.zip"},
                                                   {log, "07_58_19.pdf"},
                                                   {"_iMusic_01-02-2025-18-05-09.zip.aes", "18-05-09.zip.aes"},
                                                   {"Family Photos.pdf", ".pdf"},
                                                   {"Dr. Who 2.zip", "2.zip"},
                                                   {"Letters 12_48.pdf", "12_48.pdf"}};
    for (const auto& [name, time] : times)
        EXPECT_EQ(PathRenderer::TimeEnd(name), time) << name;
}

TEST(ListColumnsTest, ACutPathKeepsTheFoldersNearestItsFile)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxClientDC dc(frame);
    dc.SetFont(frame->GetFont());
    const wxString cut = wxString::FromUTF8("\u2026");
    const wxString path = "/tmp/tmp.rdES43jWJH/dest/Harbell/Family Photos/_fFamily Photos_25-12-2026-00-47-28.zip";
    const wxString name = "/_fFamily Photos_25-12-2026-00-47-28.zip";
    const struct {
        const char* name;
        wxString room;  // the text whose width the cell has
        wxString shown;
    } cases[] = {
        {"room for all of it", path, path},
        {"room for the folders below the temporary one", cut + "/dest/Harbell/Family Photos" + name,
         cut + "/dest/Harbell/Family Photos" + name},
        {"a letter short of them", cut + "/est/Harbell/Family Photos" + name, cut + "/Harbell/Family Photos" + name},
        {"room for the job's folder", cut + "/Family Photos" + name, cut + "/Family Photos" + name},
        {"a letter short of the job's folder", cut + "/amily Photos" + name, cut + name},
        {"room for the file name only", cut + name, cut + name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathRenderer::ShownText(path, dc, dc.GetTextExtent(c.room).x).utf8_string(), c.shown.utf8_string());
    }
}

// A whole path too wide for its cell gives up the folders in its middle, whole ones, and
// keeps the file's name, the folders nearest it and the path's start where they fit.
TEST(ListColumnsTest, AWholePathIsCutInItsFolders)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxClientDC dc(frame);
    dc.SetFont(frame->GetFont());
    const wxString cut = wxString::FromUTF8("\u2026");
    const wxString path = "/home/ann/dest/Harbell/Family Photos/_fFamily Photos_25-12-2026-00-47-28.zip";
    const wxString name = "/_fFamily Photos_25-12-2026-00-47-28.zip";
    const struct {
        const char* name;
        wxString room;  // the text whose width the cell has
        wxString shown;
    } cases[] = {
        {"room for all of it", path, path},
        {"a letter short of all", path.Mid(1), "/home/ann/" + cut + "/Harbell/Family Photos" + name},
        {"room for the start and the nearest folder", "/home/" + cut + "/Family Photos" + name,
         "/home/" + cut + "/Family Photos" + name},
        {"a letter short of the start", "/hom" + cut + "/Family Photos" + name, cut + "/Family Photos" + name},
        {"room for the file name only", cut + name, cut + name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathRenderer::MiddleCutPath(path, dc, dc.GetTextExtent(c.room).x).utf8_string(),
                  c.shown.utf8_string());
    }
    // Too narrow for the whole name: the name is cut as a list's file cell cuts it.
    const int narrow = dc.GetTextExtent(name).x / 2;
    EXPECT_EQ(PathRenderer::MiddleCutPath(path, dc, narrow), PathRenderer::ShownText(path, dc, narrow));
    EXPECT_LE(dc.GetTextExtent(PathRenderer::MiddleCutPath(path, dc, narrow)).x, narrow);
}

// Every list's column headers are drawn in the theme's normal text colour, not the paler
// grey the theme gives them, which reads as disabled: the main window's lists and a
// dialog's alike.
TEST(ListColumnsTest, HeadersUseTheNormalTextColour)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    struct Rgba {
        double red, green, blue, alpha;
    };
    using ButtonCall = void* (*)(void*);
    using ContextCall = void* (*)(void*);
    using StateCall = int (*)(void*);
    using ColourCall = void (*)(void*, int, Rgba*);
    using LookupCall = int (*)(void*, const char*, Rgba*);
    const auto button = reinterpret_cast<ButtonCall>(dlsym(RTLD_DEFAULT, "gtk_tree_view_column_get_button"));
    const auto context = reinterpret_cast<ContextCall>(dlsym(RTLD_DEFAULT, "gtk_widget_get_style_context"));
    const auto state = reinterpret_cast<StateCall>(dlsym(RTLD_DEFAULT, "gtk_style_context_get_state"));
    const auto colour = reinterpret_cast<ColourCall>(dlsym(RTLD_DEFAULT, "gtk_style_context_get_color"));
    const auto lookup = reinterpret_cast<LookupCall>(dlsym(RTLD_DEFAULT, "gtk_style_context_lookup_color"));
    ASSERT_TRUE(button && context && state && colour && lookup);
    auto* history = new LogListDialog(frame, Job(), nullptr);
    history->Show();
    gui::Settle();
    const struct {
        const char* name;
        wxDataViewListCtrl* list;
    } cases[] = {
        {"backups", frame->GetBackupList()},
        {"tests", frame->GetTestList()},
        {"jobs", frame->GetJobList()},
        {"job history", history->GetList()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned column = 0; column < c.list->GetColumnCount(); ++column) {
            void* header = context(button(c.list->GetColumn(column)->GetGtkHandle()));
            ASSERT_NE(header, nullptr);
            Rgba drawn{}, normal{};
            colour(header, state(header), &drawn);
            ASSERT_TRUE(lookup(header, "theme_fg_color", &normal));
            EXPECT_NEAR(drawn.red, normal.red, 0.01) << column;
            EXPECT_NEAR(drawn.green, normal.green, 0.01) << column;
            EXPECT_NEAR(drawn.blue, normal.blue, 0.01) << column;
        }
    }
    history->Destroy();
    gui::Settle();
}

// The Backups and Tests lists show a backup's or report's file name, whole where it fits,
// without its folders; the pointer over the cell shows the whole path as the row's tip, and
// over another column no tip.
TEST(ListColumnsTest, APathCellShowsItsFileNameWithItsPathAsItsTip)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const Job job = LongNamedJob();
    ASSERT_FALSE(job.Backups.empty());
    frame->SetSize(frame->FromDIP(wxSize(1400, 938)));
    const struct {
        const char* name;
        int page;
        wxDataViewListCtrl* list;
        std::function<void()> pick;
    } cases[] = {
        {"backups", 2, frame->GetBackupList(), [frame] {
             frame->SelectJobInBackupManagerLeftPane(kLongTitle);
             wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
             wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
             jobs->ProcessWindowEvent(changed);
         }},
        {"tests", 3, frame->GetTestList(), [frame] {
             frame->SelectJobInTestManagerLeftPane(kLongTitle);
             frame->GetTestsPage()->OnJobSelectionChanged();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->GetMainListbook()->SetSelection(c.page);
        gui::Settle();
        c.pick();
        ASSERT_TRUE(gui::PumpUntil([&] { return c.list->GetItemCount() > 0; }, 30s));
        gui::Settle();
        ASSERT_TRUE(gui::PumpUntil([&] { return !frame->IsFitPending(c.list); }, 10s));
        const wxString path = CellText(c.list, 0, 2);
        ASSERT_TRUE(path.Contains("/")) << path;
        ExpectFileNamesShown(c.list, 2);

        wxUIActionSimulator pointer;
        const auto pointAt = [&](unsigned column) {
            const wxRect cell = c.list->GetItemRect(c.list->RowToItem(0), c.list->GetColumn(column));
            pointer.MouseMove(c.list->ClientToScreen(cell.GetLeftTop() + wxPoint(8, cell.height / 2)));
        };
        pointAt(2);
        EXPECT_TRUE(gui::PumpUntil([&] { return c.list->GetToolTipText() == path; }, 5s))
            << "tip \"" << c.list->GetToolTipText() << "\"";
        pointAt(1);
        EXPECT_TRUE(gui::PumpUntil([&] { return c.list->GetToolTipText().empty(); }, 5s))
            << "tip \"" << c.list->GetToolTipText() << "\" over the date";
    }
    frame->SetSize(frame->FromDIP(wxSize(1068, 938)));
    gui::Settle();
    JobManager::Get().DeleteJob(kLongTitle);
}

// A dashboard message cut by its column shows whole as the row's tip under the pointer; one
// that fits, and the status beside it, show none.
// A wrapped cell's lines: each fits, they break between words and keep every word in order,
// and only the last one shown ends in an ellipsis, where the text goes on.
TEST(ListColumnsTest, AWrappedCellBreaksBetweenWordsAndEndsInAnEllipsisWhenCut)
{
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    dc.SetFont(*wxNORMAL_FONT);
    const int width = dc.GetTextExtent("Full backup created: Family").x;
    const wxString ellipsis = wxString::FromUTF8("\u2026");
    const struct {
        const char* name;
        wxString text;
        size_t most;
        size_t lines;
        bool cut;
    } cases[] = {
        {"fits", "Full backup", 2, 1, false},
        {"two lines", "Full backup created: Family Photos", 2, 2, false},
        {"too long for two", "Full backup created: Family Photos, 25/12/2026, 01:00:09 PM, time taken 3 s", 2, 2, true},
        {"one line allowed", "Full backup created: Family Photos", 1, 1, true},
        {"a word wider than the line", "Fullbackupcreated:FamilyPhotos,25/12/2026", 2, 1, true},
        {"three lines allowed", "Full backup created: Family Photos, 25/12/2026, 01:00:09 PM", 3, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<wxString> lines = WrappedTextRenderer::Lines(c.text, dc, width, c.most);
        ASSERT_EQ(lines.size(), c.lines);
        wxString joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(dc.GetTextExtent(lines[i]).x, width) << lines[i];
            EXPECT_EQ(lines[i].EndsWith(ellipsis), c.cut && i + 1 == lines.size()) << lines[i];
            joined += (i > 0 ? " " : "") + lines[i];
        }
        // A line of several words is cut after a whole one, without its stop or comma.
        const wxString& last = lines.back();
        if (c.cut && last.Contains(" ")) {
            EXPECT_TRUE(wxIsalnum(last[last.length() - 2])) << last;
            const wxString stem = last.Left(last.length() - 1);
            const size_t at = c.text.find(stem);
            ASSERT_NE(at, wxString::npos) << last;
            EXPECT_FALSE(at + stem.length() < c.text.length() && wxIsalnum(c.text[at + stem.length()]))
                << "cut inside a word: " << last;
        }
        if (c.cut)
            EXPECT_TRUE(c.text.StartsWith(joined.BeforeLast(ellipsis[0]))) << joined;
        else
            EXPECT_EQ(joined, c.text);
    }
    // A number and its unit go on to the next line together, where the number alone would fit.
    const wxString taken = "Backup Creation Failed. Time taken: 3 s.";
    const std::vector<wxString> lines =
        WrappedTextRenderer::Lines(taken, dc, dc.GetTextExtent("Backup Creation Failed. Time taken: 3").x, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "3 s.");
}

TEST(ListColumnsTest, ACutNotificationShowsItsWholeMessageAsItsTip)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const wxString shortMessage = "Tip check";
    wxString longMessage = "Tip check of a long message:";
    for (int i = 0; i < 12; ++i)
        longMessage += wxString::Format(" part %d of the text that no card is wide enough for,", i);
    Logger::Get().AddNotification(NotificationType::Warning, shortMessage);
    Logger::Get().AddNotification(NotificationType::Warning, longMessage);
    frame->GetMainListbook()->SetSelection(0);
    frame->RefreshDashboard();
    const unsigned generation = frame->GetDashboardPage()->GetGeneration();
    ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() >= generation; }, 10s));
    frame->Raise();
    gui::Settle();
    wxDataViewListCtrl* list = frame->GetNotificationsList();
    // Each added message refreshes the page: the rows are found once the last refresh is in.
    gui::PumpFor(500ms);
    const auto rowOf = [list](const wxString& message) {
        for (int row = 0; row < static_cast<int>(list->GetItemCount()); ++row)
            if (list->GetTextValue(static_cast<unsigned>(row), 1) == message)
                return static_cast<int>(row);
        return -1;
    };
    // A message a little wider than its column goes on to a second line whole: no tip.
    wxString twoLines = "Tip check of a message on two lines:";
    {
        const int width = list->GetColumn(1)->GetWidth();
        for (int i = 0; list->GetTextExtent(twoLines).x < width * 3 / 2; ++i)
            twoLines += wxString::Format(" word%d", i);
    }
    Logger::Get().AddNotification(NotificationType::Warning, twoLines);
    frame->RefreshDashboard();
    const unsigned again = frame->GetDashboardPage()->GetGeneration();
    ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetDashboardPage()->GetDeliveredGeneration() >= again; }, 10s));
    gui::PumpFor(500ms);
    wxUIActionSimulator pointer;
    const auto pointAt = [&](const wxString& message, unsigned column) {
        const int row = rowOf(message);
        ASSERT_GE(row, 0);
        list->EnsureVisible(list->RowToItem(row));
        // A scrolled list draws the row where it now is only a little later.
        gui::PumpUntil([&] {
            const wxRect shown = list->GetItemRect(list->RowToItem(row));
            return !shown.IsEmpty() && wxRect(list->GetClientSize()).Contains(shown);
        }, 5s);
        gui::Settle();
        const wxRect cell = list->GetItemRect(list->RowToItem(row), list->GetColumn(column));
        pointer.MouseMove(list->ClientToScreen(cell.GetLeftTop() + wxPoint(8, cell.height / 2)));
    };
    const struct {
        const char* name;
        wxString message;
        unsigned column;
        wxString tip;
    } cases[] = {
        {"a cut message", longMessage, 1, longMessage},
        {"its status", longMessage, 0, wxString()},
        {"a message that fits", shortMessage, 1, wxString()},
        {"a message on two lines", twoLines, 1, wxString()},
        {"the cut message again", longMessage, 1, longMessage},
    };
    // From outside the list, so that the first case moves the pointer too.
    pointer.MouseMove(frame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    gui::Settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(c.message, c.column);
        EXPECT_TRUE(gui::PumpUntil([&] { return list->GetToolTipText() == c.tip; }, 5s))
            << "tip \"" << list->GetToolTipText() << "\"";
    }
    pointer.MouseMove(frame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    gui::Settle();
}

}  // namespace

namespace {

// A list of three short whole columns and one of file names, in a frame `width` wide.
struct GutterList {
    explicit GutterList(int width)
        : Frame(new wxFrame(nullptr, wxID_ANY, "gutters", wxPoint(40, 40), wxSize(width, 300)))
    {
        List = new wxDataViewListCtrl(Frame, wxID_ANY);
        for (const char* title : {"Type", "Date", "Result"})
            List->AppendTextColumn(title, wxDATAVIEW_CELL_INERT, 60, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
        List->AppendColumn(new wxDataViewColumn("Report", new PathRenderer, 3, 60, wxALIGN_LEFT,
                                                wxDATAVIEW_COL_RESIZABLE),
                           "string");
        for (const char* time : {"07-58-17", "07-58-18"}) {
            wxVector<wxVariant> cells;
            cells.push_back(wxVariant("Incremental"));
            cells.push_back(wxVariant("25/12/2026 - 07:58 AM"));
            cells.push_back(wxVariant("Completed Successfully"));
            cells.push_back(wxVariant(wxString("/d/Family Photos/_iFamily Photos_25-12-2026-") + time + ".zip"));
            List->AppendItem(cells);
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(List, 1, wxEXPAND);
        Frame->SetSizer(sizer);
        Frame->Show();
        gui::Settle();
        FitListColumns(List, {}, ListContents(List, {CellFit::Whole, CellFit::Whole, CellFit::Whole, CellFit::CutMiddle}));
        gui::Settle();
    }
    ~GutterList() { Frame->Destroy(); }
    // The room after the widest text of `column`.
    int Gutter(unsigned column) const
    {
        int widest = 0;
        for (int row = 0; row < List->GetItemCount(); ++row) {
            wxString text;
            widest = std::max(widest, CellNeed(List, row, column, text) - kCellMargins);
        }
        return List->GetColumn(column)->GetWidth() - widest;
    }
    wxFrame* Frame;
    wxDataViewListCtrl* List;
};

}  // namespace

// Where the list has room, no text runs into the next column or the list's edge: each whole
// column keeps a gutter of over a letter after its text. Where it has not, the gutters give way
// before a whole value is cut.
TEST(ListColumnsTest, ColumnsKeepAGutterAfterTheirTextWhereTheListHasRoom)
{
    {
        GutterList roomy(1100);
        for (unsigned column = 0; column < 3; ++column)
            EXPECT_GE(roomy.Gutter(column), roomy.List->FromDIP(16)) << "column " << column;
    }
    {
        GutterList narrow(560);
        for (unsigned column = 0; column < 3; ++column)
            EXPECT_GE(narrow.Gutter(column), narrow.List->FromDIP(kCellMargins) / 2) << "column " << column << " cut";
    }
}

// A dialog's list fitted to its rows before it is ever shown, then deleted unshown: a fit
// of any kind, on an icon-and-text column as on a text one, leaves nothing behind that runs
// or is freed after the list is gone (the sanitized build checks the heap).
TEST(ListColumnsTest, AListFittedInADialogNeverShownGoesWithIt)
{
    const CellFit kFits[] = {CellFit::Whole, CellFit::WholeFirst, CellFit::CutEnd, CellFit::CutMiddle};
    for (const CellFit fit : kFits) {
        for (const bool icon : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "fit " << static_cast<int>(fit) << (icon ? ", icon and text" : ""));
            auto* dialog = new wxDialog(gui::Frame(), wxID_ANY, "unshown");
            auto* list = new wxDataViewListCtrl(dialog, wxID_ANY, wxDefaultPosition, wxSize(500, 250));
            if (icon)
                list->AppendIconTextColumn("Backup file", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                           wxDATAVIEW_COL_RESIZABLE);
            else
                list->AppendTextColumn("Backup file", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                       wxDATAVIEW_COL_RESIZABLE);
            list->AppendTextColumn("Type", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(list, 1, wxEXPAND);
            dialog->SetSizerAndFit(sizer);
            FitListToRows(list, {fit, CellFit::Whole});
            for (const char* name : {"   Family Photos and the Letters of Every Year.zip", "   Music Full Backup.zip"}) {
                wxVector<wxVariant> row;
                row.push_back(icon ? IconText(name, LoadAppFrameBitmap("ImportBackupOk")) : wxVariant(name));
                row.push_back(wxVariant("Full Backup Test"));
                list->AppendItem(row);
                RefitListToRows(list, {fit, CellFit::Whole});
            }
            dialog->SetSize(wxSize(420, 300));
            delete dialog;
            gui::Settle();
        }
    }
}

// Where a narrower gutter lets every value show whole, no value is cut to keep the wider one.
TEST(ListColumnsTest, GuttersNarrowBeforeAValueIsCut)
{
    int checked = 0;
    for (int width = 480; width <= 760; width += 8) {
        SCOPED_TRACE(::testing::Message() << "frame " << width);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "gutters", wxPoint(40, 40), wxSize(width, 300));
        auto* list = new wxDataViewListCtrl(frame, wxID_ANY);
        for (const char* title : {"Type", "Date", "Result", "Description"})
            list->AppendTextColumn(title, wxDATAVIEW_CELL_INERT, 60, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
        for (const char* description : {"Copy of letters and household papers", "Letters"}) {
            wxVector<wxVariant> cells;
            cells.push_back(wxVariant("Incremental"));
            cells.push_back(wxVariant("25/12/2026 - 07:58 AM"));
            cells.push_back(wxVariant("Completed"));
            cells.push_back(wxVariant(description));
            list->AppendItem(cells);
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        gui::Settle();
        FitListColumns(list, {}, ListContents(list, {CellFit::Whole, CellFit::Whole, CellFit::Whole, CellFit::CutEnd}));
        gui::Settle();
        // Every value whole, within the list's frame, with a gutter of half a letter after each
        // but the last.
        int whole = list->FromDIP(4) - list->FromDIP(7);
        std::vector<int> widest(4, 0);
        for (unsigned column = 0; column < 4; ++column) {
            for (int row = 0; row < list->GetItemCount(); ++row) {
                wxString text;
                widest[column] = std::max(widest[column], CellNeed(list, row, column, text));
            }
            whole += widest[column] + list->FromDIP(7);
        }
        if (whole <= list->GetClientSize().x) {
            ++checked;
            for (unsigned column = 0; column < 4; ++column)
                EXPECT_GE(list->GetColumn(column)->GetWidth(), widest[column]) << "column " << column << " cut";
        }
        frame->Destroy();
        gui::Settle();
    }
    EXPECT_GT(checked, 0);
}

namespace {

class FixedClock final : public Clock {
public:
    wxDateTime Now() const override { return m_Now; }
    void Set(const wxDateTime& now) { m_Now = now; }

private:
    wxDateTime m_Now;
};

}  // namespace

// The notifications window shows each moment as the other lists do, with its date, since
// the history spans days; the hour after midnight is 12 AM.
TEST(NotificationsWindowTest, EachMomentShowsWithItsDateInTheListsForm)
{
    ASSERT_NE(gui::Frame(), nullptr);
    FixedClock clock;
    {
        // No balloons: they would stand over the windows of the tests that follow.
        const bool silent = ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false);
        ConfigManager::Get().SetSetting(SettingKey::SilentMode, true);
        ScopedInstance<Clock> useClock(clock);
        const struct {
            int day, hour, minute;
        } moments[] = {{24, 23, 59}, {25, 0, 7}, {25, 11, 59}, {25, 12, 30}, {25, 13, 5}};
        for (const auto& m : moments) {
            clock.Set(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(m.day), wxDateTime::Dec, 2026,
                                 static_cast<wxDateTime::wxDateTime_t>(m.hour),
                                 static_cast<wxDateTime::wxDateTime_t>(m.minute), 18));
            Logger::Get().AddNotification(NotificationType::Success, "Moment " + std::to_string(m.hour));
        }
        ConfigManager::Get().SetSetting(SettingKey::SilentMode, silent);
    }
    auto* dialog = new NotificationsDialog(gui::Frame());
    wxDataViewListCtrl* list = dialog->GetList();
    const char* expected[] = {"24/12/2026 - 11:59 PM", "25/12/2026 - 12:07 AM", "25/12/2026 - 11:59 AM",
                              "25/12/2026 - 12:30 PM", "25/12/2026 - 01:05 PM"};
    const unsigned rows = static_cast<unsigned>(list->GetItemCount());
    ASSERT_GE(rows, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        wxVariant value;
        list->GetValue(value, rows - static_cast<unsigned>(std::size(expected)) + static_cast<unsigned>(i), 1);
        EXPECT_EQ(value.GetString().Strip(wxString::both), expected[i]);
    }
    dialog->Destroy();
    gui::Settle();
}

namespace {

// Set in the program that opens the main window on a laptop's screen of its own.
constexpr const char* kLaptopScreen = "HARBELL_TEST_LAPTOP_LISTS";

// Every value of `list` shows whole, or, in `pathColumn`, cut in its middle with the one
// ellipsis: the stored file's name keeps its job's `title` at its start and its time stamp
// and extension at its end. The columns do not scroll sideways.
void ExpectWholeOrBothEnds(wxDataViewListCtrl* list, int pathColumn, const wxString& title)
{
    ASSERT_GT(list->GetItemCount(), 0) << "nothing to look at";
    wxString widths = wxString::Format("list %d wide:", list->GetClientSize().x);
    int total = 0;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column)
        if (!list->GetColumn(column)->IsHidden()) {
            widths << " " << list->GetColumn(column)->GetWidth();
            total += list->GetColumn(column)->GetWidth();
        }
    SCOPED_TRACE(widths.utf8_string());
    EXPECT_LE(total, list->GetClientSize().x - 2) << "the columns scroll sideways";
    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    wxString filed = title;
    filed.Replace(" ", "_");
    for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
        wxDataViewColumn* shown = list->GetColumn(column);
        if (shown->IsHidden())
            continue;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxString text;
            const int need = CellNeed(list, row, column, text);
            if (shown->GetWidth() >= need)
                continue;
            SCOPED_TRACE(wxString::Format("column \"%s\" %d wide for \"%s\" (%d)", shown->GetTitle(),
                                          shown->GetWidth(), text, need)
                             .utf8_string());
            if (static_cast<int>(column) != pathColumn) {
                ADD_FAILURE() << "cut";
                continue;
            }
            wxVariant value;
            list->GetValue(value, row, column);
            const wxString name = ShownOfCell(value);
            const wxString cell =
                PathRenderer::FitName(name, dc, shown->GetWidth() - list->FromDIP(PathRenderer::kMargin));
            const wxString cut = wxString::FromUTF8("\u2026");
            EXPECT_TRUE(cell.Contains(cut) && !cell.Contains("...")) << cell;
            const wxString start = cell.BeforeFirst(cut[0]);
            const int room = shown->GetWidth() - list->FromDIP(PathRenderer::kMargin);
            const wxString time = PathRenderer::TimeEnd(name);
            if (dc.GetTextExtent(filed + cut + time).x <= room) {
                EXPECT_TRUE(start.Contains(title) || start.Contains(filed)) << "\"" << cell << "\" loses its job's title";
            } else {
                // Too narrow for the title beside the time: the title's first word at least.
                EXPECT_TRUE(start.Contains(filed.BeforeFirst('_'))) << "\"" << cell << "\" loses its job's title";
            }
            EXPECT_TRUE(cell.EndsWith(PathRenderer::NameEnd(name)) || cell.EndsWith(PathRenderer::TimeEnd(name)))
                << "\"" << cell << "\" loses its time stamp";
        }
    }
}

// The main window at the size it opens at on this screen, its pages showing a job named as
// people name theirs, with a real backup and a test of it.
void CheckPagesAtTheOpeningSize()
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const wxString title = "Family Photos";
    const gui::Fixture& fixture = gui::GetFixture();
    const fs::path source = fixture.Root / "opening-size" / "photos";
    WriteFile(source / "holiday" / "beach.jpg", "a picture");
    WriteFile(source / "birthday.jpg", "another picture");
    Job made = gui::MakeManualJob(title.utf8_string(), source, fixture.Root / "opening-size" / "backups");
    made.Description = "Pictures of the family";
    ASSERT_TRUE(JobManager::Get().AddJob(made));
    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    ASSERT_TRUE(gui::PumpUntil(
        [&] { return !JobManager::Get().GetJob(title).Backups.empty() && !FindRunningActivity(); }, 120s));
    job = JobManager::Get().GetJob(title);
    TestEngine::Get().TestFullBackup(job, job.Backups.begin()->second.Path, wxString());
    ASSERT_TRUE(gui::PumpUntil([&] { return !JobManager::Get().GetJob(title).BackupTests.empty(); }, 120s));
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 60s));
    for (wxWindow* window : wxTopLevelWindows)
        if (window != frame && window->IsShown())
            window->Hide();

    // As the window opens (AppFrameBase): as wide as the work area lets it, up to the lists' width.
    const wxRect area = DialogParts::ScreenRoom(frame);
    const WindowBox box = OpeningBox(std::max(frame->FromDIP(1068), std::min(area.width, frame->FromDIP(1600))),
                                     frame->FromDIP(938), {area.x, area.y, area.width, area.height},
                                     frame->FromDIP(kWindowMargin), true);
    frame->SetSize(box.Width, box.Height);
    gui::Settle();
    SCOPED_TRACE(wxString::Format("window %d x %d", box.Width, box.Height).utf8_string());

    const auto onPage = [frame](int page, wxDataViewListCtrl* list, const std::function<void()>& pick) {
        frame->GetMainListbook()->SetSelection(page);
        gui::Settle();
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(list->GetParent()->GetParent());
            splitter && splitter->IsSplit())
            splitter->SetSashPosition(306);  // the job pane's first width
        frame->ApplyColumnWidths();
        gui::Settle();
        pick();
        gui::PumpUntil([list] { return list->GetItemCount() > 0; }, 30s);
        if (list == frame->GetTestList()) {
            TestsPage* tests = frame->GetTestsPage();
            gui::PumpUntil([tests] { return tests->GetDeliveredFills() >= tests->GetRequestedFills(); }, 30s);
        }
        gui::PumpUntil([frame, list] { return !frame->IsFitPending(list); }, 30s);
        gui::PumpFor(300ms);
        return list;
    };
    const struct {
        const char* name;
        std::function<wxDataViewListCtrl*()> show;
        int pathColumn;
    } pages[] = {
        {"jobs",
         [&] {
             return onPage(1, frame->GetJobList(), [frame] { frame->GetJobsPage()->ListJobs(JobCategory::AllJobs); });
         },
         -1},
        {"backups",
         [&] {
             return onPage(2, frame->GetBackupList(), [frame, title] {
                 frame->SelectJobInBackupManagerLeftPane(title);
                 wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
                 wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
                 jobs->ProcessWindowEvent(changed);
             });
         },
         2},
        {"tests",
         [&] {
             return onPage(3, frame->GetTestList(), [frame, title] {
                 frame->SelectJobInTestManagerLeftPane(title);
                 frame->GetTestsPage()->OnJobSelectionChanged();
             });
         },
         2},
    };
    const auto checkAll = [&] {
        for (const auto& page : pages) {
            SCOPED_TRACE(page.name);
            ExpectWholeOrBothEnds(page.show(), page.pathColumn, title);
        }
    };
    checkAll();
    {
        ScopedGermanLists german({frame->GetJobList(), frame->GetBackupList(), frame->GetTestList()});
        ASSERT_TRUE(german.Loaded());
        SCOPED_TRACE("German");
        checkAll();
    }
    frame->GetMainListbook()->SetSelection(1);
    gui::Settle();
    JobManager::Get().DeleteJob(title);
}

}  // namespace

// At the size the main window opens at on this screen (1600 x 1000) and, in this test program
// again, on a laptop's 1366 x 768 screen under a panel, the Jobs, Backups and Tests pages show
// every value whole or, a file's name, with its job's title and its time stamp, in English and
// German.
TEST(ListColumnsTest, ThePagesShowTheirValuesAtTheWindowsOpeningSize)
{
    if (std::getenv(kLaptopScreen)) {
        CheckPagesAtTheOpeningSize();
        return;
    }
    CheckPagesAtTheOpeningSize();
    if (!HaveTool("xvfb-run") || !HaveTool("dbus-run-session"))
        GTEST_SKIP() << "xvfb-run or dbus-run-session is not installed";
    TempDir dir;
    const fs::path output = dir / "output.txt";
    gui::ChildProcess program({"xvfb-run", "-a", "-s", "-screen 0 1366x768x24", "dbus-run-session", "--",
                               fs::read_symlink("/proc/self/exe").string(),
                               "--gtest_filter=ListColumnsTest.ThePagesShowTheirValuesAtTheWindowsOpeningSize"},
                              {{kLaptopScreen, "1"}, {"HARBELL_TEST_TOP_PANEL", "28"},
                               {"ASAN_OPTIONS", "detect_leaks=0"}},
                              output);
    int code = -1;
    gui::PumpUntil([&] { return (code = program.Wait(0ms)) != -1; }, 300s);
    EXPECT_EQ(code, 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("[  PASSED  ] 1 test"), std::string::npos) << ReadFile(output);
}
