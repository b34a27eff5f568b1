#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/restore/TestEngine.h"
#include "core/restore/TestManager.h"
#include "interface/app/RunningActivity.h"
#include "interface/common/ListParts.h"
#include "interface/common/ReportOpening.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/pages/TestsPage.h"
#include "interface/progress/TestDialog.h"
#include "interface/windows/ImportBackupsDialog.h"
#include "interface/common/PathRenderer.h"
#include "interface/windows/LogListDialog.h"
#include "platform/Clock.h"
#include "platform/fake/FakeLauncher.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"
#include "tests/interface/TipChecks.h"

using namespace std::chrono_literals;

namespace {

const wxString kTitle = "Tested Pages";

// Answers the date-range chooser with fixed days.
class FixedRangeWindows final : public JobWindows {
public:
    bool ChooseDateRange(wxDateTime& from, wxDateTime& to) override
    {
        from = m_First;
        to = m_Last;
        return true;
    }
    wxDateTime m_First, m_Last;
};


std::vector<wxString> Column(wxDataViewListCtrl* list, int column)
{
    std::vector<wxString> cells;
    for (int row = 0; row < list->GetItemCount(); ++row)
        cells.push_back(CellText(list, row, column));
    return cells;
}

void HideTestWindows()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<TestDialog*>(window))
            dialog->Hide();
}

// The job with one real full backup, made once for the tests of this file.
const Job& TestedJob()
{
    static Job job;
    if (!job.Title.empty())
        return job;
    const gui::Fixture& fixture = gui::GetFixture();
    EXPECT_TRUE(gui::WaitForStartupBackup());
    const fs::path source = fixture.Root / "tests-page-source";
    WriteFile(source / "one.txt", "one");
    WriteFile(source / "sub" / "two.txt", "two");
    EXPECT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(kTitle.utf8_string(), source, fixture.Root / "tests-page")));
    Job made = JobManager::Get().GetJob(kTitle);
    BackupEngine::Get().CreateFullBackup(made);
    EXPECT_TRUE(gui::PumpUntil(
        [&] { return !JobManager::Get().GetJob(kTitle).Backups.empty() && !FindRunningActivity(); }, 120s));
    job = JobManager::Get().GetJob(kTitle);
    return job;
}

// Shows the Tests page with the job selected and waits for its refill.
void ShowTests(HarbellFrame* frame, const wxString& title = kTitle)
{
    TestsPage* page = frame->GetTestsPage();
    frame->SelectJobInTestManagerLeftPane(title);
    page->OnJobSelectionChanged();
    ASSERT_TRUE(gui::PumpUntil([&] { return page->GetDeliveredFills() == page->GetRequestedFills(); }, 30s));
}

TEST(TestsPageTest, ListsTheRecordsPagesThemRerunsOneAndKeepsTheLastDayOfARange)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const Job job = TestedJob();
    ASSERT_FALSE(job.Backups.empty());
    const wxString archive = job.Backups.begin()->second.Path;

    // Records are keyed by their start second: each new test starts in a later one.
    const auto waitForNextSecond = [] {
        const wxDateTime newest = JobManager::Get().GetJob(kTitle).BackupTests.empty()
                                      ? wxDateTime::Now()
                                      : JobManager::Get().GetJob(kTitle).BackupTests.rbegin()->first;
        return gui::PumpUntil([&] { return wxDateTime::Now().GetTicks() > newest.GetTicks(); }, 5s);
    };
    // Two real tests, and eleven older records with their reports, one late on 20/06/2026.
    TestEngine::Get().TestFullBackup(job, archive, wxString());
    ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(kTitle).BackupTests.size() == 1; }, 120s));
    ASSERT_TRUE(waitForNextSecond());
    TestEngine::Get().TestFullBackup(job, archive, wxString());
    ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(kTitle).BackupTests.size() == 2; }, 120s));
    HideTestWindows();
    for (int day = 10; day <= 20; ++day) {
        BackupTestRecord record;
        record.Began = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Jun, 2026, day == 20 ? 23 : 9, 30);
        record.Execution = "Full Backup Test";
        record.Duration = "00:00:01";
        record.Status = "Completed Successfully";
        record.File = FromFsPath(gui::GetFixture().Root / "old-tests" / wxString::Format("%d.pdf", day).utf8_string());
        record.BackupFile = archive;
        WriteFile(ToFsPath(record.File), "%PDF");
        JobManager::Get().SetBackupTestRecord(kTitle, record);
    }
    ASSERT_EQ(JobManager::Get().GetJob(kTitle).BackupTests.size(), 13u);

    TestsPage* page = frame->GetTestsPage();
    wxDataViewListCtrl* list = frame->GetTestList();
    // No job picked: one page of nothing, and no pager to page it with.
    frame->ShowTestManagerPage();
    gui::Settle();
    for (const char* label : {"<PREV", "NEXT>"}) {
        const wxWindow* button = wxWindow::FindWindowByLabel(label, list->GetParent());
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->IsShown()) << label << " with one page";
    }
    ShowTests(frame);
    ASSERT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(CellText(list, 0, 0), "   Full Backup Test");
    EXPECT_EQ(CellText(list, 0, 1), FormatDateTime(wxDateTime(10, wxDateTime::Jun, 2026, 9, 30)));
    // The pager offers only the way that leads somewhere.
    wxWindow* previous = wxWindow::FindWindowByLabel("<PREV", list->GetParent());
    wxWindow* next = wxWindow::FindWindowByLabel("NEXT>", list->GetParent());
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(previous->IsEnabled());
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_TRUE(previous->IsShown() && next->IsShown()) << "two pages to go between";
    const wxWindow* slash = wxWindow::FindWindowByLabel("/", list->GetParent());
    ASSERT_NE(slash, nullptr);
    EXPECT_NEAR(slash->GetRect().GetY() + slash->GetSize().y / 2, next->GetRect().GetY() + next->GetSize().y / 2, 1)
        << "page texts level with the buttons";
    page->OnNextPage();
    ASSERT_TRUE(gui::PumpUntil([&] { return page->GetDeliveredFills() == page->GetRequestedFills(); }, 30s));
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_TRUE(previous->IsEnabled());
    EXPECT_FALSE(next->IsEnabled());
    // The newest two are the real tests, as the job's test list on disk records them.
    const auto onDisk = RecentLogs::Load(RecentLogs::GetTestsFilePath(kTitle));
    ASSERT_TRUE(onDisk.has_value());
    ASSERT_EQ(onDisk->size(), 2u);
    EXPECT_EQ(CellText(list, 1, 2), (*onDisk)[0].File);
    EXPECT_EQ(CellText(list, 2, 2), (*onDisk)[1].File);
    EXPECT_TRUE(fs::exists(ToFsPath((*onDisk)[1].File)));

    // Test again from the newest row: a third real test of the same backup.
    list->UnselectAll();
    list->SelectRow(2);
    ASSERT_TRUE(waitForNextSecond());
    page->RerunTest();
    ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(kTitle).BackupTests.size() == 14; }, 120s));
    HideTestWindows();
    EXPECT_EQ(JobManager::Get().GetJob(kTitle).BackupTests.rbegin()->second.BackupFile, archive);
    page->Refresh();
    ASSERT_TRUE(gui::PumpUntil([&] { return page->GetDeliveredFills() == page->GetRequestedFills(); }, 30s));
    EXPECT_EQ(list->GetItemCount(), 4);

    // A range of whole days: the record at 23:30 on its last day is shown.
    FixedRangeWindows range;
    range.m_First = wxDateTime(19, wxDateTime::Jun, 2026);
    range.m_Last = wxDateTime(20, wxDateTime::Jun, 2026);
    frame->SetJobWindows(&range);
    page->OnDateRange();
    frame->SetJobWindows(nullptr);
    ASSERT_TRUE(gui::PumpUntil([&] { return page->GetDeliveredFills() == page->GetRequestedFills(); }, 30s));
    EXPECT_EQ(Column(list, 2), (std::vector<wxString>{FromFsPath(gui::GetFixture().Root / "old-tests" / "19.pdf"),
                                                      FromFsPath(gui::GetFixture().Root / "old-tests" / "20.pdf")}));
    EXPECT_EQ(TestsPage::RangeText(), wxString::FromUTF8("19/06/2026 \xE2\x80\x93 20/06/2026"));
    TestManager::Get().ShowTestsInRange(job, wxDateTime(), wxDateTime());
}

// Ctrl+F3 ("Test again") on the Tests page: the list follows each finished test without a
// Refresh, as the Backups list follows a finished backup; a test of an archive deleted since
// fails, is listed too, and its window gives the cause whole: the window is widened for the
// line and its list never scrolls sideways.
TEST(TestsPageTest, TheListFollowsATestRunAgainAndAMissingArchiveIsNamedWhole)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    const wxString title = "Tested Again";
    const fs::path root = gui::GetFixture().Root;
    WriteFile(root / "tested-again-source" / "one.txt", "one");
    // A destination deep enough that the archive's path is wider than the window at first.
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(
        title.utf8_string(), root / "tested-again-source", root / "a-destination-folder-named-at-length" / "and-deeper")));
    Job made = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(made);
    ASSERT_TRUE(gui::PumpUntil(
        [&] { return !JobManager::Get().GetJob(title).Backups.empty() && !FindRunningActivity(); }, 120s));
    const Job job = JobManager::Get().GetJob(title);
    const wxString archive = job.Backups.begin()->second.Path;
    const auto records = [&] { return JobManager::Get().GetJob(title).BackupTests.size(); };
    TestEngine::Get().TestFullBackup(job, archive, wxString());
    ASSERT_TRUE(gui::PumpUntil([&] { return records() == 1 && !FindRunningActivity(); }, 120s));
    HideTestWindows();

    TestsPage* page = frame->GetTestsPage();
    wxDataViewListCtrl* list = frame->GetTestList();
    frame->Raise();
    frame->ShowTestManagerPage();
    ShowTests(frame, title);
    ASSERT_EQ(list->GetItemCount(), 1);

    // Presses Ctrl+F3 on the newest row and waits for the test's record; the list is not
    // asked to refill.
    const auto testAgain = [&] {
        const std::size_t before = records();
        const wxDateTime newest = JobManager::Get().GetJob(title).BackupTests.rbegin()->first;
        ASSERT_TRUE(gui::PumpUntil([&] { return wxDateTime::Now().GetTicks() > newest.GetTicks(); }, 5s));
        frame->Raise();
        list->UnselectAll();
        list->SelectRow(list->GetItemCount() - 1);
        list->SetFocus();
        gui::Settle();
        wxUIActionSimulator keys;
        keys.Char(WXK_F3, wxMOD_CONTROL);
        ASSERT_TRUE(gui::PumpUntil([&] { return records() == before + 1 && !FindRunningActivity(); }, 120s));
        EXPECT_TRUE(gui::PumpUntil(
            [&] {
                return list->GetItemCount() == static_cast<int>(before + 1) &&
                       page->GetDeliveredFills() == page->GetRequestedFills();
            },
            30s))
            << "the list shows " << list->GetItemCount() << " of " << before + 1 << " tests";
    };
    testAgain();
    HideTestWindows();

    fs::remove(ToFsPath(archive));
    testAgain();
    EXPECT_EQ(JobManager::Get().GetJob(title).BackupTests.rbegin()->second.BackupFile, archive);
    TestDialog* window = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<TestDialog*>(top); dialog && dialog->GetJobTitle() == title)
            window = dialog;
    ASSERT_NE(window, nullptr);
    window->Show();
    window->FlushPending();
    wxDataViewListCtrl* lines = window->GetLineList();
    const wxString cause = wxString::Format("Backup: \"%s\" missing.", archive);
    int row = -1;
    for (int index = 0; index < lines->GetItemCount(); ++index)
        if (CellText(lines, index, 0) == cause)
            row = index;
    ASSERT_NE(row, -1) << "the cause follows \"Error: Backup archive invalid.\"";
    EXPECT_EQ(CellText(lines, row - 1, 0), "Error: Backup archive invalid.");
    const int need = lines->GetTextExtent(cause).x;
    EXPECT_TRUE(gui::PumpUntil(
        [&] {
            gui::Settle();
            return lines->GetColumn(0)->GetWidth() > need && !gui::ScrollsSideways(lines);
        },
        10s))
        << "the line needs " << need << " px; its column is " << lines->GetColumn(0)->GetWidth()
        << (gui::ScrollsSideways(lines) ? ", scrolling sideways" : "");
    EXPECT_TRUE(wxDisplay(window).GetClientArea().Contains(window->GetScreenRect())) << "on the screen";
    window->Hide();
    JobManager::Get().DeleteJob(title);
}

// The ribbon's Test and the page's own commands keep the job picked on the Tests page: a
// picked test is tested again; with no test picked, the Backups page opens on the same job
// to pick a backup; a command that needs a test says so and leaves the job picked.
TEST(TestsPageTest, TestKeepsTheJobPickedOnThePage)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    const Job job = TestedJob();
    ASSERT_FALSE(job.Backups.empty());
    if (JobManager::Get().GetJob(kTitle).BackupTests.empty()) {
        TestEngine::Get().TestFullBackup(job, job.Backups.begin()->second.Path, wxString());
        ASSERT_TRUE(gui::PumpUntil([&] { return !JobManager::Get().GetJob(kTitle).BackupTests.empty(); }, 120s));
        HideTestWindows();
    }
    TestsPage* page = frame->GetTestsPage();
    wxDataViewListCtrl* list = frame->GetTestList();
    ShowTests(frame);
    ASSERT_GT(list->GetItemCount(), 0);
    wxWindow* testsPage = frame->GetMainListbook()->GetCurrentPage();

    // "Test again" with no test picked: the tip, and the job stays picked with its tests.
    list->UnselectAll();
    page->RerunTest();
    const std::vector<std::string> tip = gui::ExpectReadableTip(list, "tests-page-no-test-picked");
    EXPECT_NE(std::find(tip.begin(), tip.end(), "Please select a job to re-run a backup test."), tip.end());
    EXPECT_EQ(frame->GetMainListbook()->GetCurrentPage(), testsPage);
    EXPECT_EQ(page->GetSelectedJobTitle(), kTitle);
    EXPECT_GT(list->GetItemCount(), 0) << "the job's tests stay listed";

    // The ribbon's Test with a test picked: that backup is tested again, on this page.
    const std::size_t before = JobManager::Get().GetJob(kTitle).BackupTests.size();
    const wxDateTime newest = JobManager::Get().GetJob(kTitle).BackupTests.rbegin()->first;
    ASSERT_TRUE(gui::PumpUntil([&] { return wxDateTime::Now().GetTicks() > newest.GetTicks(); }, 5s));
    list->SelectRow(list->GetItemCount() - 1);
    gui::ClickRibbonButton(frame->GetRibbonBar(), 1, ID_RIBBON_TEST_BACKUP);
    ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(kTitle).BackupTests.size() == before + 1; }, 120s));
    HideTestWindows();
    EXPECT_EQ(frame->GetMainListbook()->GetCurrentPage(), testsPage);
    EXPECT_EQ(page->GetSelectedJobTitle(), kTitle);

    // The ribbon's Test with no test picked: the Backups page, on the same job and its backups.
    frame->Raise();
    list->UnselectAll();
    gui::ClickRibbonButton(frame->GetRibbonBar(), 1, ID_RIBBON_TEST_BACKUP);
    gui::ExpectReadableTip(frame->GetBackupList(), "tests-page-test-picks-a-backup");
    wxDataViewListCtrl* pane = frame->GetBackupsLeftPaneList();
    EXPECT_TRUE(frame->GetBackupList()->IsShownOnScreen()) << "on the Backups page";
    ASSERT_EQ(pane->GetSelectedItemsCount(), 1);
    EXPECT_EQ(CellText(pane, pane->GetSelectedRow(), 0), kTitlePrefix + kTitle);
    EXPECT_TRUE(gui::PumpUntil([&] { return frame->GetBackupList()->GetItemCount() > 0; }, 30s))
        << "the job's backups are listed to pick from";
    frame->GetMainListbook()->SetSelection(frame->GetMainListbook()->FindPage(testsPage));
    gui::Settle();
}

// "Open" of a test whose report no program opens says so, naming the file and its folder.
TEST(TestsPageTest, AReportThatCannotBeOpenedIsNamedWithItsFolder)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const Job job = TestedJob();
    if (JobManager::Get().GetJob(kTitle).BackupTests.empty()) {
        TestEngine::Get().TestFullBackup(job, job.Backups.begin()->second.Path, wxString());
        ASSERT_TRUE(gui::PumpUntil([&] { return !JobManager::Get().GetJob(kTitle).BackupTests.empty(); }, 120s));
        HideTestWindows();
    }
    TestsPage* page = frame->GetTestsPage();
    wxDataViewListCtrl* list = frame->GetTestList();
    ShowTests(frame);
    ASSERT_GT(list->GetItemCount(), 0);
    list->UnselectAll();
    list->SelectRow(list->GetItemCount() - 1);
    const wxString report = CellText(list, list->GetItemCount() - 1, 2);
    ASSERT_TRUE(wxFileExists(report)) << report;
    const wxFileName name(report);

    FakeLauncher launcher;
    ScopedInstance<Launcher> useLauncher(launcher);
    struct Case {
        const char* name;
        bool opens;
        bool told;
    };
    const Case kCases[] = {{"a viewer opens it", true, false}, {"no program opens it", false, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        launcher.SetResult(c.opens);
        launcher.Clear();
        wxString text;
        if (c.told) {
            wxTEST_DIALOG(
                {
                    page->OpenTestRecord();
                    gui::PumpUntil([&] { return !text.empty(); }, 10s);
                },
                gui::ExpectMessage(text));
            EXPECT_NE(text.find(name.GetFullName()), wxString::npos) << text;
            EXPECT_NE(text.find(name.GetPath()), wxString::npos) << text;
        } else {
            page->OpenTestRecord();
            gui::Settle();
        }
        ASSERT_EQ(launcher.Calls().size(), 1u);
        EXPECT_EQ(launcher.Calls()[0].target, report.utf8_string());
    }
    const auto [message, gone] = ReportNotOpenedText("/nowhere/report.pdf", false);
    EXPECT_NE(gone.find("\"report.pdf\""), wxString::npos) << gone;
    EXPECT_NE(gone.find("\"/nowhere\""), wxString::npos) << gone;
}

TEST(TestsPageTest, JobHistoryListsTheRunsOfTheChosenDaysAndDeletesOnlyThose)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const Job job = TestedJob();
    const auto entries = RecentLogs::Load(RecentLogs::GetBackupsFilePath(kTitle));
    ASSERT_TRUE(entries.has_value());
    ASSERT_FALSE(entries->empty());
    // An older run of the same job, on a day outside the range.
    const fs::path older = gui::GetFixture().Root / "history" / "older.pdf";
    WriteFile(older, "%PDF");
    RecentLogEntry old{kTitle, "2026-01-02-10:00:00", "Full Backup Creation", "00:00:01", "Completed Successfully",
                       FromFsPath(older), {}};
    ASSERT_TRUE(RecentLogs::AppendBackupEntry(old));

    wxDateTime today = Clock::Get().Now();
    auto* history = new LogListDialog(frame, job, [&](wxDateTime& first, wxDateTime& last) {
        first = today;
        last = today;
        return true;
    });
    history->Show();
    gui::Settle();
    // It opens on today with today's runs, before any range is chosen.
    EXPECT_EQ(history->GetList()->GetItemCount(), static_cast<int>(entries->size()));
    EXPECT_EQ(history->GetRangeField()->GetValue(), FormatDate(today));
    // The range reads as the list's: labelled, its text starting right after the label and
    // whole, and before the tool that changes it.
    const wxRect label = history->GetRangeLabel()->GetRect();
    const wxRect field = history->GetRangeField()->GetRect();
    EXPECT_EQ(history->GetRangeLabel()->GetLabel(), "Period:");
    EXPECT_GT(field.x, label.GetRight());
    EXPECT_LE(field.x - label.GetRight(), history->FromDIP(12));
    EXPECT_LT(std::abs((field.y + field.height / 2) - (label.y + label.height / 2)), history->FromDIP(4));
    EXPECT_GE(field.width, history->GetRangeField()->GetTextExtent(history->GetRangeField()->GetValue()).x);
    EXPECT_LT(field.GetRight(), history->GetToolBar()->GetRect().x);
    wxCommandEvent click(wxEVT_TOOL, LogListDialogBase::kDateRangeTool);
    history->GetToolBar()->ProcessWindowEvent(click);
    gui::Settle();
    ASSERT_EQ(history->GetList()->GetItemCount(), static_cast<int>(entries->size()));
    EXPECT_EQ(CellText(history->GetList(), 0, 4), entries->front().File);
    EXPECT_EQ(history->GetRangeField()->GetValue(), FormatDate(today)) << "one day is one date";

    wxTEST_DIALOG(history->DeleteAllLogs(), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(history->GetList()->GetItemCount(), 0);
    for (const RecentLogEntry& entry : *entries)
        EXPECT_FALSE(fs::exists(ToFsPath(entry.File))) << entry.File;
    EXPECT_TRUE(fs::exists(older)) << "a log of another day stays";
    const auto left = RecentLogs::Load(RecentLogs::GetBackupsFilePath(kTitle));
    ASSERT_TRUE(left.has_value());
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().File, FromFsPath(older));
    history->Destroy();
    gui::Settle();
}

// Runs recorded in English and in German, shown with the German catalogue: every row in
// German, each start in the 24-hour form; a record of another language as it was written.
TEST(TestsPageTest, JobHistoryShowsEveryRunInTheInterfaceLanguage)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    Job job;
    job.Title = "History In Two Languages";
    const struct {
        const char* began;
        const char* name;
        const char* status;
    } records[] = {
        {"2026-03-05-18:34:00", "Full Backup Creation", "Completed Successfully"},  // written in English
        {"2026-03-05-18:40:00", "Erstellung: Full Backup", "Erfolgreich"},          // written in German
        {"2026-03-05-18:45:00", "Full Backup Restore", "Failed"},
        {"2026-03-05-18:50:00", "Restauration compl\xC3\xA8te", "Termin\xC3\xA9"},    // another language's
    };
    int index = 0;
    for (const auto& record : records) {
        const fs::path log = gui::GetFixture().Root / "history-languages" / (std::to_string(index++) + ".pdf");
        WriteFile(log, "%PDF");
        RecentLogEntry entry{job.Title, record.began, wxString::FromUTF8(record.name), "00:00:01",
                             wxString::FromUTF8(record.status), FromFsPath(log), {}};
        ASSERT_TRUE(RecentLogs::AppendBackupEntry(entry));
    }
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    auto* history = new LogListDialog(frame, job, nullptr);
    history->ShowDays(wxDateTime(5, wxDateTime::Mar, 2026), wxDateTime(5, wxDateTime::Mar, 2026));
    history->Show();
    gui::Settle();
    wxDataViewListCtrl* list = history->GetList();
    ASSERT_EQ(list->GetItemCount(), 4);
    for (unsigned column = 0; column < list->GetColumnCount(); ++column)
        EXPECT_EQ(list->GetColumn(column)->GetAlignment(), wxALIGN_LEFT) << "cells start where their headers do";
    std::vector<std::string> rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows.push_back((CellText(list, row, 0) + " | " + CellText(list, row, 1) + " | " + CellText(list, row, 2) + " | " +
                        CellText(list, row, 3))
                           .utf8_string());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "05.03.2026, 18:34 | Erstellung: Vollsicherung | 1 s | Erfolgreich",
                        "05.03.2026, 18:40 | Erstellung: Vollsicherung | 1 s | Erfolgreich",
                        "05.03.2026, 18:45 | Wiederherstellung: Vollsicherung | 1 s | Fehlgeschlagen",
                        "05.03.2026, 18:50 | Restauration compl\xC3\xA8te | 1 s | Termin\xC3\xA9",
                    }));
    history->Destroy();
    gui::Settle();
}

// The history names each run's log by its file's own name, whole, so two runs alike in one
// minute read apart; the window widens for the names as far as the screen lets it, and the
// stored path stays each row's text.
TEST(TestsPageTest, JobHistoryNamesEachLogByItsFileWhole)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    Job job;
    job.Title = "Long Log Names";
    const struct {
        const char* began;
        const char* name;
        const char* file;
    } records[] = {
        {"2026-03-06-18:34:05", "Full Backup Creation",
         "Long_Log_Names_Full_Backup_Creation_2026-03-06-18_34_05.pdf"},
        {"2026-03-06-18:34:40", "Full Backup Creation",
         "Long_Log_Names_Full_Backup_Creation_2026-03-06-18_34_40.pdf"},
        {"2026-03-06-18:34:50", "Full Backup Restore",
         "Long_Log_Names_Full_Backup_Restore_2026-03-06-18_34_50.pdf"},
    };
    std::vector<wxString> paths;
    for (const auto& record : records) {
        const fs::path log = gui::GetFixture().Root / "history-long-names" / record.file;
        WriteFile(log, "%PDF");
        paths.push_back(FromFsPath(log));
        RecentLogEntry entry{job.Title, record.began, record.name, "00:00:01", "Completed Successfully", paths.back(),
                             {}};
        ASSERT_TRUE(RecentLogs::AppendBackupEntry(entry));
    }
    auto* history = new LogListDialog(frame, job, nullptr);
    history->Show();
    gui::Settle();
    history->ShowDays(wxDateTime(6, wxDateTime::Mar, 2026), wxDateTime(6, wxDateTime::Mar, 2026));
    gui::Settle();
    wxDataViewListCtrl* list = history->GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    std::map<wxString, wxString> shown;  // by path
    int widest = 0;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        wxVariant value;
        list->GetValue(value, static_cast<unsigned>(row), 4);
        shown[value.GetString()] = ShownOfCell(value);
        widest = std::max(widest, list->GetTextExtent(ShownOfCell(value)).x);
    }
    for (size_t index = 0; index < paths.size(); ++index)
        EXPECT_EQ(shown[paths[index]], records[index].file);
    EXPECT_GE(list->GetColumn(4)->GetWidth(), widest) << "a log's name is cut";
    EXPECT_LE(history->GetRect().GetRight(), wxGetClientDisplayRect().GetRight()) << "wider than the screen";
    // Widened once for them, not again each time it is laid out.
    EXPECT_LE(list->GetColumn(4)->GetWidth(), widest + list->FromDIP(100)) << "widened past its names";
    history->Destroy();
    gui::Settle();
}

TEST(TestsPageTest, ImportFromAnotherFolderIsRecordedOnceAndSurvivesAClosedWindow)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const Job tested = TestedJob();
    const gui::Fixture& fixture = gui::GetFixture();
    const fs::path elsewhere = fixture.Root / "carried-away";
    fs::create_directories(elsewhere);
    const fs::path archive = elsewhere / ToFsPath(tested.Backups.begin()->second.Path).filename();
    fs::copy_file(ToFsPath(tested.Backups.begin()->second.Path), archive);
    const wxString title = "Imported Into";
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), fixture.Root / "tests-page-source",
                                                            fixture.Root / "import-destination")));
    const Job target = JobManager::Get().GetJob(title);
    const wxString folder = target.GetBackupFolder();

    // Closing the window at once leaves the worker running on its own copies.
    delete new ImportBackupsDialog(frame, {FromFsPath(archive)}, folder, target);
    ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(title).Backups.size() == 1; }, 60s));
    // Shows that the worker left running records nothing twice: a short while for it.
    gui::Settle();
    gui::PumpFor(200ms);

    // Shown modally: the row, the texts, and still one record after a second import.
    bool finished = false;
    std::size_t rows = 0;
    wxString current, percent;
    frame->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<ImportBackupsDialog*>(window)) {
                finished = gui::PumpUntil([&] { return dialog->IsFinished(); }, 60s);
                rows = dialog->GetList()->GetItemCount();
                current = dialog->GetCurrentFileText()->GetLabel();
                percent = dialog->GetPercentText()->GetLabel();
                wxCommandEvent close(wxEVT_BUTTON, dialog->GetCloseButton()->GetId());
                dialog->GetCloseButton()->ProcessWindowEvent(close);
            }
    });
    ImportChosenBackups(frame, target, {FromFsPath(archive)});
    EXPECT_TRUE(finished);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(current, "All backups imported successfully!");
    EXPECT_EQ(percent, "100%");
    const Job imported = JobManager::Get().GetJob(title);
    ASSERT_EQ(imported.Backups.size(), 1u);
    EXPECT_EQ(imported.Backups.begin()->second.Path, folder + archive.filename().string());
    EXPECT_TRUE(fs::exists(archive)) << "the chosen archive stays";
    JobManager::Get().DeleteJob(title);
}

}  // namespace
