#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/toplevel.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupOperation.h"
#include "core/backup/BackupWorkers.h"
#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/RecentLogs.h"
#include "core/foundation/WindowFactory.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/TestEngine.h"
#include "core/restore/TestRunLog.h"
#include "core/restore/TestRunWindows.h"
#include "interface/app/RunningActivity.h"
#include "interface/art/SchemeColours.h"
#include "interface/common/DialogParts.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/ProgressDialog.h"
#include "interface/progress/ProgressModels.h"
#include "interface/progress/ProgressWindowLook.h"
#include "interface/progress/RunWindowFeed.h"
#include "interface/progress/TestDialog.h"
#include "platform/Service.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"

using namespace std::chrono_literals;

namespace {

ProgressDialog* FindProgressDialog(const wxString& jobTitle)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<ProgressDialog*>(window))
            if (dialog->GetJobTitle() == jobTitle)
                return dialog;
    return nullptr;
}

TestDialog* FindTestDialog(const wxString& jobTitle)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<TestDialog*>(window))
            if (dialog->GetJobTitle() == jobTitle)
                return dialog;
    return nullptr;
}

template <class Dialog>
std::vector<wxString> Rows(Dialog& dialog)
{
    std::vector<wxString> rows;
    wxDataViewListCtrl* list = dialog.GetLineList();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        wxVariant value;
        list->GetValue(value, row, 0);
        wxDataViewIconText cell;
        cell << value;
        rows.push_back(cell.GetText());
    }
    return rows;
}

bool Contains(const std::vector<wxString>& rows, const wxString& text)
{
    return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// The list's last row stands whole inside the list, not cut by its lower edge, and the row
// at its top is not cut by its upper edge.
void ExpectLastRowWhole(wxDataViewListCtrl* list)
{
    gui::Settle();
    ASSERT_GT(list->GetItemCount(), 0);
    const auto lastRow = [list] { return list->GetItemRect(list->RowToItem(list->GetItemCount() - 1)); };
    const auto topRow = [list] {
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const wxRect rect = list->GetItemRect(list->RowToItem(row));
            if (rect.height > 0 && rect.GetBottom() >= 0)
                return rect;
        }
        return wxRect();
    };
    // The toolkit may give the list its final size a moment after the window's refit.
    gui::PumpUntil([&] { return lastRow().GetBottom() <= list->GetClientSize().y && topRow().y >= 0; }, 3s);
    const wxRect row = lastRow();
    ASSERT_FALSE(row.IsEmpty()) << "the last row is not shown";
    EXPECT_GE(row.y, 0);
    EXPECT_LE(row.GetBottom(), list->GetClientSize().y) << "the last row is cut: " << row.y << "+" << row.height
                                                         << " in " << list->GetClientSize().y;
    const wxRect top = topRow();
    EXPECT_GE(top.y, 0) << "the top row is cut: " << top.y << "+" << top.height;
}

// A finished run's window grew to show each of its rows (fewer than the most it shows)
// without scrolling: the first row at the list's top, the last one whole, the window
// inside the work area and no smaller than it was while the run went on.
void ExpectEveryRowShown(wxWindow* window, wxDataViewListCtrl* list, const wxSize& running)
{
    ASSERT_GT(list->GetItemCount(), 3);
    ASSERT_LE(list->GetItemCount(), kMostShownRows);
    const auto rowRect = [list](int row) { return list->GetItemRect(list->RowToItem(row)); };
    const auto whole = [&] {
        const wxRect first = rowRect(0);
        const wxRect last = rowRect(list->GetItemCount() - 1);
        return !first.IsEmpty() && first.y >= 0 && first.y <= first.height && !last.IsEmpty() &&
               last.GetBottom() <= list->GetClientSize().y;
    };
    gui::PumpUntil(whole, 5s);
    EXPECT_TRUE(whole()) << "rows " << list->GetItemCount() << " first at " << rowRect(0).y << ", last ends at "
                         << rowRect(list->GetItemCount() - 1).GetBottom() << " in " << list->GetClientSize().y;
    EXPECT_GE(window->GetSize().x, running.x);
    EXPECT_GE(window->GetSize().y, running.y);
    const wxRect area = wxDisplay(window).GetClientArea();
    EXPECT_TRUE(area.Contains(window->GetScreenRect())) << "the grown window stays on the work area";
}

}  // namespace

// A header line's step, a passed and a failed result and the heading of a run under way
// each have a picture of their own: a step never reads as a success, nor a success as a
// step. Each shows something at the rows' size and at twice it.
TEST(ProgressModelsTest, RowsAndTheRunningHeadingShowPicturesOfTheirOwn)
{
    const struct {
        const char* name;
        wxBitmapBundle picture;
    } pictures[] = {{"step", ProgressRowIcon(RowIcon::Header)},
                    {"passed", ProgressRowIcon(RowIcon::Success)},
                    {"failed", ProgressRowIcon(RowIcon::Error)},
                    {"running", RunningHeadlineIcon()}};
    const auto pixels = [](const wxBitmapBundle& picture, int side) {
        const wxImage image = picture.GetBitmap(wxSize(side, side)).ConvertToImage();
        std::vector<unsigned char> seen(image.GetData(), image.GetData() + side * side * 3);
        if (image.HasAlpha())
            seen.insert(seen.end(), image.GetAlpha(), image.GetAlpha() + side * side);
        return seen;
    };
    for (const int side : {16, 32}) {
        SCOPED_TRACE(side);
        for (const auto& a : pictures) {
            ASSERT_TRUE(a.picture.IsOk()) << a.name;
            const wxImage image = a.picture.GetBitmap(wxSize(side, side)).ConvertToImage();
            ASSERT_EQ(image.GetSize(), wxSize(side, side)) << a.name;
            int shown = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    shown += !image.HasAlpha() || image.GetAlpha(x, y) > 128;
            EXPECT_GT(shown, side * side / 20) << a.name << " shows almost nothing";
            for (const auto& b : pictures) {
                if (&a < &b) {
                    EXPECT_NE(pixels(a.picture, side), pixels(b.picture, side)) << a.name << " looks like " << b.name;
                }
            }
        }
    }
}

TEST(ProgressModelsTest, HideCountdownShowsSixtySecondsThenHidesFadingTo15)
{
    struct Case {
        bool fade;
        int finalOpacity;
    };
    for (const Case c : {Case{true, 15}, Case{false, 255}}) {
        HideCountdown countdown;
        std::vector<HideCountdown::Step> steps;
        for (int tick = 0; tick < 61; ++tick)
            steps.push_back(countdown.Tick(c.fade));
        EXPECT_EQ(steps.front().Text, "1:00");
        EXPECT_EQ(steps[59].Text, "0:01");
        for (int tick = 0; tick < 60; ++tick)
            EXPECT_FALSE(steps[tick].Hide) << tick;
        EXPECT_TRUE(steps[60].Hide);
        EXPECT_EQ(steps[60].Text, "0:00");
        EXPECT_EQ(steps[60].Opacity, c.finalOpacity);
        countdown.Reset();
        EXPECT_EQ(countdown.Tick(c.fade).Text, "1:00");
    }
}

TEST(ProgressModelsTest, PendingUpdatesComeOutInOneBatchInOrder)
{
    PendingProgress pending;
    EXPECT_TRUE(pending.Empty());
    for (int i = 0; i < 1000; ++i)
        pending.AddRow(wxString::Format("line %d", i), RowIcon::Header);
    pending.SetValue(3);
    pending.SetRange(50);  // a new range drops the value set before it
    pending.SetValue(20);
    pending.SetValue(30);
    PendingProgress::Batch batch = pending.Take();
    ASSERT_EQ(batch.Rows.size(), 1000u);
    EXPECT_EQ(batch.Rows.front().Text, "line 0");
    EXPECT_EQ(batch.Rows.back().Text, "line 999");
    EXPECT_EQ(batch.Range, 50);
    EXPECT_EQ(batch.Value, 30);
    EXPECT_FALSE(batch.Pulse);
    EXPECT_TRUE(pending.Empty());
    pending.SetValue(5);
    pending.Pulse();
    batch = pending.Take();
    EXPECT_TRUE(batch.Pulse);
    EXPECT_FALSE(batch.Range);
}

TEST(ProgressModelsTest, FailedResultsStayVisiblePastTheRowCap)
{
    ResultRows rows;
    int shown = 0;
    int markers = 0;
    for (int i = 1; i <= 10000; ++i) {
        const ResultRows::Decision d = rows.Add(true);
        shown += d.AddRow && !d.Marker;
        markers += d.Marker;
    }
    EXPECT_EQ(shown, ResultRows::kCap - 1);
    EXPECT_EQ(markers, 1);
    const ResultRows::Decision failed = rows.Add(false);
    EXPECT_TRUE(failed.AddRow);
    EXPECT_FALSE(failed.Marker);
    rows.Reset();
    EXPECT_TRUE(rows.Add(true).AddRow);
}

// A finished run's headline says how it ended, from the run's typed end, with the counts
// of its summary; the completion text, the times and the encryption status are not counts.
TEST(ProgressModelsTest, RunEndingNamesTheOutcomeAndTheCounts)
{
    using Outcome = RunEnding::Outcome;
    using Status = OperationStatus;
    using Kind = SummaryKind;
    struct Case {
        const char* name;
        RunWindowKind kind;
        std::optional<RunEnd> end;
        std::vector<SummaryLine> summary;
        Outcome outcome;
        const char* headline;
        const char* counts;
        RowIcon icon;
    };
    const Case cases[] = {
        {"backup succeeded",
         RunWindowKind::Backup,
         RunEnd{Status::Successful, false},
         {{"Number of files backed up: 7.", Kind::Count},
          {"Backup size: 1.2 MB.", Kind::Count},
          {"Completion Status: Successful.", Kind::Completion},
          {"Start Time: 18/12/2026 08:00:00.", Kind::Time},
          {"Time Taken: 00:00:02.", Kind::Time}},
         Outcome::Succeeded,
         "Backup completed",
         "Number of files backed up: 7.\nBackup size: 1.2 MB.",
         RowIcon::Success},
        {"backup with warnings",
         RunWindowKind::Backup,
         RunEnd{Status::Successful, true},
         {{"Number of files backed up: 6.", Kind::Count},
          {"Files that could not be backed up: 1.", Kind::Count},
          {"Completion Status: Completed with Warnings.", Kind::Completion}},
         Outcome::Warnings,
         "Backup completed with warnings",
         "Number of files backed up: 6.\nFiles that could not be backed up: 1.",
         RowIcon::Error},
        {"backup failed before counting",
         RunWindowKind::Backup,
         RunEnd{Status::Failed, false},
         {{"Completion Status: Failed.", Kind::Completion}},
         Outcome::Failed,
         "Backup failed",
         "",
         RowIcon::Error},
        {"restore canceled",
         RunWindowKind::Restore,
         RunEnd{Status::Canceled, false},
         {{"Backup encryption status: Encrypted.", Kind::Detail}, {"Completion Status: Canceled.", Kind::Completion}},
         Outcome::Canceled,
         "Restore canceled",
         "",
         RowIcon::Error},
        {"restore succeeded",
         RunWindowKind::Restore,
         RunEnd{Status::Successful, false},
         {{"Files restored: 3.", Kind::Count}, {"Completion Status: Successful.", Kind::Completion}},
         Outcome::Succeeded,
         "Restore completed",
         "Files restored: 3.",
         RowIcon::Success},
        {"test passed",
         RunWindowKind::Test,
         RunEnd{Status::Successful, false},
         {{"Number of files tested and integrity verified: 3.", Kind::Count},
          {"Completion Status: Successful.", Kind::Completion}},
         Outcome::Succeeded,
         "Test passed",
         "Number of files tested and integrity verified: 3.",
         RowIcon::Success},
        {"test failed",
         RunWindowKind::Test,
         RunEnd{Status::Failed, false},
         {{"Completion Status: Failed.", Kind::Completion}},
         Outcome::Failed,
         "Test failed",
         "",
         RowIcon::Error},
        {"test canceled",
         RunWindowKind::Test,
         RunEnd{Status::Canceled, false},
         {{"Completion Status: Canceled.", Kind::Completion}},
         Outcome::Canceled,
         "Test canceled",
         "",
         RowIcon::Error},
        {"no end reported",
         RunWindowKind::Backup,
         std::nullopt,
         {{"Completion Status: Successful.", Kind::Completion}, {"Time Taken: 00:00:01.", Kind::Time}},
         Outcome::Finished,
         "Backup finished",
         "",
         RowIcon::Header},
        // The summary's words, whatever catalogue or wording made them, do not decide the
        // outcome: a status word no one parses, or one that says otherwise, changes nothing.
        {"completion worded by another catalogue",
         RunWindowKind::Backup,
         RunEnd{Status::Successful, false},
         {{"Number of files backed up: 2.", Kind::Count}, {"Completion Status: Erfolgreich.", Kind::Completion}},
         Outcome::Succeeded,
         "Backup completed",
         "Number of files backed up: 2.",
         RowIcon::Success},
        {"completion text saying otherwise",
         RunWindowKind::Test,
         RunEnd{Status::Failed, false},
         {{"Completion Status: Successful.", Kind::Completion}},
         Outcome::Failed,
         "Test failed",
         "",
         RowIcon::Error},
        // The lines' kinds, not their words, say which are counts.
        {"counts picked by kind",
         RunWindowKind::Backup,
         RunEnd{Status::Successful, false},
         {{"Completion Status: 3 files.", Kind::Count},
          {"Number of files backed up: 9.", Kind::Detail},
          {"Backup size: 2 MB.", Kind::Time}},
         Outcome::Succeeded,
         "Backup completed",
         "Completion Status: 3 files.",
         RowIcon::Success},
        {"no completion text at all",
         RunWindowKind::Restore,
         RunEnd{Status::Successful, true},
         {},
         Outcome::Warnings,
         "Restore completed with warnings",
         "",
         RowIcon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunEnding ending = DescribeRunEnding(c.kind, c.end, c.summary);
        EXPECT_EQ(ending.Result, c.outcome);
        EXPECT_EQ(ending.Headline, c.headline);
        EXPECT_EQ(ending.Counts, c.counts);
        EXPECT_EQ(EndingIcon(ending.Result), c.icon);
    }
    EXPECT_EQ(RunningHeadline(RunWindowKind::Backup, "Photos"), "Backing up \"Photos\"");
    EXPECT_EQ(RunningHeadline(RunWindowKind::Restore, "Photos"), "Restoring \"Photos\"");
    EXPECT_EQ(RunningHeadline(RunWindowKind::Test, "Photos"), "Testing \"Photos\"");
}

TEST(ProgressModelsTest, GaugePercentRoundsDownAndStaysWithinItsRange)
{
    struct Case {
        int value, range;
        const char* percent;
    };
    const Case cases[] = {{0, 100, "0%"},     {42, 100, "42%"},   {1, 3, "33%"},  {2, 3, "66%"},
                          {3, 3, "100%"},     {150, 100, "100%"}, {-5, 10, "0%"}, {5, 0, ""},
                          {2000000000, 2100000000, "95%"}};
    for (const Case& c : cases)
        EXPECT_EQ(GaugePercent(c.value, c.range), c.percent) << c.value << "/" << c.range;
}

// A run's gauge claims nothing before the run's end: its last count comes while that item
// is still being handled (a large last file still going into the archive).
TEST(ProgressModelsTest, OnlyTheEndFillsTheGauge)
{
    struct Case {
        int value, range;
        bool ended;
        int shown;
    };
    const Case cases[] = {{0, 6, false, 0},  {3, 6, false, 3},   {6, 6, false, 5}, {9, 6, false, 5},
                          {1, 1, false, 0},  {100, 100, false, 99}, {2, 6, true, 6}, {-1, 6, false, 0},
                          {4, 0, false, 0},  {4, 0, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ShownGaugeValue(c.value, c.range, c.ended), c.shown) << c.value << "/" << c.range << " " << c.ended;
}

// A test window's marks follow what each row tells: a tested file its own result, the
// log's steps none (whichever icon their call asked for), and the last header line, which
// tells how the test went, the outcome.
TEST(ProgressModelsTest, TestRowMarksFollowTheOutcomeNotTheCalls)
{
    struct Row {
        const char* text;
        std::optional<bool> result;
        RowIcon icon;
    };
    const Row rows[] = {{"Full backup test starting", std::nullopt, RowIcon::Header},
                        {"File: \"a.txt\" valid.", true, RowIcon::Success},
                        {"File: \"b.txt\" is corrupt.", false, RowIcon::Error},
                        {"Full backup test completed successfully.", std::nullopt, RowIcon::Header},
                        {"Saving log.", true, RowIcon::Header},
                        {"Log Saved.", true, RowIcon::Header}};
    TestRowMarks marks;
    EXPECT_FALSE(marks.OutcomeRow().has_value());
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row)
        EXPECT_EQ(marks.Added(row, rows[row].text, rows[row].result), rows[row].icon) << rows[row].text;
    EXPECT_EQ(marks.OutcomeRow(), 3) << "the completion line, not the log's last step";
    marks.Reset();
    EXPECT_FALSE(marks.OutcomeRow().has_value());
}

// A backup's, restore's or test's window shows the outcome, the counts and Close as soon as
// the run ends, not only once its log is saved; View report waits for the written log.
TEST(ProgressWindowTest, RunWindowsShowTheEndAtTheRunsEndAndTheReportOnceSaved)
{
    ASSERT_NE(gui::Frame(), nullptr);
    struct Case {
        RunKind kind;
        const char* title;
        const char* count;
        const char* headline;
    };
    for (const Case c : {Case{RunKind::Backup, "Prompt End Backup Job", "Number of files backed up: 4.",
                              "Backup completed"},
                         Case{RunKind::Restore, "Prompt End Restore Job",
                              "Number of files restored and integrity verified: 4.", "Restore completed"}}) {
        SCOPED_TRACE(c.title);
        const wxString title = c.title;
        const std::shared_ptr<::Run> run = RunLog::Get().Begin(c.kind, title);
        auto* dialog = new ProgressDialog(gui::Frame(), "Run", title, c.kind);
        RunLogWindows::Show(run, &dialog->Window());
        dialog->Window().PresentRun(true);
        ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsShown(); }, 10s));

        // Every item counted, the last one still being handled: not done yet.
        run->SetGauge(4, 4);
        ASSERT_TRUE(gui::PumpUntil([&] { return dialog->GetPercent() == "75%"; }, 10s)) << dialog->GetPercent();
        EXPECT_LT(dialog->GetGauge()->GetValue(), dialog->GetGauge()->GetRange());

        run->AddSummaryText(c.count, SummaryKind::Count);
        run->End(OperationStatus::Successful);
        run->AddLine("Saving log.", true);
        ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsFinished(); }, 10s)) << "the end shows before the log";
        EXPECT_EQ(dialog->GetHeadline(), c.headline);
        EXPECT_EQ(dialog->GetDetail(), c.count);
        EXPECT_EQ(dialog->GetPercent(), "100%");
        EXPECT_EQ(dialog->GetCancelButton()->GetLabel(), "Close");
        EXPECT_FALSE(dialog->GetViewReportButton()->IsEnabled()) << "no report before it is written";
        EXPECT_FALSE(dialog->IsHiding());
        const wxString stopped = dialog->GetTimeText();
        dialog->ElapsedTick();
        EXPECT_EQ(dialog->GetTimeText(), stopped) << "the time stands once the run is over";
        // A late count of the log saver's moves nothing back.
        run->SetGauge(4, 3);
        dialog->FlushPending();
        EXPECT_EQ(dialog->GetPercent(), "100%");

        run->SetTaskLog(title + ".pdf");
        run->AddLine("Log Saved.", true);
        dialog->Window().BeginHideCountdown();
        EXPECT_TRUE(dialog->GetViewReportButton()->IsEnabled());
        // The options button holds its picture and its whole label with room either side.
        wxButton* options = dialog->GetDetailsButton();
        EXPECT_GE(options->GetSize().x, options->GetBitmap().GetWidth() +
                                             options->GetTextExtent(options->GetLabelText()).x + dialog->FromDIP(16));
        EXPECT_TRUE(dialog->IsHiding());
        EXPECT_EQ(dialog->GetHeadline(), c.headline);
        dialog->Destroy();
        RunLog::Get().Begin(c.kind, title);
    }

    // The test window the same, its completion line taking the outcome's mark at once; the
    // test's calls reach it through its run's listener.
    const wxString title = "Prompt End Test Job";
    TestRunLog& testLog = TestRunLog::Get();
    const std::shared_ptr<::Run> run = testLog.Adopt(std::make_shared<::Run>(RunKind::Test, title));
    auto* dialog = new TestDialog(gui::Frame(), "Test", title, "prompt-end.zip");
    TestRunWindows::Show(run, &dialog->Window());
    dialog->Window().PresentRun(true);
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsShown(); }, 10s));
    testLog.SetRange(title, 4);
    testLog.SetProgress(title, 4);
    testLog.AddResultLine(title, "File: \"a.txt\" valid.", true);
    testLog.AddHeaderLine(title, "Full backup test completed successfully.", true);
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->GetPercent() == "75%"; }, 10s)) << dialog->GetPercent();

    testLog.QueueText(title, "Number of files tested and integrity verified: 4.", SummaryKind::Count);
    testLog.SetEnd(title, {OperationStatus::Successful, false});
    testLog.AddHeaderLine(title, "Saving log.", true);
    ASSERT_TRUE(gui::PumpUntil([&] { return !dialog->IsElapsedTimerRunning(); }, 10s))
        << "the end shows before the log";
    dialog->FlushPending();
    EXPECT_EQ(dialog->GetHeadline(), "Test passed");
    EXPECT_EQ(dialog->GetDetail(), "Number of files tested and integrity verified: 4.");
    EXPECT_EQ(dialog->GetPercent(), "100%");
    ASSERT_EQ(dialog->GetLineList()->GetItemCount(), 3u);
    EXPECT_EQ(dialog->GetRowIcon(0), RowIcon::Success);
    EXPECT_EQ(dialog->GetRowIcon(1), RowIcon::Success) << "the completion line marked as the test ends";
    EXPECT_EQ(dialog->GetRowIcon(2), RowIcon::Header);
    EXPECT_TRUE(dialog->GetCloseButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetViewReportButton()->IsEnabled()) << "no report before it is written";
    EXPECT_FALSE(dialog->IsHiding());
    testLog.SetProgress(title, 3);
    dialog->FlushPending();
    EXPECT_EQ(dialog->GetPercent(), "100%");

    testLog.SetFinished(title, "prompt-end-test.pdf");
    testLog.AddHeaderLine(title, "Log Saved.", true);
    run->Cue(RunCue::LogSaved);
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsHiding(); }, 30s)) << "the countdown after the log";
    EXPECT_TRUE(dialog->GetViewReportButton()->IsEnabled());
    EXPECT_EQ(dialog->GetHeadline(), "Test passed");
    EXPECT_EQ(dialog->GetRowIcon(1), RowIcon::Success);
    dialog->Destroy();
    testLog.Adopt(std::make_shared<::Run>(RunKind::Test, title));
}

// The windows take a run's outcome from its typed end: the summary's completion text,
// whatever it says, and a row reading "Log Saved." change nothing. The test window ends
// on the logger's log-saved event.
TEST(ProgressWindowTest, RunWindowsShowTheTypedEndNotTheCompletionText)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const wxString title = "Typed End Job";

    RunLog& runLog = RunLog::Get();
    runLog.Begin(RunKind::Restore, title);
    runLog.QueueText(RunKind::Restore, title, "Files restored: 4.", SummaryKind::Count);
    runLog.QueueText(RunKind::Restore, title, "Completion Status: Successful.", SummaryKind::Completion);
    runLog.SetEnd(RunKind::Restore, title, {OperationStatus::Failed, false});
    runLog.SetFinished(RunKind::Restore, title, "typed-end-restore.pdf");
    auto* run = new ProgressDialog(gui::Frame(), "Restore", title, RunKind::Restore);
    run->Window().BeginHideCountdown();
    EXPECT_TRUE(run->IsFinished());
    EXPECT_EQ(run->GetHeadline(), "Restore failed");
    EXPECT_EQ(run->GetDetail(), "Files restored: 4.");
    run->Destroy();
    runLog.Begin(RunKind::Restore, title);

    TestRunLog& testLog = TestRunLog::Get();
    const std::shared_ptr<::Run> testRun = testLog.Adopt(std::make_shared<::Run>(RunKind::Test, title));
    testLog.QueueText(title, "Number of files tested and integrity verified: 1.", SummaryKind::Count);
    testLog.QueueText(title, "Completion Status: Failed.", SummaryKind::Completion);
    testLog.SetEnd(title, {OperationStatus::Successful, false});
    testLog.SetFinished(title, "typed-end-test.pdf");
    auto* test = new TestDialog(gui::Frame(), "Test", title, "typed-end.zip");
    test->Window().Follow(testRun);
    test->Window().AddResultLine("Log Saved.", true);
    EXPECT_TRUE(test->IsElapsedTimerRunning()) << "a row's text does not end the test";
    test->Window().MarkLogSaved();
    EXPECT_FALSE(test->IsElapsedTimerRunning());
    EXPECT_EQ(test->GetHeadline(), "Test passed");
    EXPECT_EQ(test->GetDetail(), "Number of files tested and integrity verified: 1.");
    test->Destroy();
    testLog.Adopt(std::make_shared<::Run>(RunKind::Test, title));
}

namespace {

// Holds a run's worker until the test lets it go: a backup's worker then reports success,
// a restore's is told no destination was chosen.
class HeldRun final : public BackupWorkers, public RestorePrompts {
public:
    ~HeldRun() override { Release(); }
    void Run(BackupEngine& engine, ActivityType, Job job, ::Run&) override
    {
        Wait();
        engine.FinishBackup(job, OperationStatus::Successful);
        m_done = true;
    }
    std::optional<wxString> ChooseRestoreDestination(const Job&) override
    {
        Wait();
        m_done = true;
        return std::nullopt;
    }
    bool AskOverwriteFolder(const wxString&) override { return false; }
    bool AskDeletePartialFiles(const wxString&) override { return false; }
    void Release()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    bool Done() const { return m_done; }

private:
    void Wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_released; });
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
    std::atomic<bool> m_done{false};
};

}  // namespace

// A run canceled from its window closes before its worker reports: the window reads it as
// canceled whenever it looks, even when the worker ends otherwise later.
TEST(ProgressWindowTest, CanceledRunsReadCanceledWhateverTheirWorkersReportLater)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    ASSERT_TRUE(gui::WaitForStartupBackup());
    const fs::path source = fixture.Root / "canceled-source";
    WriteFile(source / "a.txt", "canceled run");
    struct Case {
        RunKind kind;
        const char* title;
        const char* headline;
    };
    for (const Case c : {Case{RunKind::Backup, "Canceled Backup Job", "Backup canceled"},
                         Case{RunKind::Restore, "Canceled Restore Job", "Restore canceled"}}) {
        SCOPED_TRACE(c.title);
        const wxString title = c.title;
        ASSERT_TRUE(JobManager::Get().AddJob(
            gui::MakeManualJob(title.utf8_string(), source, fixture.Root / "canceled-destination")));
        HeldRun held;
        ScopedInstance<BackupWorkers> useWorkers(held);
        ScopedInstance<RestorePrompts> usePrompts(held);
        Job job = JobManager::Get().GetJob(title);
        if (c.kind == RunKind::Backup)
            BackupEngine::Get().CreateFullBackup(job);
        else
            RestoreEngine::Get().RestoreFullBackup(job, FromFsPath(fixture.Root / "canceled.zip"));
        ProgressDialog* dialog = FindProgressDialog(title);
        ASSERT_NE(dialog, nullptr);

        dialog->CancelRun(true);
        RunLog::Lists lists = RunLog::Get().Copy(c.kind, title);
        ASSERT_TRUE(lists.End.has_value()) << "kept as the run closed, before its worker reported";
        EXPECT_EQ(DescribeRunEnding(c.kind == RunKind::Backup ? RunWindowKind::Backup : RunWindowKind::Restore,
                                    lists.End, lists.Summary)
                      .Headline,
                  c.headline);

        held.Release();
        ASSERT_TRUE(gui::PumpUntil([&] { return held.Done() && !FindRunningActivity(); }, 60s));
        BackupOperation::WaitForLogThreads();
        lists = RunLog::Get().Copy(c.kind, title);
        ASSERT_TRUE(lists.End.has_value());
        EXPECT_EQ(lists.End->Status, OperationStatus::Canceled);
        ASSERT_FALSE(lists.TaskLog.empty());
        dialog->Window().BeginHideCountdown();
        EXPECT_TRUE(dialog->IsFinished());
        EXPECT_EQ(dialog->GetHeadline(), c.headline);
        for (int tick = 0; tick < 61 && dialog->IsShown(); ++tick)
            dialog->HideTick();
    }
}

// The time a restore's window shows counts from the user's answer to its chooser, not
// from the chooser's opening: a minute spent in the chooser is not the run's.
TEST(ProgressWindowTest, ARestoreWindowCountsItsTimeFromTheChoosersAnswer)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    ASSERT_TRUE(gui::WaitForStartupBackup());
    const wxString title = "Chooser Time Job";
    ASSERT_TRUE(JobManager::Get().AddJob(
        gui::MakeManualJob(title.utf8_string(), fixture.Root / "chooser-source", fixture.Root / "chooser-dest")));
    HeldRun held;
    ScopedInstance<RestorePrompts> usePrompts(held);
    Job job = JobManager::Get().GetJob(title);
    RestoreEngine::Get().RestoreFullBackup(job, FromFsPath(fixture.Root / "chooser.zip"));
    ProgressDialog* dialog = FindProgressDialog(title);
    ASSERT_NE(dialog, nullptr);
    for (int second = 0; second < 60; ++second)  // the minute the chooser stays open
        dialog->ElapsedTick();
    EXPECT_EQ(dialog->GetTimeText(), "59 s");
    held.Release();
    ASSERT_TRUE(gui::PumpUntil([&] { return held.Done() && !FindRunningActivity(); }, 60s));
    BackupOperation::WaitForLogThreads();
    gui::PumpUntil([&] { return dialog->GetTimeText() != "59 s"; }, 10s);
    // Started again at the answer; the window's own timer may have ticked since.
    const wxString restarted = dialog->GetTimeText();
    EXPECT_TRUE(restarted == ShownDuration(0) || (restarted.length() == 3 && restarted.EndsWith(" s"))) << restarted;
}

// A restore's window pulses, sets its gauge back and goes out of sight as its run tells it.
TEST(ProgressWindowTest, ARestoreWindowPulsesResetsAndHidesAsItsRunTellsIt)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const wxString title = "Cued Restore Job";
    const std::shared_ptr<::Run> run = RunLog::Get().Begin(RunKind::Restore, title);
    auto* dialog = new ProgressDialog(gui::Frame(), "Restore", title, RunKind::Restore);
    RunLogWindows::Show(run, &dialog->Window());
    dialog->Window().PresentRun(true);
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsShown(); }, 10s));

    run->SetGauge(4, 1);
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->GetPercent() == "25%"; }, 10s)) << dialog->GetPercent();
    // A window that comes after the run counted shows the share at once, as a backup's does.
    auto* late = new ProgressDialog(gui::Frame(), "Restore", title, RunKind::Restore);
    RunLogWindows::Show(run, &late->Window());
    EXPECT_EQ(late->GetPercent(), "25%");
    late->Destroy();
    run->Cue(RunCue::Pulse);
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->GetPercent().empty(); }, 10s)) << dialog->GetPercent();
    run->SetValue(0);
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->GetPercent() == "0%"; }, 10s)) << dialog->GetPercent();
    run->Cue(RunCue::Withdraw);
    EXPECT_TRUE(gui::PumpUntil([&] { return !dialog->IsShown(); }, 10s));
    dialog->Destroy();
    RunLog::Get().Begin(RunKind::Restore, title);
}

// A real full backup started in the running program shows its window: rows for the
// shown lines only, the gauge at its end, then the pump's countdown with View report;
// the countdown hides the window and queues the chosen shutdown request.
TEST(ProgressWindowTest, BackupShowsLinesProgressAndEndState)
{
    ASSERT_NE(gui::Frame(), nullptr);
    ASSERT_NE(InterfaceManager::Get().GetWindowFactory(), nullptr) << "the program registers its window factory";
    const gui::Fixture& fixture = gui::GetFixture();
    // Adding a job restarts the job timers: the start-up's scheduled backup must have run
    // first, or its due time would pass unseen. Its run showed a window too.
    const wxString scheduled = wxString::FromUTF8(fixture.ScheduledJob);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    EXPECT_NE(FindProgressDialog(scheduled), nullptr);
    const fs::path source = fixture.Root / "progress-source";
    const fs::path destination = fixture.Root / "progress-destination";
    WriteFile(source / "a.txt", "first file");
    WriteFile(source / "sub" / "b.txt", std::string(200000, 'b'));
    WriteFile(source / "sub" / "c.txt", "third file");
    const wxString title = "Progress Window Job";
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, destination)));

    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    ProgressDialog* dialog = FindProgressDialog(title);
    ASSERT_NE(dialog, nullptr) << "the backup opened its progress window";
    EXPECT_TRUE(dialog->IsShown());
    // While it runs the window names the job (read before anything is pumped: the end
    // shows as soon as the run ends); the finished state below reads differently.
    EXPECT_EQ(dialog->GetHeadline(), "Backing up \"Progress Window Job\"");
    // Presented in the settings' colours: the accent on its buttons.
    auto* cancel = dynamic_cast<DialogParts::BorderlessButton*>(dialog->GetCancelButton());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetOwnColour(), CurrentAccentColour());
    auto* viewReport = dynamic_cast<DialogParts::BorderlessButton*>(dialog->GetViewReportButton());
    ASSERT_NE(viewReport, nullptr);
    EXPECT_EQ(viewReport->GetOwnColour(), CurrentAccentColour());
    EXPECT_NE(dialog->GetTitle().Find(title), wxNOT_FOUND) << dialog->GetTitle();
    // Every button says what it is: the options button too, by its label at the heading's
    // end, with a tip naming what its menu holds.
    std::vector<wxWindow*> windows = {dialog};
    wxButton* options = nullptr;
    while (!windows.empty()) {
        wxWindow* window = windows.back();
        windows.pop_back();
        for (wxWindow* child : window->GetChildren())
            windows.push_back(child);
        if (auto* button = dynamic_cast<wxButton*>(window)) {
            EXPECT_FALSE(button->GetLabelText().empty()) << "a button with a picture alone";
            if (button->GetLabelText() == "Options")
                options = button;
        }
    }
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->GetToolTipText().empty());
    EXPECT_LT(options->GetScreenRect().GetBottom(), dialog->GetGauge()->GetScreenRect().y) << "above the bar";
    EXPECT_EQ(options->GetScreenRect().GetRight(), dialog->GetViewReportButton()->GetParent()->GetScreenRect().GetRight() -
                                                       dialog->FromDIP(12))
        << "at the end of the heading";
    EXPECT_EQ(dialog->GetElapsedLabel(), "Elapsed:");
    EXPECT_TRUE(dialog->GetCancelButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetViewReportButton()->IsEnabled());
    // The disabled button does not look like the enabled one beside it: its fill fades and
    // its label greys. (The start-up backup's window stands at the same corner.)
    if (ProgressDialog* startup = FindProgressDialog(scheduled))
        startup->Hide();
    gui::PointerOff({viewReport, dialog->GetCancelButton()});
    const gui::OnScreen disabled = gui::LookOf(viewReport, gui::Settle);
    const gui::OnScreen enabled = gui::LookOf(dialog->GetCancelButton(), gui::Settle);
    EXPECT_NE(disabled.fill, enabled.fill);
    EXPECT_GT(disabled.darkest, enabled.darkest + 40);
    const wxSize running = dialog->GetSize();

    // The run ends and its log is saved; the window receives the lines in batches.
    ASSERT_TRUE(gui::PumpUntil(
        [&] {
            dialog->FlushPending();
            return Contains(Rows(*dialog), "Log Saved.") && !FindRunningActivity();
        },
        120s));
    const std::vector<wxString> rows = Rows(*dialog);
    EXPECT_GT(rows.size(), 2u);
    const auto saving = std::find(rows.begin(), rows.end(), "Saving log.");
    ASSERT_NE(saving, rows.end());
    EXPECT_EQ(rows.back(), "Log Saved.");
    // Lines meant for the task log only never become rows.
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, title);
    EXPECT_GT(lists.Lines.size(), rows.size());
    for (const wxString& row : rows)
        EXPECT_NE(std::find(lists.Lines.begin(), lists.Lines.end(), row), lists.Lines.end()) << row;
    ASSERT_FALSE(lists.TaskLog.empty());
    // The run's typed end was kept before its log saver said it was over.
    ASSERT_TRUE(lists.End.has_value());
    EXPECT_EQ(lists.End->Status, OperationStatus::Successful);
    EXPECT_FALSE(lists.End->Warnings);

    // The pump (every 5 s) starts the countdown; the counts take more room above the
    // list, and its last row stays whole.
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsHiding(); }, 30s));
    ExpectLastRowWhole(dialog->GetLineList());
    EXPECT_EQ(dialog->GetElapsedLabel(), "Hiding in:");
    // From the start the time under it is the countdown's, in the countdown's own form.
    EXPECT_TRUE(dialog->GetTimeText() == "1:00" || dialog->GetTimeText() == "0:59") << dialog->GetTimeText();
    EXPECT_TRUE(dialog->IsFinished());
    // Nothing is left to cancel: the button now closes the window.
    EXPECT_EQ(dialog->GetCancelButton()->GetLabel(), "Close");
    EXPECT_TRUE(dialog->GetCancelButton()->IsEnabled());
    EXPECT_TRUE(dialog->GetViewReportButton()->IsEnabled());
    EXPECT_EQ(viewReport->GetOwnColour(), CurrentAccentColour());
    // Close is the default, drawn apart from the report beside it.
    EXPECT_FALSE(viewReport->IsSuggested());
    EXPECT_TRUE(cancel->IsSuggested());
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->GetCancelButton());
    gui::PointerOff({viewReport, dialog->GetCancelButton()});
    EXPECT_NE(gui::LookOf(viewReport, gui::Settle).fill, gui::LookOf(dialog->GetCancelButton(), gui::Settle).fill);
    EXPECT_EQ(dialog->GetGauge()->GetValue(), dialog->GetGauge()->GetRange());
    EXPECT_FALSE(dialog->GetGauge()->IsShown()) << "the headline tells the end; no full bar under it";
    EXPECT_TRUE(fs::exists(fs::path(lists.TaskLog.utf8_string()))) << lists.TaskLog;
    // The outcome and the counts lead the window once the run is over.
    EXPECT_EQ(dialog->GetHeadline(), "Backup completed");
    EXPECT_TRUE(dialog->GetDetail().StartsWith("Number of files backed up: ")) << dialog->GetDetail();
    EXPECT_NE(dialog->GetDetail().Find("\nBackup size: "), wxNOT_FOUND) << dialog->GetDetail();
    EXPECT_EQ(dialog->GetPercent(), "100%");
    ExpectEveryRowShown(dialog, dialog->GetLineList(), running);

    // Shutdown chosen, then Hibernate: only Hibernate stays; unticking leaves none.
    dialog->ChooseAfterCompletion(ProgressDialog::ItemShutdown, true);
    dialog->ChooseAfterCompletion(ProgressDialog::ItemHibernate, true);
    EXPECT_FALSE(dialog->GetOptionsMenu().IsChecked(ProgressDialog::ItemShutdown));
    EXPECT_TRUE(dialog->GetOptionsMenu().IsChecked(ProgressDialog::ItemHibernate));
    dialog->ChooseAfterCompletion(ProgressDialog::ItemHibernate, false);
    EXPECT_EQ(dialog->GetAfterCompletion(), ProgressDialog::NoAction);
    dialog->ChooseAfterCompletion(ProgressDialog::ItemShutdown, true);
    EXPECT_EQ(dialog->GetAfterCompletion(), ProgressDialog::Shutdown);

    // The countdown runs out (ticked here, without waiting a minute): hidden, and one
    // shutdown request for the pump's countdown window.
    BackupRequestQueues::Get().m_ShutdownQueue.Clear();
    for (int tick = 0; tick < 61 && dialog->IsShown(); ++tick)
        dialog->HideTick();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTimeText(), "0:00");
    EXPECT_FALSE(BackupRequestQueues::Get().m_ShutdownQueue.Empty());
    BackupRequestQueues::Get().m_ShutdownQueue.Clear();

    // "View progress" of the job's menu brings the hidden window back to the front.
    gui::Frame()->SelectJobInJobManagerList(title);
    gui::Frame()->RunCommand(7023);
    EXPECT_TRUE(gui::PumpUntil([&] { return dialog->IsShown(); }, 5s));

    // The job's next run reuses the window, reset.
    job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    EXPECT_EQ(FindProgressDialog(title), dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetElapsedLabel(), "Elapsed:");
    EXPECT_EQ(dialog->GetHeadline(), "Backing up \"Progress Window Job\"") << "the reset window shows a run again";
    EXPECT_EQ(dialog->GetPercent(), "0%");
    EXPECT_FALSE(dialog->IsHiding());
    EXPECT_TRUE(dialog->GetCancelButton()->IsEnabled());
    EXPECT_EQ(dialog->GetAfterCompletion(), ProgressDialog::NoAction);
    ASSERT_TRUE(gui::PumpUntil(
        [&] {
            dialog->FlushPending();
            return Contains(Rows(*dialog), "Log Saved.") && !FindRunningActivity();
        },
        120s));
    const std::vector<wxString> second = Rows(*dialog);
    EXPECT_EQ(std::count(second.begin(), second.end(), "Log Saved."), 1);

    // Close on the finished window hides it at once, with no question; its countdown goes
    // on, so a chosen after-completion action still runs.
    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsHiding(); }, 30s));
    ASSERT_EQ(dialog->GetCancelButton()->GetLabel(), "Close");
    wxCommandEvent click(wxEVT_BUTTON, dialog->GetCancelButton()->GetId());
    click.SetEventObject(dialog->GetCancelButton());
    dialog->GetCancelButton()->ProcessWindowEvent(click);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(dialog->IsHiding());
    EXPECT_TRUE(dialog->IsFinished());
}

// A job whose source folder is gone, started in the running program: its window ends as
// a failure, with the error's icon, and a row names the folder that is missing.
TEST(ProgressWindowTest, ABackupWhoseSourceIsGoneEndsFailedAndNamesIt)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    ASSERT_TRUE(gui::WaitForStartupBackup());
    const fs::path source = fixture.Root / "gone-source";
    const wxString title = "Gone Source Job";
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, fixture.Root / "gone-dest")));
    ASSERT_FALSE(fs::exists(source));

    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    ProgressDialog* dialog = FindProgressDialog(title);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gui::PumpUntil(
        [&] {
            dialog->FlushPending();
            return Contains(Rows(*dialog), "Log Saved.") && !FindRunningActivity();
        },
        60s));
    const std::vector<wxString> rows = Rows(*dialog);
    EXPECT_TRUE(Contains(rows, "The source \"" + FromFsPath(source) +
                                   "\" cannot be found: it was moved, renamed or deleted, or its drive is not connected."))
        << ::testing::PrintToString(rows);
    BackupOperation::WaitForLogThreads();
    dialog->Window().BeginHideCountdown();
    EXPECT_TRUE(dialog->IsFinished());
    EXPECT_EQ(dialog->GetHeadline(), "Backup failed");
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, title);
    EXPECT_EQ(EndingIcon(DescribeRunEnding(RunWindowKind::Backup, lists.End, lists.Summary).Result), RowIcon::Error);
    for (int tick = 0; tick < 61 && dialog->IsShown(); ++tick)
        dialog->HideTick();
}

// A backup path longer than the test window's field is cut in its folder: the field shows
// the file name whole after the folder's start and end with an ellipsis between; the window
// keeps the whole path.
TEST(ProgressWindowTest, TestWindowCutsALongBackupPathInItsMiddle)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const wxString name = "_fFamily Photos_19-12-2026-07-32-48.zip";
    const wxString path = "/home/ann/" + wxString('d', 200) + "/Backups/Harbell/Family Photos/" + name;
    auto* dialog = new TestDialog(gui::Frame(), "Long Path Job: Full Backup Test", "Long Path Job", path);
    dialog->Window().PresentRun(true);
    gui::Settle();
    EXPECT_EQ(dialog->GetBackupText(), path);
    const wxString shown = dialog->GetShownBackupText();
    EXPECT_LT(shown.length(), path.length());
    EXPECT_TRUE(shown.StartsWith("/home/ann/")) << shown;
    EXPECT_TRUE(shown.EndsWith("/Family Photos/" + name)) << shown;
    EXPECT_EQ(shown.Freq(wxUniChar(0x2026)), 1u) << shown;
    // Wider, the field shows more of the path.
    dialog->SetSize(dialog->GetSize() + wxSize(300, 0));
    gui::Settle();
    EXPECT_GT(dialog->GetShownBackupText().length(), shown.length());
    dialog->Destroy();
    gui::Settle();
}

// A real test of a job's newest backup shows its window: the backup under test, header
// and result rows, then View report and the pump's countdown once the test log is saved.
TEST(ProgressWindowTest, BackupTestShowsResultsAndEndState)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    ASSERT_TRUE(gui::WaitForStartupBackup());
    const fs::path source = fixture.Root / "tested-source";
    WriteFile(source / "one.txt", "one");
    WriteFile(source / "two" / "three.txt", "three");
    const wxString title = "Tested Job";
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, fixture.Root / "tested")));
    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    ASSERT_TRUE(gui::PumpUntil(
        [&] { return !JobManager::Get().GetJob(title).Backups.empty() && !FindRunningActivity(); }, 120s));

    job = JobManager::Get().GetJob(title);
    const wxString archive = job.Backups.begin()->second.Path;
    TestEngine::Get().PerformLastBackupTest(job);
    ASSERT_TRUE(gui::PumpUntil([&] { return FindTestDialog(title) != nullptr; }, 30s));
    TestDialog* dialog = FindTestDialog(title);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetBackupText(), archive);
    const wxSize running = dialog->GetSize();
    ASSERT_TRUE(gui::PumpUntil(
        [&] {
            dialog->FlushPending();
            return dialog->GetViewReportButton()->IsEnabled();
        },
        120s))
        << "the test ended and its log was saved";
    const std::vector<wxString> rows = Rows(*dialog);
    EXPECT_EQ(rows.back(), "Log Saved.");
    EXPECT_FALSE(dialog->IsElapsedTimerRunning());
    // The result leads the window, above the rows: no scrolling to learn how the test went.
    EXPECT_EQ(dialog->GetHeadline(), "Test passed");
    EXPECT_NE(dialog->GetDetail().Find("Number of files tested and integrity verified: 2."), wxNOT_FOUND)
        << dialog->GetDetail();
    // The bar went over the archive's entries (more than the two files: the folder and the
    // backup's information file too) and stands full.
    EXPECT_GT(dialog->GetGauge()->GetRange(), 2);
    EXPECT_EQ(dialog->GetGauge()->GetValue(), dialog->GetGauge()->GetRange());
    EXPECT_EQ(dialog->GetPercent(), "100%");
    EXPECT_FALSE(dialog->GetGauge()->IsShown()) << "the headline tells the end; no full bar under it";
    const TestRunLog::Lists lists = TestRunLog::Get().Copy(title);
    EXPECT_TRUE(fs::exists(fs::path(lists.TaskLog.utf8_string()))) << lists.TaskLog;
    ASSERT_TRUE(lists.End.has_value());
    EXPECT_EQ(lists.End->Status, OperationStatus::Successful);
    bool namesTestedFile = false;
    for (const wxString& row : rows)
        namesTestedFile = namesTestedFile || row.Contains("three.txt");
    EXPECT_TRUE(namesTestedFile) << "a result row per tested file";
    // The marks follow what the rows tell: the completion line the outcome, the log's steps none.
    const auto iconOf = [&](const wxString& text) {
        const auto found = std::find(rows.begin(), rows.end(), text);
        EXPECT_NE(found, rows.end()) << text;
        return dialog->GetRowIcon(static_cast<int>(found - rows.begin()));
    };
    EXPECT_EQ(iconOf("Full backup test completed successfully."), RowIcon::Success);
    EXPECT_EQ(iconOf("Saving log."), RowIcon::Header);
    EXPECT_EQ(iconOf("Log Saved."), RowIcon::Header);

    ASSERT_TRUE(gui::PumpUntil([&] { return dialog->IsHiding(); }, 30s));
    EXPECT_EQ(dialog->GetElapsedLabel(), "Hiding in:");
    ExpectEveryRowShown(dialog, dialog->GetLineList(), running);
    auto* viewReport = dynamic_cast<DialogParts::BorderlessButton*>(dialog->GetViewReportButton());
    ASSERT_NE(viewReport, nullptr);
    EXPECT_FALSE(viewReport->IsSuggested());
    auto* close = dynamic_cast<DialogParts::BorderlessButton*>(dialog->GetCloseButton());
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->IsSuggested()) << "closing is what a finished test asks for";
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->GetCloseButton());
    for (int tick = 0; tick < 61 && dialog->IsShown(); ++tick)
        dialog->HideTick();
    EXPECT_FALSE(dialog->IsShown());
}

namespace {

// What a feed handed to its window, batch by batch, and how often it asked to be pulled.
struct FeedRecord {
    std::vector<RunWindowFeed::Batch> batches;
    int wakes = 0;

    std::vector<wxString> Lines() const
    {
        std::vector<wxString> lines;
        for (const RunWindowFeed::Batch& batch : batches)
            for (const RunWindowFeed::Line& line : batch.Lines)
                lines.push_back(line.Text);
        return lines;
    }
    std::optional<RunCounts> LastCounts() const
    {
        std::optional<RunCounts> counts;
        for (const RunWindowFeed::Batch& batch : batches)
            if (batch.Counts)
                counts = batch.Counts;
        return counts;
    }
    int Ends() const
    {
        int ends = 0;
        for (const RunWindowFeed::Batch& batch : batches)
            ends += batch.End ? 1 : 0;
        return ends;
    }
};

}  // namespace

// A worker that reports far faster than any window repaints: its reports reach the GUI
// thread in a few batches, every line in order, the newest counts last and the end once;
// reports coming after a batch (a burst with no end behind it) are never left waiting.
TEST(RunWindowFeedTest, CoalescesAWorkersReportsWithoutDroppingTheLastValueOrTheEnd)
{
    ASSERT_NE(gui::Frame(), nullptr);
    struct Case {
        const char* name;
        int bursts;
        bool ends;
    };
    for (const Case c : {Case{"one burst and the end", 1, true}, Case{"bursts without an end", 3, false},
                         Case{"bursts, then the end", 3, true}}) {
        SCOPED_TRACE(c.name);
        FeedRecord record;
        const auto feed = std::make_shared<RunWindowFeed>(
            [&record](RunWindowFeed::Batch batch) { record.batches.push_back(batch); }, [&record] { ++record.wakes; });
        ::Run run(RunKind::Backup, "Feed Job");
        run.AddListener(feed);
        std::vector<wxString> reported;
        int value = 0;
        for (int burst = 0; burst < c.bursts; ++burst) {
            std::thread worker([&] {
                run.SetRange(1000 * c.bursts);
                for (int i = 0; i < 1000; ++i) {
                    run.AddLine(wxString::Format("file %d-%d", burst, i), i % 10 == 0);
                    run.SetValue(++value);
                }
                if (c.ends && burst + 1 == c.bursts)
                    run.End(OperationStatus::Successful);
            });
            worker.join();
            for (int i = 0; i < 1000; ++i)
                reported.push_back(wxString::Format("file %d-%d", burst, i));
            // The window's repaint pulls whatever came too soon for a batch of its own.
            ASSERT_TRUE(gui::PumpUntil(
                [&] {
                    if (record.wakes > 0)
                        feed->Deliver();
                    const std::optional<RunCounts> counts = record.LastCounts();
                    return counts && counts->Value == value;
                },
                10s));
        }
        EXPECT_EQ(record.Lines(), reported);
        EXPECT_EQ(record.LastCounts()->Range, 1000 * c.bursts);
        EXPECT_EQ(record.Ends(), c.ends ? 1 : 0);
        EXPECT_LE(record.batches.size(), static_cast<size_t>(2 * c.bursts)) << "coalesced, not one per report";
        feed->Deliver();
        EXPECT_FALSE(feed->Deliver()) << "nothing is left waiting";

        // A detached feed hands nothing over: a window reused for the job's next run.
        const size_t before = record.batches.size();
        feed->Detach();
        run.AddLine("after the window moved on", true);
        gui::PumpFor(100ms);
        feed->Deliver();
        EXPECT_EQ(record.batches.size(), before);
    }
}

// A job renamed while its backup runs keeps its window: the window follows the run, not
// the title, so it gets every shown line and the end, and its Cancel still reaches the run.
TEST(ProgressWindowTest, AJobRenamedWhileItsBackupRunsKeepsItsWindow)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    ASSERT_TRUE(gui::WaitForStartupBackup());
    const fs::path source = fixture.Root / "renamed-source";
    WriteFile(source / "a.txt", "renamed while running");
    struct Case {
        const char* title;
        const char* renamed;
        bool cancel;
        const char* headline;
        OperationStatus end;
    };
    for (const Case c : {Case{"Rename Running Job", "Renamed Running Job", false, "Backup completed",
                              OperationStatus::Successful},
                         Case{"Rename Canceled Job", "Renamed Canceled Job", true, "Backup canceled",
                              OperationStatus::Canceled}}) {
        SCOPED_TRACE(c.title);
        const wxString title = c.title;
        ASSERT_TRUE(JobManager::Get().AddJob(
            gui::MakeManualJob(title.utf8_string(), source, fixture.Root / "renamed-destination")));
        HeldRun held;
        ScopedInstance<BackupWorkers> useWorkers(held);
        // The caller makes the run and hears its shown lines as the window should.
        struct ShownLines final : RunListener {
            void OnLine(const ::Run&, const wxString& text, bool shown, LineMark) override
            {
                std::lock_guard<std::mutex> guard(lock);
                if (shown)
                    lines.push_back(text);
            }
            void OnSummaryText(const ::Run&, const wxString&) override {}
            void OnCounts(const ::Run&, const RunCounts&) override {}
            void OnCue(const ::Run&, RunCue) override {}
            void OnEnd(const ::Run&, const RunResult&) override {}
            std::mutex lock;
            std::vector<wxString> lines;
        };
        auto heard = std::make_shared<ShownLines>();
        Job job = JobManager::Get().GetJob(title);
        const std::shared_ptr<::Run> run = MakeBackupRun(job);  // its window asked for, as a caller does
        run->AddListener(heard);
        BackupEngine::Get().CreateFullBackup(job, run);
        ProgressDialog* dialog = FindProgressDialog(title);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->CurrentRun(), run);

        ASSERT_EQ(JobManager::Get().RenameJob(title, c.renamed), JobManager::RenameResult::Renamed);
        EXPECT_EQ(dialog->CurrentRun(), run);
        if (c.cancel)
            dialog->CancelRun(true);
        held.Release();
        ASSERT_TRUE(gui::PumpUntil(
            [&] {
                dialog->FlushPending();
                return held.Done() && !FindRunningActivity() && Contains(Rows(*dialog), "Log Saved.");
            },
            60s));
        BackupOperation::WaitForLogThreads();
        dialog->FlushPending();

        const RunLog::Lists lists = RunLog::ListsOf(*run);
        ASSERT_TRUE(lists.End.has_value());
        EXPECT_EQ(lists.End->Status, c.end);
        const std::vector<wxString> shown = Rows(*dialog);
        EXPECT_EQ(shown.back(), "Log Saved.");
        {
            std::lock_guard<std::mutex> guard(heard->lock);
            EXPECT_EQ(shown, heard->lines) << "every shown line of the run is a row, in order";
        }
        for (const wxString& row : shown)
            EXPECT_NE(std::find(lists.Lines.begin(), lists.Lines.end(), row), lists.Lines.end()) << row;
        EXPECT_EQ(Contains(shown, "Canceling."), c.cancel);
        // The run's history entry and task log went to the job under its new title.
        const wxString list = RecentLogs::GetBackupsFilePath(c.renamed);
        const auto history = RecentLogs::Load(list);
        ASSERT_TRUE(history.has_value());
        ASSERT_EQ(history->size(), 1u);
        EXPECT_EQ(history->front().JobTitle, c.renamed);
        EXPECT_EQ(history->front().File, lists.TaskLog);
        EXPECT_TRUE(lists.TaskLog.StartsWith(GetFolderOfFile(list))) << lists.TaskLog;
        EXPECT_FALSE(RecentLogs::Load(RecentLogs::GetBackupsFilePath(title)).has_value());
        dialog->Window().BeginHideCountdown();
        EXPECT_TRUE(dialog->IsFinished());
        EXPECT_EQ(dialog->GetHeadline(), c.headline);
        for (int tick = 0; tick < 61 && dialog->IsShown(); ++tick)
            dialog->HideTick();
    }
}
