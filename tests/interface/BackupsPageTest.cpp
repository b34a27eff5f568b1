// The Backups page of the real program on a job with a real full, differential and
// incremental chain (and older catalogue entries, so the list has two pages): paging,
// restore into a new folder, a backup test, notes across a reload, a one-day range, and
// deleting a full backup that others build on.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "core/app/BackupManager.h"
#include "core/backup/BackupEngine.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/BackupChoosers.h"
#include "interface/ChoosingDialogs.h"
#include "interface/DateRangeSelectorDialog.h"
#include "interface/HarbellFrame.h"
#include "interface/RunningActivity.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;
using gui::ChooseFolder;
using gui::FilesNamed;

namespace {

const wxString kJob = "Paged Letters";

class WriteNote : public wxExpectModalBase<BackupNotesDialog> {
public:
    explicit WriteNote(const wxString& text) : m_Text(text) {}

protected:
    int OnInvoked(BackupNotesDialog* dialog) const override
    {
        dialog->m_NoteText = m_Text;
        return wxID_OK;
    }

private:
    wxString m_Text;
};

// The chooser's "Today" preset, saved.
class ChooseToday : public wxExpectModalBase<DateRangeSelectorDialog> {
protected:
    int OnInvoked(DateRangeSelectorDialog* dialog) const override
    {
        dialog->ApplyPreset(0);
        dialog->m_StartDate = StartOfDay(dialog->GetStartCalendar()->GetDate());
        dialog->m_EndDate = StartOfDay(dialog->GetEndCalendar()->GetDate());
        return wxID_OK;
    }
};

class AnswerQuestion : public wxExpectModalBase<wxMessageDialog> {
public:
    AnswerQuestion(int answer, wxString& seen) : m_Answer(answer), m_Seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_Seen = dialog->GetMessage();
        return m_Answer;
    }

private:
    int m_Answer;
    wxString& m_Seen;
};

class BackupsPageTest : public ::testing::Test {
protected:
    static fs::path Root() { return gui::GetFixture().Root / "paged"; }
    static wxDataViewListCtrl* List() { return gui::Frame()->GetBackupList(); }

    static void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        gui::Frame()->ProcessWindowEvent(event);
    }

    // Runs one backup of the job through the program and waits for its record.
    static wxString Backup(void (BackupEngine::*start)(Job&))
    {
        const size_t before = JobManager::Get().GetJob(kJob).Backups.size();
        Job job = JobManager::Get().GetJob(kJob);
        (BackupEngine::Get().*start)(job);
        EXPECT_TRUE(gui::PumpUntil(
            [&] { return JobManager::Get().GetJob(kJob).Backups.size() > before && !FindRunningActivity(); }, 120s));
        return JobManager::Get().GetJob(kJob).Backups.rbegin()->second.Path;
    }

    static void SelectJob()
    {
        HarbellFrame* frame = gui::Frame();
        frame->ShowBackupManagerPage();
        frame->SelectJobInBackupManagerLeftPane(kJob);
        wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
        wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
        jobs->ProcessWindowEvent(changed);
    }

    static int RowOf(const wxString& path)
    {
        for (int row = 0; row < List()->GetItemCount(); ++row)
            if (List()->GetTextValue(row, 2) == path)
                return row;
        return wxNOT_FOUND;
    }

    static void SelectPath(const wxString& path)
    {
        List()->UnselectAll();
        const int row = RowOf(path);
        ASSERT_NE(row, wxNOT_FOUND) << path;
        List()->SelectRow(row);
    }
};

TEST_F(BackupsPageTest, AChainIsPagedRestoredTestedAnnotatedAndDeletedTogether)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    ConfigManager::Get().SetSetting(SettingKey::AskBackupRestore, false);
    ConfigManager::Get().SetSetting(SettingKey::AskBackupDelete, false);

    // Nine older backups in the catalogue, then a real chain made by the program.
    const fs::path source = Root() / "source";
    WriteTree(source, {{"a.txt", "alpha"}, {"deep/b.txt", "beta"}});
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(kJob.utf8_string(), source, Root() / "dest")));
    Job job = JobManager::Get().GetJob(kJob);
    const fs::path folder = ToFsPath(job.GetBackupFolder());
    for (int i = 0; i < 9; ++i) {
        const fs::path old = folder / ("old" + std::to_string(i) + ".zip");
        WriteFile(old, "old");
        const wxDateTime when(1, wxDateTime::Jan, 2020, static_cast<wxDateTime::wxDateTime_t>(i), 0, 0);
        BackupEngine::Get().SaveBackupInfo(job, when, FromFsPath(old), "Full", 3, "Local", false, false, false, false,
                                           false);
        JobManager::Get().SetBackupEntry(job, when, FromFsPath(old), "Full", 3, "Local", {});
    }
    const wxString full = Backup(&BackupEngine::CreateFullBackup);
    WriteFile(source / "a.txt", "alpha, edited");
    WriteFile(source / "c.txt", "gamma");
    const wxString differential = Backup(&BackupEngine::CreateDifferentialBackup);
    WriteFile(source / "deep" / "b.txt", "beta, edited");
    const wxString incremental = Backup(&BackupEngine::CreateIncrementalBackup);
    ASSERT_EQ(JobManager::Get().GetJob(kJob).Backups.size(), 12u);

    // Pages of ten, oldest first; NEXT> shows the newest two.
    SelectJob();
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 10; }, 10s));
    EXPECT_EQ(List()->GetTextValue(9, 2), full);
    EXPECT_EQ(List()->GetTextValue(0, 3), "No Notes Saved");
    const BackupListPage& shown = BackupManager::Get().GetShownPage();
    EXPECT_EQ(shown.PageCount, 2);
    wxButton* next = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("NEXT>", frame));
    ASSERT_NE(next, nullptr);
    frame->Raise();
    gui::ClickAt(next, next->GetSize().x / 2, next->GetSize().y / 2);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 2; }, 10s));
    EXPECT_EQ(BackupManager::Get().GetShownPage().Page, 2);
    EXPECT_EQ(List()->GetTextValue(0, 2), differential);
    EXPECT_EQ(List()->GetTextValue(1, 2), incremental);

    // Restore the incremental into a new folder: the newest files, byte for byte.
    SelectPath(incremental);
    const fs::path into = Root() / "restored";
    fs::create_directories(into);
    wxTEST_DIALOG(
        {
            Command(7042);
            gui::PumpUntil([&] { return !FilesNamed(into, "c.txt").empty() && !FindRunningActivity(); }, 120s);
        },
        ChooseFolder(into));
    ASSERT_EQ(FilesNamed(into, "a.txt").size(), 1u);
    EXPECT_EQ(ReadFile(FilesNamed(into, "a.txt").front()), "alpha, edited");
    ASSERT_EQ(FilesNamed(into, "b.txt").size(), 1u);
    EXPECT_EQ(ReadFile(FilesNamed(into, "b.txt").front()), "beta, edited");
    ASSERT_EQ(FilesNamed(into, "c.txt").size(), 1u);
    EXPECT_EQ(ReadFile(FilesNamed(into, "c.txt").front()), "gamma");

    // Test the differential from the page.
    SelectPath(differential);
    Command(7043);
    auto tested = [&] {
        for (const auto& [began, record] : JobManager::Get().GetJob(kJob).BackupTests)
            if (record.BackupFile == differential)
                return !FindRunningActivity();
        return false;
    };
    ASSERT_TRUE(gui::PumpUntil(tested, 120s));
    for (const auto& [began, record] : JobManager::Get().GetJob(kJob).BackupTests) {
        if (record.BackupFile == differential) {
            EXPECT_EQ(record.Status, "Completed Successfully");
        }
    }

    // A note on the incremental: shown at once, kept by path, read back as after a restart.
    SelectPath(incremental);
    wxTEST_DIALOG(Command(7034), WriteNote("before the holidays"));
    EXPECT_EQ(List()->GetTextValue(RowOf(incremental), 3), "before the holidays");
    Job reloaded = JobManager::Get().GetJob(kJob);
    BackupEngine::Get().LoadBackupNotes(reloaded);
    EXPECT_EQ(BackupManager::NoteOf(reloaded, incremental), "before the holidays");
    EXPECT_EQ(BackupManager::NoteOf(reloaded, differential), "");

    // "Today": only the chain made now.
    wxTEST_DIALOG(Command(ID_BACKUPS_DATE_RANGE), ChooseToday());
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 3; }, 10s));
    EXPECT_EQ(List()->GetTextValue(0, 2), full);
    const DateRange today = BackupManager::Get().GetDateRange();
    EXPECT_EQ(today.GetFirstDay(), today.GetLastDay());

    // Deleting the full asks first, naming what builds on it; No keeps everything.
    SelectPath(full);
    wxString question;
    wxTEST_DIALOG(Command(7047), AnswerQuestion(wxID_NO, question));
    EXPECT_NE(question.Find(differential), wxNOT_FOUND) << question;
    EXPECT_NE(question.Find(incremental), wxNOT_FOUND) << question;
    EXPECT_TRUE(fs::exists(ToFsPath(full)));
    EXPECT_EQ(JobManager::Get().GetJob(kJob).Backups.size(), 12u);
    SelectPath(full);
    wxTEST_DIALOG(Command(7047), AnswerQuestion(wxID_YES, question));
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 0; }, 10s));
    for (const wxString& path : {full, differential, incremental})
        EXPECT_FALSE(fs::exists(ToFsPath(path))) << path;
    EXPECT_EQ(JobManager::Get().GetJob(kJob).Backups.size(), 9u);
    Job catalogue = JobManager::Get().GetJob(kJob);
    BackupEngine::Get().LoadBackupInfo(catalogue);
    EXPECT_EQ(catalogue.Backups.size(), 9u) << "the catalogue no longer lists them";

    BackupManager::Get().SetDateRange(JobManager::Get().GetJob(kJob), DateRange());
    ConfigManager::Get().SetSetting(SettingKey::AskBackupRestore, true);
    ConfigManager::Get().SetSetting(SettingKey::AskBackupDelete, true);
    JobManager::Get().DeleteJob(kJob);
    frame->ShowJobManagerPage();
}

}  // namespace
