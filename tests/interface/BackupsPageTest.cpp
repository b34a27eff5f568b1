// The Backups page of the real program on a job with a real full, differential and
// incremental chain (and older catalogue entries, so the list has two pages): paging,
// restore into a new folder, a backup test, notes across a reload, a one-day range, and
// deleting a full backup that others build on. Chains plain and encrypted restored link by
// link into new folders and over an earlier restore; several rows picked with Ctrl and
// their menu; the columns of the page's lists.

#include <gtest/gtest.h>

#include <regex>

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/dataview.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/generic/calctrlg.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "core/app/BackupManager.h"
#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobManager.h"
#include "core/remote/ServicesManager.h"
#include "core/restore/SnapshotEngine.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/app/RunningActivity.h"
#include "interface/common/ChoosingDialogs.h"
#include "interface/common/ListParts.h"
#include "interface/common/PathRenderer.h"
#include "interface/editors/DateRangeSelectorDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/BackupChoosers.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/TipChecks.h"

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
    AnswerQuestion(int answer, wxString& seen, wxString* caption = nullptr, long* style = nullptr)
        : m_Answer(answer), m_Seen(seen), m_Caption(caption), m_Style(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_Seen = dialog->GetMessage();
        if (m_Caption)
            *m_Caption = dialog->GetCaption();
        if (m_Style)
            *m_Style = dialog->GetMessageDialogStyle();
        return m_Answer;
    }

private:
    int m_Answer;
    wxString& m_Seen;
    wxString* m_Caption;
    long* m_Style;
};

// The "Confirm Action:" question that can be silenced, answered Yes.
class ConfirmSilenceable : public wxExpectModalBase<wxRichMessageDialog> {
public:
    explicit ConfirmSilenceable(wxString& seen) : m_Seen(seen) {}

protected:
    int OnInvoked(wxRichMessageDialog* dialog) const override
    {
        m_Seen = dialog->GetMessage();
        return wxID_YES;
    }

private:
    wxString& m_Seen;
};

// The file chooser of "Restore File": the folder it opened in, then cancelled.
class SeeFileChooser : public wxExpectModalBase<wxFileDialog> {
public:
    explicit SeeFileChooser(wxString& folder) : m_Folder(folder) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        m_Folder = dialog->GetDirectory();
        return wxID_CANCEL;
    }

private:
    wxString& m_Folder;
};

// A file chooser, cancelled once the folder it opens in and its filter are noted.
class SeeChooserStart : public wxExpectModalBase<wxFileDialog> {
public:
    SeeChooserStart(wxString& folder, wxString& wildcard) : m_Folder(folder), m_Wildcard(wildcard) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        m_Folder = dialog->GetDirectory();
        m_Wildcard = dialog->GetWildcard();
        return wxID_CANCEL;
    }

private:
    wxString& m_Folder;
    wxString& m_Wildcard;
};

class CancelSmartBackup : public wxExpectModalBase<CreateSmartBackupDialog> {
protected:
    int OnInvoked(CreateSmartBackupDialog*) const override { return wxID_CANCEL; }
};

// Where the page hands its uploads over, recorded instead of sent.
class RecordingPageUploads final : public BackupUploads {
public:
    void UploadToFtp(const Job&, const wxString& path) override { Calls.push_back("FTP " + path); }
    void UploadToCloud(const Job&, const wxString& path, StorageService service) override
    {
        Calls.push_back(wxString::Format("cloud %d ", static_cast<int>(service)) + path);
    }
    void UploadToAll(const Job&, const wxString& path) override { Calls.push_back("all " + path); }
    std::vector<wxString> Calls;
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

    // Runs one backup of the job through the program and gives the archive that run made.
    static wxString Backup(std::shared_future<BackupOutcome> (BackupEngine::*start)(Job&), const wxString& title = kJob)
    {
        Job job = JobManager::Get().GetJob(title);
        const std::shared_future<BackupOutcome> result = (BackupEngine::Get().*start)(job);
        EXPECT_TRUE(gui::PumpUntil(
            [&] { return result.wait_for(0s) == std::future_status::ready && !FindRunningActivity(); }, 120s));
        if (result.wait_for(0s) != std::future_status::ready)
            return wxString();
        const BackupOutcome& outcome = result.get();
        EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
        return outcome.archive;
    }

    static void SelectJob(const wxString& title = kJob)
    {
        HarbellFrame* frame = gui::Frame();
        frame->ShowBackupManagerPage();
        frame->SelectJobInBackupManagerLeftPane(title);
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

    // The screen point inside `row` of the backup list.
    static wxPoint RowPoint(int row)
    {
        const wxRect rect = List()->GetItemRect(List()->RowToItem(row), List()->GetColumn(1));
        return List()->GetMainWindow()->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2));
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
    wxButton* previous = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("<PREV", frame));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    // The pager offers only the way that leads somewhere.
    ASSERT_TRUE(gui::PumpUntil([&] { return next->IsEnabled(); }, 10s));
    EXPECT_TRUE(next->IsShown() && previous->IsShown()) << "two pages to go between";
    EXPECT_FALSE(previous->IsEnabled()) << "nothing before the first page";
    // Its page texts stand level with its buttons.
    const wxWindow* slash = wxWindow::FindWindowByLabel("/", next->GetParent());
    ASSERT_NE(slash, nullptr);
    EXPECT_NEAR(slash->GetRect().GetY() + slash->GetSize().y / 2, next->GetRect().GetY() + next->GetSize().y / 2, 1);
    frame->Raise();
    gui::ClickAt(next, next->GetSize().x / 2, next->GetSize().y / 2);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 2; }, 10s));
    EXPECT_EQ(BackupManager::Get().GetShownPage().Page, 2);
    ASSERT_TRUE(gui::PumpUntil([&] { return previous->IsEnabled(); }, 10s));
    EXPECT_FALSE(next->IsEnabled()) << "nothing after the last page";
    EXPECT_EQ(List()->GetTextValue(0, 2), differential);
    EXPECT_EQ(List()->GetTextValue(1, 2), incremental);
    // The page's tools follow the selection, also one the program makes without an event.
    wxAuiToolBar* tools = frame->GetPageToolbars().front();
    List()->UnselectAll();
    gui::Settle();
    EXPECT_FALSE(tools->GetToolEnabled(ID_BACKUPS_TOOL_TEST));
    EXPECT_FALSE(tools->GetToolEnabled(ID_BACKUPS_TOOL_DELETE_ALL)) << "every backup tool waits for one backup picked";
    List()->SelectRow(0);
    gui::Settle();
    EXPECT_TRUE(tools->GetToolEnabled(ID_BACKUPS_TOOL_TEST));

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

// A chain made by the program, plain and encrypted with the saved password: each link
// restored from the page into a new folder gives the tree it saved, byte for byte, and
// tests "Completed Successfully"; a snapshot of a file from each link gives that link's
// version; the newest restored again over the folder of the first restore (answered Yes
// to overwrite) puts back what the user changed there.
class BackupsPageChainTest : public BackupsPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BackupsPageChainTest, EachLinkRestoresIntoANewFolderAndOverTheOldOneAndTests)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    ConfigManager& settings = ConfigManager::Get();
    settings.SetSetting(SettingKey::AskBackupRestore, false);
    const bool encrypted = GetParam();
    if (encrypted)
        settings.SetSetting(SettingKey::EncryptedBackupPassword, wxString::FromUTF8("grüne Wiese 7"));
    const wxString title = encrypted ? "Sealed Chain" : "Open Chain";
    const fs::path root = Root().parent_path() / (encrypted ? "sealed" : "open");
    const fs::path source = root / "source";
    WriteTree(source, {{"a.txt", "alpha"}, {"deep/b.bin", RandomBytes(200000, 3)}, {"empty/", ""}});
    Job made = gui::MakeManualJob(title.utf8_string(), source, root / "dest");
    made.EncryptBackups = encrypted;
    ASSERT_TRUE(JobManager::Get().AddJob(made));

    struct Link {
        wxString path;
        TestTree tree;
    };
    std::vector<Link> chain;
    chain.push_back({Backup(&BackupEngine::CreateFullBackup, title), ReadTree(source)});
    WriteFile(source / "a.txt", "alpha, edited");
    WriteFile(source / "c.txt", RandomBytes(70000, 4));
    chain.push_back({Backup(&BackupEngine::CreateDifferentialBackup, title), ReadTree(source)});
    WriteFile(source / "deep" / "b.bin", RandomBytes(150000, 5));
    fs::remove(source / "c.txt");
    chain.push_back({Backup(&BackupEngine::CreateIncrementalBackup, title), ReadTree(source)});
    ASSERT_EQ(JobManager::Get().GetJob(title).Backups.size(), 3u);
    for (const Link& link : chain)
        EXPECT_EQ(link.path.EndsWith(".aes"), encrypted) << link.path;

    SelectJob(title);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 3; }, 10s));
    // Restores `link` from the page into `chosen`, the dialogs answered by `answers` in turn,
    // and waits until the job's folder there holds the link's tree and the restore has ended.
    auto restore = [&](const Link& link, const fs::path& chosen,
                       std::initializer_list<const wxModalExpectation*> answers) {
        SelectPath(link.path);
        wxTestingModalHook hook(__FILE__, __LINE__, "restore");
        for (const wxModalExpectation* answer : answers)
            hook.AddExpectation(*answer);
        Command(7042);
        const fs::path folder = chosen / title.utf8_string();
        auto restored = [&] {
            try {
                return ReadTree(folder) == link.tree && !FindRunningActivity();
            } catch (const std::exception&) {
                return false;  // not there yet, or being written
            }
        };
        EXPECT_TRUE(gui::PumpUntil(restored, 120s)) << link.path;
        gui::PumpUntil([] { return !FindRunningActivity(); }, 120s);
        hook.CheckUnmetExpectations();
        ExpectTree(folder, link.tree);
    };
    const char* kinds[] = {"full", "differential", "incremental"};
    for (size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE(kinds[i]);
        const fs::path into = root / ("restored-" + std::string(kinds[i]));
        fs::create_directories(into);
        const gui::ChooseFolder folder(into);
        restore(chain[i], into, {&folder});

        SelectPath(chain[i].path);
        Command(7043);
        auto tested = [&] {
            for (const auto& [began, record] : JobManager::Get().GetJob(title).BackupTests)
                if (record.BackupFile == chain[i].path)
                    return !FindRunningActivity();
            return false;
        };
        ASSERT_TRUE(gui::PumpUntil(tested, 120s));
        for (const auto& [began, record] : JobManager::Get().GetJob(title).BackupTests)
            if (record.BackupFile == chain[i].path) {
                EXPECT_EQ(record.Status, "Completed Successfully");
            }
    }

    // A snapshot of a file as each link saved it, kept where the user says.
    const struct {
        const char* type;
        const char* file;
        size_t link;
    } versions[] = {{"Full", "a.txt", 0}, {"Differential", "a.txt", 1}, {"Incremental", "deep/b.bin", 2}};
    for (const auto& version : versions) {
        SCOPED_TRACE(version.type);
        const fs::path saved = root / ("snapshot-" + std::string(version.type));
        int rows = 0;
        wxString closing;  // the message that ends the restore
        wxTEST_DIALOG(
            {
                SnapshotEngine::Get().ViewSnapshots(FromFsPath(source / version.file));
                gui::PumpUntil([&] { return fs::exists(saved) && !FindRunningActivity(); }, 120s);
                gui::PumpUntil([&] { return !closing.empty(); }, 30s);
            },
            gui::ChooseVersion(version.type, &rows), wxExpectModal<wxFileDialog>(FromFsPath(saved)),
            gui::ExpectMessage(closing));
        EXPECT_GE(rows, 2);
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_TRUE(ReadFile(saved) == chain[version.link].tree.at(version.file)) << "not the version saved";
    }

    // Over the folder of the first restore, which the user has changed since.
    const fs::path first = root / "restored-full" / title.utf8_string();
    WriteFile(first / "a.txt", "changed by the user");
    WriteFile(first / "stray.txt", "not from any backup");
    fs::remove(first / "deep" / "b.bin");
    wxString question;
    const gui::ChooseFolder folder(root / "restored-full");
    const AnswerQuestion overwrite(wxID_YES, question);
    restore(chain.back(), root / "restored-full", {&folder, &overwrite});
    EXPECT_EQ(question, "Found similar files:");

    settings.SetSetting(SettingKey::AskBackupRestore, true);
    settings.SetSetting(SettingKey::EncryptedBackupPassword, wxString());
    JobManager::Get().DeleteJob(title);
    frame->ShowJobManagerPage();
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, BackupsPageChainTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Encrypted" : "Plain"; });

// A double click on a backup opens its notes; the note written there shows in its row.
TEST_F(BackupsPageTest, DoubleClickingABackupOpensItsNotes)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const wxString title = "Noted Letters";
    const fs::path root = gui::GetFixture().Root / "noted";
    WriteTree(root / "source", {{"a.txt", "alpha"}});
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), root / "source", root / "dest")));
    Job job = JobManager::Get().GetJob(title);
    const fs::path archive = ToFsPath(job.GetBackupFolder()) / "noted.zip";
    WriteFile(archive, "full");
    const wxDateTime when(4, wxDateTime::Mar, 2021, 9, 0, 0);
    BackupEngine::Get().SaveBackupInfo(job, when, FromFsPath(archive), "Full", 4, "Local", false, false, false, false,
                                       false);
    JobManager::Get().SetBackupEntry(job, when, FromFsPath(archive), "Full", 4, "Local", {});
    frame->GetMainListbook()->SetSelection(2);
    SelectJob(title);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 1; }, 10s));
    ASSERT_EQ(List()->GetTextValue(0, 3), "No Notes Saved");
    // The placeholder is drawn dimmed, a note as the list's other texts.
    const auto dimmed = [] {
        wxDataViewItemAttr attr;
        return List()->GetModel()->GetAttr(List()->RowToItem(0), 3, attr) && attr.HasColour();
    };
    EXPECT_TRUE(dimmed());

    frame->Raise();
    gui::Settle();
    wxTEST_DIALOG(
        {
            wxUIActionSimulator input;
            input.MouseMove(RowPoint(0));
            gui::Settle();
            input.MouseDblClick();
            gui::PumpUntil([] { return List()->GetTextValue(0, 3) == "sent to the archive"; }, 10s);
        },
        WriteNote("sent to the archive"));
    EXPECT_EQ(List()->GetTextValue(0, 3), "sent to the archive");
    EXPECT_FALSE(dimmed());
    Job reloaded = JobManager::Get().GetJob(title);
    BackupEngine::Get().LoadBackupNotes(reloaded);
    EXPECT_EQ(BackupManager::NoteOf(reloaded, FromFsPath(archive)), "sent to the archive");
}

// Two rows picked with a click and a Ctrl+click, then a right click on them: the
// several-backups menu, whose "Delete selected backups" (chosen with the keyboard) asks
// once and deletes both files and their catalogue entries, and nothing else.
TEST_F(BackupsPageTest, SeveralRowsPickedWithCtrlGetTheSeveralBackupsMenuAndItsDeleteTakesBoth)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ConfigManager::Get().SetSetting(SettingKey::AskBackupDelete, true);
    const wxString title = "Picked Letters";
    const fs::path root = gui::GetFixture().Root / "picked";
    WriteTree(root / "source", {{"a.txt", "alpha"}});
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), root / "source", root / "dest")));
    Job job = JobManager::Get().GetJob(title);
    const fs::path folder = ToFsPath(job.GetBackupFolder());
    std::vector<wxString> paths;
    for (int i = 0; i < 4; ++i) {
        const fs::path archive = folder / ("picked" + std::to_string(i) + ".zip");
        WriteFile(archive, "full " + std::to_string(i));
        const wxDateTime when(3, wxDateTime::Feb, 2021, static_cast<wxDateTime::wxDateTime_t>(8 + i), 0, 0);
        BackupEngine::Get().SaveBackupInfo(job, when, FromFsPath(archive), "Full", 6, "Local", false, false, false,
                                           false, false);
        JobManager::Get().SetBackupEntry(job, when, FromFsPath(archive), "Full", 6, "Local", {});
        paths.push_back(FromFsPath(archive));
    }
    frame->GetMainListbook()->SetSelection(2);
    frame->ShowBackupManagerPage();
    frame->SelectJobInBackupManagerLeftPane(title);
    wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
    wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
    jobs->ProcessWindowEvent(changed);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 4; }, 10s));
    ASSERT_EQ(List()->GetTextValue(1, 2), paths[1]);

    // A click on the second row, a Ctrl+click on the third. A window an earlier test left
    // above the frame can take a click: the frame is raised and the clicks given again.
    bool picked = false;
    for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
        List()->UnselectAll();
        frame->Raise();
        gui::Settle();
        wxUIActionSimulator input;
        input.MouseMove(RowPoint(1));
        gui::Settle();
        input.MouseClick();
        gui::Settle();
        input.KeyDown(WXK_CONTROL);
        input.MouseMove(RowPoint(2));
        gui::Settle();
        input.MouseClick();
        gui::Settle();
        input.KeyUp(WXK_CONTROL);
        picked = gui::PumpUntil(
            [] { return List()->GetSelectedItemsCount() == 2 && List()->IsRowSelected(1) && List()->IsRowSelected(2); },
            3s);
    }
    ASSERT_TRUE(picked) << List()->GetSelectedItemsCount() << " rows selected";
    EXPECT_EQ(frame->GetSelectedBackupPath(), "") << "several rows are no single backup";

    // The right click keeps both; once the menu is open: Down twice to its second entry, Enter.
    std::vector<wxString> labels;
    wxTimer walk;
    walk.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        wxUIActionSimulator keys;
        keys.Char(WXK_DOWN);
        keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    });
    auto onOpen = [&](wxMenuEvent& event) {
        event.Skip();
        if (labels.empty() && event.GetMenu() && !event.GetMenu()->GetParent()) {
            for (const wxMenuItem* item : event.GetMenu()->GetMenuItems())
                if (!item->IsSeparator())
                    labels.push_back(item->GetItemLabelText());
            walk.StartOnce(400);
        }
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    wxString question;
    wxTEST_DIALOG(
        {
            wxUIActionSimulator mouse;
            mouse.MouseMove(RowPoint(2));
            gui::Settle();
            mouse.MouseClick(wxMOUSE_BTN_RIGHT);
            gui::PumpUntil([&] { return !fs::exists(ToFsPath(paths[1])) && !fs::exists(ToFsPath(paths[2])); }, 10s);
        },
        ConfirmSilenceable(question));
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);
    EXPECT_EQ(labels, (std::vector<wxString>{"Test selected backups", "Delete selected backups"}));
    EXPECT_EQ(question, "Delete selected backups?");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fs::exists(ToFsPath(paths[i])), i == 0 || i == 3) << paths[i];
    Job catalogue = JobManager::Get().GetJob(title);
    BackupEngine::Get().LoadBackupInfo(catalogue);
    ASSERT_EQ(catalogue.Backups.size(), 2u);
    EXPECT_EQ(catalogue.Backups.begin()->second.Path, paths[0]);
    EXPECT_EQ(catalogue.Backups.rbegin()->second.Path, paths[3]);
    EXPECT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 2; }, 10s));

    JobManager::Get().DeleteJob(title);
    frame->ShowJobManagerPage();
}

// Once a page shows, its list's columns fit in the list, every header whole, with rows or
// without; the Backups list's type column shows its longest type beside the picture. (The
// test list's types of three words end in an ellipsis where the page is too narrow for them.)
TEST_F(BackupsPageTest, ListColumnsFitTheirPagesAndShowTheType)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const struct {
        const char* name;
        int page;
        wxDataViewListCtrl* list;
        wxString longestType;  // shown whole; none to check
    } cases[] = {
        {"backups", 2, frame->GetBackupList(), "   Differential"},
        {"tests", 3, frame->GetTestList(), ""},
    };
    // The window at its first size, the page's job pane at its first width and the stored
    // widths applied afresh, as at a start: earlier tests may have resized the window or
    // moved the sash after the lists were first fitted.
    frame->SetSize(frame->FromDIP(wxSize(1068, 938)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->GetMainListbook()->SetSelection(c.page);
        auto* splitter = dynamic_cast<wxSplitterWindow*>(c.list->GetParent()->GetParent());
        ASSERT_NE(splitter, nullptr);
        if (splitter->IsSplit())
            splitter->SetSashPosition(frame->FromDIP(300));
        frame->ApplyColumnWidths();
        gui::Settle();
        ASSERT_TRUE(c.list->IsShownOnScreen());
        int right = 0;
        wxString widths;
        for (unsigned index = 0; index < c.list->GetColumnCount(); ++index) {
            wxDataViewColumn* column = c.list->GetColumn(index);
            if (column->IsHidden())
                continue;
            EXPECT_GT(column->GetWidth(), c.list->GetTextExtent(column->GetTitle()).x) << column->GetTitle();
            right += column->GetWidth();
            widths << column->GetTitle() << " " << column->GetWidth() << "; ";
        }
        EXPECT_LE(right, c.list->GetClientSize().x) << widths << "frame " << frame->GetSize().x;
        if (!c.longestType.empty()) {
            EXPECT_GE(c.list->GetColumn(0)->GetWidth(), c.list->GetTextExtent(c.longestType).x + 32) << widths;
        }
    }
    frame->GetMainListbook()->SetSelection(1);
    frame->ShowJobManagerPage();
    gui::Settle();  // the job list shows again, fitted where it had not been shown yet
}

// On a laptop's screen the job pane gives the backup list the room its file names need,
// keeping its own titles whole, and the Tests page's pane keeps the same width; the pane
// ends where the list does.
TEST_F(BackupsPageTest, OnALaptopsScreenTheJobPaneGivesTheListItsRoom)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const wxString title = "Laptop Letters";
    const fs::path root = gui::GetFixture().Root / "laptop";
    WriteTree(root / "source", {{"a.txt", "alpha"}});
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), root / "source", root / "dest")));
    Job job = JobManager::Get().GetJob(title);
    const fs::path folder = ToFsPath(job.GetBackupFolder());
    std::vector<wxString> paths;
    for (int i = 0; i < 3; ++i) {
        const auto second = static_cast<wxDateTime::wxDateTime_t>(39 + i);
        const wxDateTime when(26, wxDateTime::Dec, 2026, 3, 50, second);
        const fs::path file = folder / ("_fLaptop Letters_26-12-2026-03-50-" + std::to_string(second) + ".zip");
        WriteFile(file, "zip");
        BackupEngine::Get().SaveBackupInfo(job, when, FromFsPath(file), "Full", 3, "Local", false, false, false, false,
                                           false);
        JobManager::Get().SetBackupEntry(job, when, FromFsPath(file), "Full", 3, "Local", {});
        paths.push_back(FromFsPath(file));
    }
    auto* splitter = dynamic_cast<wxSplitterWindow*>(List()->GetParent()->GetParent());
    auto* tests = dynamic_cast<wxSplitterWindow*>(frame->GetTestList()->GetParent()->GetParent());
    ASSERT_NE(splitter, nullptr);
    ASSERT_NE(tests, nullptr);
    const wxSize size = frame->GetSize();
    const int sash = splitter->GetSashPosition(), testsSash = tests->GetSashPosition();
    // The panes' first width stored, whatever width earlier tests left stored.
    ConfigManager& settings = ConfigManager::Get();
    const long stored[] = {settings.GetLongSetting(SettingKey::BackupsSplitterPos, 306),
                           settings.GetLongSetting(SettingKey::TestsSplitterPos, 306)};
    settings.SetLongSetting(SettingKey::BackupsSplitterPos, 306);
    settings.SetLongSetting(SettingKey::TestsSplitterPos, 306);
    struct Cleanup {
        HarbellFrame* frame;
        wxString title;
        wxSize size;
        wxSplitterWindow* splitters[2];
        int sashes[2];
        long stored[2];
        ~Cleanup()
        {
            ConfigManager::Get().SetLongSetting(SettingKey::BackupsSplitterPos, stored[0]);
            ConfigManager::Get().SetLongSetting(SettingKey::TestsSplitterPos, stored[1]);
            frame->SetSize(size);
            for (int i = 0; i < 2; ++i)
                splitters[i]->SetSashPosition(sashes[i]);
            JobManager::Get().DeleteJob(title);
            frame->ShowJobManagerPage();
            gui::Settle();
        }
    } cleanup{frame, title, size, {splitter, tests}, {sash, testsSash}, {stored[0], stored[1]}};
    splitter->SetSashPosition(frame->FromDIP(306));
    frame->SetSize(frame->FromDIP(wxSize(1334, 700)));
    frame->GetMainListbook()->SetSelection(2);
    gui::Settle();
    SelectJob(title);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 3; }, 10s));
    gui::Settle();

    wxClientDC dc(List()->GetMainWindow());
    dc.SetFont(List()->GetFont());
    wxDataViewColumn* names = List()->GetColumn(2);
    const auto whole = [&] {
        for (const wxString& path : paths)
            if (PathRenderer::ShownName(path, dc, names->GetWidth() - 2 * PathRenderer::kMargin) != ShownListName(path))
                return false;
        return true;
    };
    EXPECT_TRUE(gui::PumpUntil(whole, 3s)) << "name column " << names->GetWidth() << ", sash "
                                           << splitter->GetSashPosition();
    EXPECT_LT(splitter->GetSashPosition(), frame->FromDIP(306)) << "the pane gave no room";
    int right = 0;
    for (unsigned index = 0; index < List()->GetColumnCount(); ++index)
        right += List()->GetColumn(index)->IsHidden() ? 0 : List()->GetColumn(index)->GetWidth();
    EXPECT_LE(right, List()->GetClientSize().x);
    wxDataViewListCtrl* pane = frame->GetBackupsLeftPaneList();
    const auto titlesWhole = [pane] {
        for (int row = 0; row < pane->GetItemCount(); ++row)
            if (pane->GetColumn(0)->GetWidth() < pane->GetTextExtent(CellText(pane, row, 0)).x + 32)
                return false;
        return true;
    };
    EXPECT_TRUE(titlesWhole()) << "pane column " << pane->GetColumn(0)->GetWidth();
    // A job of a longer title, added later, widens the narrowed pane again as far as it needs.
    const wxString longer = "Laptop Letters at Home";
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(longer.utf8_string(), root / "source", root / "dest2")));
    struct Drop {
        wxString title;
        ~Drop() { JobManager::Get().DeleteJob(title); }
    } drop{longer};
    const int narrowed = splitter->GetSashPosition();
    SelectJob(title);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 3; }, 10s));
    gui::Settle();
    EXPECT_TRUE(gui::PumpUntil(titlesWhole, 3s)) << "pane column " << pane->GetColumn(0)->GetWidth();
    EXPECT_GT(splitter->GetSashPosition(), narrowed);
    EXPECT_NEAR(pane->GetScreenRect().GetBottom(), List()->GetScreenRect().GetBottom(), 1);
    const int fitted = splitter->GetSashPosition();
    frame->GetMainListbook()->SetSelection(3);
    gui::Settle();
    EXPECT_EQ(tests->GetSashPosition(), fitted) << "the Tests page's pane";
}

// In a window too narrow for a long job title beside the list's least, the pane's titles end
// in an ellipsis rather than the list scrolling sideways; the splitter's least still holds.
TEST_F(BackupsPageTest, InANarrowWindowThePaneCutsItsTitlesBeforeTheListScrolls)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const wxString title = "Letters, Tax Papers and Receipts of the Whole Family";
    const fs::path root = gui::GetFixture().Root / "narrow";
    WriteTree(root / "source", {{"a.txt", "alpha"}});
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), root / "source", root / "dest")));
    Job job = JobManager::Get().GetJob(title);
    const fs::path folder = ToFsPath(job.GetBackupFolder());
    for (int i = 0; i < 2; ++i) {
        const auto second = static_cast<wxDateTime::wxDateTime_t>(10 + i);
        const wxDateTime when(26, wxDateTime::Dec, 2026, 3, 50, second);
        const fs::path file = folder / ("_fLetters_26-12-2026-03-50-" + std::to_string(second) + ".zip");
        WriteFile(file, "zip");
        BackupEngine::Get().SaveBackupInfo(job, when, FromFsPath(file), "Full", 3, "Local", false, false, false, false,
                                           false);
        JobManager::Get().SetBackupEntry(job, when, FromFsPath(file), "Full", 3, "Local", {});
    }
    auto* splitter = dynamic_cast<wxSplitterWindow*>(List()->GetParent()->GetParent());
    ASSERT_NE(splitter, nullptr);
    const wxSize size = frame->GetSize();
    const int sash = splitter->GetSashPosition();
    ConfigManager& settings = ConfigManager::Get();
    const long stored = settings.GetLongSetting(SettingKey::BackupsSplitterPos, 306);
    // A stored pane wide enough for the title whole.
    settings.SetLongSetting(SettingKey::BackupsSplitterPos, frame->FromDIP(560));
    struct Cleanup {
        HarbellFrame* frame;
        wxString title;
        wxSize size;
        wxSplitterWindow* splitter;
        int sash;
        long stored;
        ~Cleanup()
        {
            ConfigManager::Get().SetLongSetting(SettingKey::BackupsSplitterPos, stored);
            frame->SetSize(size);
            splitter->SetSashPosition(sash);
            JobManager::Get().DeleteJob(title);
            frame->ShowJobManagerPage();
            gui::Settle();
        }
    } cleanup{frame, title, size, splitter, sash, stored};
    splitter->SetSashPosition(frame->FromDIP(560));
    frame->SetSize(frame->FromDIP(wxSize(1100, 700)));
    frame->GetMainListbook()->SetSelection(2);
    gui::Settle();
    SelectJob(title);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 2; }, 10s));
    gui::Settle();

    wxDataViewListCtrl* pane = frame->GetBackupsLeftPaneList();
    const auto columnsWidth = [] {
        int right = 0;
        for (unsigned index = 0; index < List()->GetColumnCount(); ++index)
            right += List()->GetColumn(index)->IsHidden() ? 0 : List()->GetColumn(index)->GetWidth();
        return right;
    };
    EXPECT_TRUE(gui::PumpUntil([&] { return columnsWidth() <= List()->GetClientSize().x; }, 3s))
        << "columns " << columnsWidth() << " in " << List()->GetClientSize().x << ", sash " << splitter->GetSashPosition();
    EXPECT_LT(pane->GetColumn(0)->GetWidth(), pane->GetTextExtent(title).x + 32)
        << "the title is cut: pane column " << pane->GetColumn(0)->GetWidth();
    EXPECT_GE(splitter->GetSashPosition(), splitter->GetMinimumPaneSize());
    EXPECT_NEAR(pane->GetScreenRect().GetBottom(), List()->GetScreenRect().GetBottom(), 1);
}

}  // namespace

// In German, a real backup's row and the summary of the picked row read as German: the kind
// in German, the date with full stops and the 24-hour clock, the size with a decimal comma.
TEST_F(BackupsPageTest, InGermanARowAndItsSummaryShowGermanWordsAndNumbers)
{
    const wxString title = "Deutsche Zahlen";
    const fs::path source = Root() / "german-source";
    std::string text;
    for (int line = 0; text.size() < 40000; ++line)
        text += std::to_string(line * 7919 % 10007) + " " + std::to_string(line * line) + "\n";  // packs to some KB
    WriteFile(source / "zahlen.txt", text);
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, Root() / "german-dest")));
    const wxString archive = Backup(&BackupEngine::CreateFullBackup, title);
    ASSERT_FALSE(archive.empty());
    const std::uintmax_t size = fs::file_size(ToFsPath(archive));
    ASSERT_GE(size, 1024u) << "a size in KB, which has a decimal";

    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    SelectJob(title);
    ASSERT_TRUE(gui::PumpUntil([] { return List()->GetItemCount() == 1; }, 10s));
    wxVariant kindCell;
    List()->GetValue(kindCell, 0, 0);
    wxDataViewIconText kind;
    kind << kindCell;
    EXPECT_EQ(kind.GetText().Strip(wxString::both).utf8_string(), "Voll");
    const std::string date = List()->GetTextValue(0, 1).utf8_string();
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d\.\d\d\.\d{4}, ([01]\d|2[0-3]):[0-5]\d)"))) << date;

    wxUIActionSimulator input;
    gui::Frame()->Raise();
    gui::Settle();
    input.MouseMove(RowPoint(0));
    gui::Settle();
    input.MouseClick();
    gui::Settle();
    wxStaticText* summary = nullptr;
    const wxString label = wxString::FromUTF8("Gr\xC3\xB6\xC3\x9F" "e der Sicherung: ");
    const auto findSummary = [&] {
        for (wxWindow* window = List(); window && !summary; window = window->GetParent())
            for (wxWindow* child : window->GetChildren())
                if (auto* shown = dynamic_cast<wxStaticText*>(child); shown && shown->GetLabel().StartsWith(label))
                    summary = shown;
        return summary != nullptr;
    };
    ASSERT_TRUE(gui::PumpUntil(findSummary, 5s)) << "no summary after the click";
    const std::string shown = summary->GetLabel().utf8_string();
    EXPECT_EQ(shown, (label + ShownSize(static_cast<std::int64_t>(size))).utf8_string());
    EXPECT_TRUE(std::regex_match(shown, std::regex(".*: \\d+,\\d (KB|MB)"))) << shown;
}

// The file choosers of the ribbon open in the home folder, or in the job's own folder, never
// in the program's working folder; Restore File lists every file, names without a dot too.
TEST_F(BackupsPageTest, RibbonFileChoosersOpenInTheUsersFolders)
{
    HarbellFrame* frame = gui::Frame();
    frame->Raise();
    const fs::path source = gui::GetFixture().Root / "two-sources";
    WriteFile(source / "docs" / "README", "read me");
    WriteFile(source / "list.txt", "milk");
    Job job = gui::MakeManualJob("Two Sources", source / "docs", gui::GetFixture().Root / "two-sources-destination");
    job.AddSource(SourceKind::File, FromFsPath(source / "list.txt"));
    ASSERT_FALSE(job.IsSingleFolderJob());
    ASSERT_TRUE(JobManager::Get().AddJob(job));
    SelectJob("Two Sources");
    gui::Settle();
    const wxString home = wxFileName::DirName(wxGetHomeDir()).GetFullPath();
    ASSERT_NE(home, wxFileName::DirName(wxGetCwd()).GetFullPath()) << "the test tells home from the working folder";
    struct Case {
        const char* name;
        int ribbonPage;
        int id;
        const char* pattern;  // the filter's pattern; null: not looked at
    };
    const Case kCases[] = {
        {"Restore File of a job with two sources", 1, ID_RIBBON_RESTORE_FILE, "*"},
        {"Export Settings", 2, ID_RIBBON_EXPORT_SETTINGS, nullptr},
        {"Import Settings", 2, ID_RIBBON_IMPORT_SETTINGS, nullptr},
        {"Import Jobs", 2, ID_RIBBON_IMPORT_JOBS, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        wxString folder, wildcard;
        wxTEST_DIALOG(gui::ClickRibbonButton(frame->GetRibbonBar(), c.ribbonPage, c.id),
                      SeeChooserStart(folder, wildcard));
        EXPECT_EQ(wxFileName::DirName(folder).GetFullPath(), home);
        if (c.pattern) {
            EXPECT_EQ(wildcard.AfterFirst('|'), c.pattern) << wildcard;
        }
    }
    JobManager::Get().DeleteJob("Two Sources");
    gui::Settle();
}

// The Backups ribbon page's job buttons act on the job picked in the Backups page's own job
// list, with no row of the Jobs page selected: no "No Selection" tip, no jump to the Jobs page.
TEST_F(BackupsPageTest, RibbonJobButtonsTakeTheJobPickedOnThePage)
{
    HarbellFrame* frame = gui::Frame();
    frame->Raise();
    const wxString title = wxString::FromUTF8(gui::GetFixture().ManualJob);
    const Job job = JobManager::Get().GetJob(title);
    ASSERT_TRUE(job.IsSingleFolderJob());
    frame->GetJobList()->UnselectAll();
    SelectJob(title);
    gui::Settle();
    wxWindow* backupsPage = frame->GetMainListbook()->GetCurrentPage();
    ASSERT_EQ(frame->GetCommandJob().Title, title);

    wxString folder;
    wxTEST_DIALOG(gui::ClickRibbonButton(frame->GetRibbonBar(), 1, ID_RIBBON_RESTORE_FILE),
                  SeeFileChooser(folder));
    EXPECT_EQ(wxFileName::DirName(folder).GetFullPath(), wxFileName::DirName(job.GetSingleFolderPath()).GetFullPath());
    EXPECT_EQ(frame->GetMainListbook()->GetCurrentPage(), backupsPage);

    wxTEST_DIALOG(gui::ClickRibbonButton(frame->GetRibbonBar(), 1, ID_RIBBON_SMART_BACKUP),
                  CancelSmartBackup());
    EXPECT_EQ(frame->GetMainListbook()->GetCurrentPage(), backupsPage);
    EXPECT_EQ(frame->GetSelectedJobRow(), wxNOT_FOUND) << "the Jobs page's list was left alone";
    gui::SaveScreenArea("backups-page-job-picked", frame->GetScreenRect());
}

// The upload to every service (command 7035), and a cloud upload without a session, which
// asks to sign in first: No leaves it, Yes hands it over.
TEST_F(BackupsPageTest, UploadsToEveryServiceAndOneWithoutASessionAskToSignInFirst)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    const wxString title = "Uploaded Letters";
    const fs::path source = Root() / "upload-source";
    WriteTree(source, {{"a.txt", "alpha"}});
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, Root() / "upload-dest")));
    const wxString archive = Backup(&BackupEngine::CreateFullBackup, title);
    ASSERT_FALSE(archive.empty());
    // The accounts come after the backup, whose own uploads would start sessions.
    Job job = JobManager::Get().GetJob(title);
    job.Dropbox = {true, "Ann", "ann@harbell.example", "token"};
    job.OneDrive.Enabled = true;
    job.OneDrive.DisplayName = "Ann's drive";
    job.OneDrive.Email = "ann@harbell.example";
    job.OneDrive.AccessToken = "token";
    job.OneDrive.RefreshToken = "refresh";
    job.OneDrive.BackupsBaseFolderId = "folder";
    ASSERT_TRUE(JobManager::Get().EraseJob(title));
    ASSERT_TRUE(JobManager::Get().AddJob(job));
    SelectJob(title);
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(archive) != wxNOT_FOUND; }, 10s));
    SelectPath(archive);
    ASSERT_EQ(ServicesManager::Get().FindSession(StorageService::Dropbox, title), nullptr);

    RecordingPageUploads uploads;
    ScopedInstance<BackupUploads> useUploads(uploads);
    Command(7035);
    EXPECT_EQ(uploads.Calls, std::vector<wxString>{"all " + archive});

    struct Case {
        int command;
        int answer;
        const char* account;
        std::vector<wxString> calls;
    };
    const Case cases[] = {
        {7036, wxID_NO, "ann@harbell.example", {}},
        {7036, wxID_YES, "ann@harbell.example", {"cloud 1 " + archive}},
        {7039, wxID_YES, "Ann's drive", {"cloud 4 " + archive}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        uploads.Calls.clear();
        wxString question, caption;
        long style = 0;
        wxTEST_DIALOG(Command(c.command), AnswerQuestion(c.answer, question, &caption, &style));
        EXPECT_EQ(question, wxString::Format("Harbell needs to sign in to this account before you can upload any "
                                             "backups.\n\nAccount:\n\n%s\n\nDo you want to sign in?",
                                             c.account));
        EXPECT_EQ(caption, "Confirm Action:");
        EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK | wxICON_MASK), wxYES_NO | wxICON_INFORMATION);
        EXPECT_TRUE(style & wxCENTRE);
        EXPECT_EQ(uploads.Calls, c.calls);
    }
    ASSERT_TRUE(JobManager::Get().EraseJob(title));
    frame->RemoveJobRow(title);
}
