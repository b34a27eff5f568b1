// Runs started in the real program and the windows they show: a restore into the folder
// the user chose, a backup cancelled from its window (nothing recorded, its log kept up to
// the cancel) and a snapshot restore of one file through the version chooser and the save
// dialog.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/RunLog.h"
#include "core/jobs/JobManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/SnapshotEngine.h"
#include "interface/app/RunningActivity.h"
#include "interface/common/ChoosingDialogs.h"
#include "interface/progress/ProgressDialog.h"
#include "interface/windows/BackupChoosers.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;
using gui::ChooseFolder;
using gui::FilesNamed;

namespace {

ProgressDialog* FindRunWindow(const wxString& jobTitle, RunKind kind)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<ProgressDialog*>(window))
            if (dialog->GetJobTitle() == jobTitle && dialog->GetKind() == kind)
                return dialog;
    return nullptr;
}

std::vector<wxString> Rows(ProgressDialog& dialog)
{
    dialog.FlushPending();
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

template <class Lines>
bool Has(const Lines& lines, const wxString& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A job with one full backup of `files`, made by the running program.
Job BackedUpJob(const wxString& title, const TestTree& files)
{
    const fs::path root = gui::GetFixture().Root / ("run-" + title.utf8_string());
    WriteTree(root / "source", files);
    EXPECT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), root / "source", root / "dest")));
    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    EXPECT_TRUE(gui::PumpUntil(
        [&] { return !JobManager::Get().GetJob(title).Backups.empty() && !FindRunningActivity(); }, 120s));
    return JobManager::Get().GetJob(title);
}

TEST(RunWindowsTest, RestoreShowsItsWindowAndRestoresIntoTheChosenFolder)
{
    ASSERT_NE(gui::Frame(), nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    const wxString title = "Restored Job";
    const Job job = BackedUpJob(title, {{"a.txt", "alpha"}, {"deep/b.txt", "beta"}});
    ASSERT_FALSE(job.Backups.empty());
    const fs::path into = gui::GetFixture().Root / "restore-into";
    fs::create_directories(into);

    ProgressDialog* window = nullptr;
    wxTEST_DIALOG(
        {
            RestoreEngine::Get().RestoreLatestBackup(job);
            window = FindRunWindow(title, RunKind::Restore);
            gui::PumpUntil([&] { return !FilesNamed(into, "b.txt").empty() && !FindRunningActivity(); }, 120s);
        },
        ChooseFolder(into));
    ASSERT_NE(window, nullptr) << "the restore opened its window";
    EXPECT_TRUE(window->IsShown());
    EXPECT_NE(window->GetTitle().Find(title), wxNOT_FOUND) << window->GetTitle();
    const std::vector<fs::path> restored = FilesNamed(into, "b.txt");
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(ReadFile(restored.front()), "beta");
    ASSERT_EQ(FilesNamed(into, "a.txt").size(), 1u);
    EXPECT_EQ(ReadFile(FilesNamed(into, "a.txt").front()), "alpha");

    // Its rows are the run's shown lines, ending with the saved log.
    ASSERT_TRUE(gui::PumpUntil([&] { return Has(Rows(*window), "Log Saved."); }, 60s));
    const std::vector<wxString> rows = Rows(*window);
    EXPECT_GT(rows.size(), 2u);
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Restore, title);
    for (const wxString& row : rows)
        EXPECT_TRUE(Has(lists.Lines, row)) << row;
    ASSERT_TRUE(gui::PumpUntil([&] { return window->IsHiding(); }, 30s)) << "the pump starts its countdown";
    EXPECT_EQ(window->GetCancelButton()->GetLabel(), "Close");
    EXPECT_TRUE(window->GetCancelButton()->IsEnabled());
    window->Hide();
}

TEST(RunWindowsTest, ABackupCancelledFromItsWindowRecordsNothingAndKeepsItsLog)
{
    ASSERT_NE(gui::Frame(), nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    const wxString title = "Cancelled Job";
    const fs::path root = gui::GetFixture().Root / "cancelled";
    TestTree files;
    for (int i = 0; i < 40; ++i)
        files["big/" + std::to_string(i) + ".bin"] = RandomBytes(1 << 20, 100 + i);
    WriteTree(root / "source", files);
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), root / "source", root / "dest")));
    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    ProgressDialog* window = FindRunWindow(title, RunKind::Backup);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->GetCancelButton()->IsEnabled());

    // Cancel, confirmed in its question.
    wxTEST_DIALOG(
        {
            wxCommandEvent click(wxEVT_BUTTON, window->GetCancelButton()->GetId());
            click.SetEventObject(window->GetCancelButton());
            window->GetCancelButton()->ProcessWindowEvent(click);
        },
        wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(window->GetCancelButton()->GetLabel(), "Canceling.");
    EXPECT_FALSE(window->GetCancelButton()->IsEnabled());
    ASSERT_TRUE(gui::PumpUntil([&] { return !BackupEngine::Get().IsOperationRunning(title); }, 120s));
    // Shows that nothing records the cancelled archive after the run's end: what the end
    // posted is handled, and a short while more for anything late.
    gui::Settle();
    gui::PumpFor(200ms);

    EXPECT_TRUE(JobManager::Get().GetJob(title).Backups.empty()) << "the cancelled archive is not recorded";
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, title);
    const auto cancel = std::find(lists.Lines.begin(), lists.Lines.end(), "Canceling.");
    ASSERT_NE(cancel, lists.Lines.end());
    EXPECT_NE(cancel, lists.Lines.begin()) << "the lines before the cancel are kept";
    EXPECT_TRUE(Has(Rows(*window), "Canceling."));
    window->Hide();
}

TEST(RunWindowsTest, ASnapshotOfOneFileIsSavedWhereTheUserSaid)
{
    ASSERT_NE(gui::Frame(), nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    const wxString title = "Snapshot Job";
    Job job = BackedUpJob(title, {{"letter.txt", "first version"}, {"other.txt", "other"}});
    const fs::path letter = gui::GetFixture().Root / "run-Snapshot Job" / "source" / "letter.txt";
    WriteFile(letter, "second version, longer");
    BackupEngine::Get().CreateIncrementalBackup(job);
    ASSERT_TRUE(gui::PumpUntil(
        [&] { return JobManager::Get().GetJob(title).Backups.size() == 2 && !FindRunningActivity(); }, 120s));

    const fs::path saved = gui::GetFixture().Root / "snapshot-saved.txt";
    int rows = 0;
    wxString closing;  // the message that ends the restore
    wxTEST_DIALOG(
        {
            SnapshotEngine::Get().ViewSnapshots(wxString::FromUTF8(letter.string()));
            gui::PumpUntil([&] { return fs::exists(saved) && !FindRunningActivity(); }, 120s);
            gui::PumpUntil([&] { return !closing.empty(); }, 30s);
        },
        gui::ChooseVersion("Full", &rows), wxExpectModal<wxFileDialog>(wxString::FromUTF8(saved.string())),
        gui::ExpectMessage(closing));
    EXPECT_EQ(rows, 2);
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(ReadFile(saved), "first version") << "the full backup's version of the file";
}

}  // namespace
