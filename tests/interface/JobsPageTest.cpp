#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ctime>

#include <wx/arrstr.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/richmsgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/ListHints.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobCommands.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/Schedule.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/RunningActivity.h"
#include "interface/app/TaskBarIcon.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/common/JobListColumns.h"
#include "interface/editors/JobDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/NotificationsDialog.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

namespace {

const wxString kJob = "Jobs Page Letters";

fs::path Destination()
{
    return gui::GetFixture().Root / "jobs-page-destination";
}

size_t ArchiveCount(const wxString& title)
{
    size_t count = 0;
    std::error_code ec;
    const fs::path folder = Destination() / "Harbell" / title.utf8_string();
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".zip")
            ++count;
    return count;
}

int RowOf(const wxString& title)
{
    wxDataViewListCtrl* list = gui::Frame()->GetJobList();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        wxVariant value;
        list->GetValue(value, row, 0);
        wxDataViewIconText text;
        text << value;
        if (text.GetText() == "   " + title)
            return row;
    }
    return wxNOT_FOUND;
}

// Selects the job's row with a real click on its description cell.
void ClickJobRow(const wxString& title)
{
    wxDataViewListCtrl* list = gui::Frame()->GetJobList();
    list->UnselectAll();
    const int row = RowOf(title);
    ASSERT_NE(row, wxNOT_FOUND) << title;
    list->EnsureVisible(list->RowToItem(row));
    // A window an earlier test left above the frame can take the first click: the frame is
    // raised and the click given again before the test gives up.
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        gui::Frame()->Raise();
        gui::Settle();
        const wxRect rect = list->GetItemRect(list->RowToItem(row), list->GetColumn(1));
        wxWindow* area = list->GetMainWindow();
        gui::ClickAt(area, rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
        selected = gui::PumpUntil([&] { return gui::Frame()->GetSelectedJobRow() == row; }, 5s);
    }
    ASSERT_TRUE(selected) << "the click selected " << title;
}

bool BackupsIdle()
{
    return !BackupEngine::Get().IsOperationRunning(kJob);
}

// Waits until the job has `count` archives and its backup has ended; a later backup in
// the same second would share the archive's name.
void ExpectArchives(size_t count, const char* how)
{
    EXPECT_TRUE(gui::PumpUntil([&] { return ArchiveCount(kJob) >= count && BackupsIdle(); }, 60s))
        << how << ": " << ArchiveCount(kJob) << " archives";
    EXPECT_EQ(ArchiveCount(kJob), count) << how;
    // Archive names count whole seconds: the next backup starts in a later one.
    const std::time_t ended = std::time(nullptr);
    gui::PumpUntil([&] { return std::time(nullptr) > ended; }, 5s);
    // The run's progress window would cover the job list the next step clicks.
    for (wxWindow* window : wxTopLevelWindows)
        if (window != gui::Frame() && window->IsShown())
            window->Hide();
    gui::Frame()->Raise();
    gui::Settle();
}

// Starts the real program a second time, as its own process on this display, on a copy
// of the data folder that holds only the job, made due for a differential backup shortly
// after the start. The differential builds on the job's stored backups when the start
// found them; without them the program would make a full backup instead.
void ExpectBackupsAfterARealRestart(const wxString& title)
{
    // <data home>/<program folder>/Jobs/<title>.harbelljob
    const fs::path jobFile = fs::path(SettingsFileParser::GetJobFilePath(title).utf8_string());
    const fs::path programFolder = jobFile.parent_path().parent_path();
    TempDir second;
    const fs::path copy = second / "home";
    fs::create_directories(copy / "data");
    fs::copy(programFolder, copy / "data" / programFolder.filename(), fs::copy_options::recursive);
    fs::create_directories(copy / "config");
    fs::create_directories(copy / "data" / programFolder.filename() / "Settings");  // not a first run
    fs::create_directories(copy / "tmp");
    const fs::path jobs = copy / "data" / programFolder.filename() / jobFile.parent_path().filename();
    for (const auto& entry : fs::directory_iterator(jobs))
        if (entry.path().filename() != jobFile.filename())
            fs::remove(entry.path());
    Job job = JobManager::Get().GetJob(title);
    BackupSchedule schedule;
    schedule.Title = "Soon";
    schedule.Enabled = true;
    schedule.DailyBackupOption = true;
    schedule.OnceFrequency = true;
    schedule.StartDateTime = wxDateTime::Now() + wxTimeSpan::Seconds(gui::kChildStartMargin.count());
    schedule.ScheduleType = 1;  // differential
    job.AddBackupSchedule(schedule);
    job.Status = job.GetLoadedStatus();
    ASSERT_TRUE(SettingsFileParser::SaveJobToFile(job, wxString::FromUTF8((jobs / jobFile.filename()).string())));

    auto count = [&](const std::string& prefix) {
        size_t found = 0;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(Destination(), ec))
            found += entry.path().extension() == ".zip" && entry.path().filename().string().rfind(prefix, 0) == 0;
        return found;
    };
    const size_t fulls = count("_f");
    const std::map<std::string, std::string> env = gui::HomeEnvironment(copy);
    gui::ChildProcess harbell({ProjectBinaryDir() + "/Harbell"}, env, second / "log.txt");
    // This program's own events keep flowing meanwhile.
    gui::PumpUntil([&] { return count("_d") != 0 || count("_f") != fulls || !harbell.Running(); },
                   gui::kChildStartMargin + 100s);
    EXPECT_TRUE(harbell.Running()) << ReadFile(second / "log.txt");
    EXPECT_EQ(count("_d"), 1u) << "the restarted program found the renamed job's backups";
    EXPECT_EQ(count("_f"), fulls);
    harbell.Stop();
}

std::vector<std::string> MenuLabels(wxMenu* menu)
{
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
    return labels;
}

// The text entry of a rename, answered with a new title.
class EnterTitle : public wxExpectModalBase<HarbTextEntryDialog> {
public:
    explicit EnterTitle(const wxString& title) : m_Title(title) {}

protected:
    int OnInvoked(HarbTextEntryDialog* dialog) const override
    {
        dialog->GetTextCtrl()->SetValue(m_Title);
        return dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    }

private:
    wxString m_Title;
};

// The notifications window: checks its rows, then presses "Export".
class ExportFromNotifications : public wxExpectModalBase<NotificationsDialog> {
public:
    explicit ExportFromNotifications(int* rows) : m_Rows(rows) {}

protected:
    int OnInvoked(NotificationsDialog* dialog) const override
    {
        *m_Rows = dialog->GetList()->GetItemCount();
        wxCommandEvent click(wxEVT_BUTTON, dialog->GetExportButton()->GetId());
        click.SetEventObject(dialog->GetExportButton());
        dialog->GetExportButton()->ProcessWindowEvent(click);
        return wxID_CANCEL;
    }

private:
    int* m_Rows;
};

// The "Confirm Action:" question: records its text, ticks "Don't show this again.".
class AnswerSilenced : public wxExpectModalBase<wxRichMessageDialog> {
public:
    AnswerSilenced(int answer, wxString* question) : m_Answer(answer), m_Question(question) {}

protected:
    int OnInvoked(wxRichMessageDialog* dialog) const override
    {
        *m_Question = dialog->GetMessage();
        dialog->ShowCheckBox(dialog->GetCheckBoxText(), true);
        return m_Answer;
    }

private:
    int m_Answer;
    wxString* m_Question;
};

class JobsPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The questions are answered by their settings: no modal question in these runs.
        ConfigManager::Get().SetSetting(SettingKey::AskBackupCreate, false);
        ConfigManager::Get().SetSetting(SettingKey::AskJobDelete, false);
        const fs::path source = gui::GetFixture().Root / "jobs-page-source";
        WriteFile(source / "letter-1.txt", "Dear reader");
        WriteFile(source / "letter-2.txt", "Yours sincerely");
        Job job = gui::MakeManualJob(kJob.utf8_string(), source, Destination());
        ASSERT_TRUE(JobManager::Get().AddJob(job));
        ASSERT_TRUE(SettingsFileParser::SaveJob(job));
    }
    static void TearDownTestSuite()
    {
        ConfigManager::Get().SetSetting(SettingKey::AskBackupCreate, true);
        ConfigManager::Get().SetSetting(SettingKey::AskJobDelete, true);
    }
};

}  // namespace

// The job list tells a running job from idle ones by a mark on its picture as well as by
// its status text; the unmarked picture comes back when it stops.
TEST_F(JobsPageTest, ARunningJobShowsTheRunningPicture)
{
    HarbellFrame* frame = gui::Frame();
    frame->ShowJobManagerPage();
    JobListView::Get().RefreshJobList();
    ASSERT_TRUE(gui::PumpUntil([] { return RowOf(kJob) != wxNOT_FOUND; }, 10s));
    auto titleImage = [] {
        wxVariant value;
        gui::Frame()->GetJobList()->GetValue(value, RowOf(kJob), 0);
        wxDataViewIconText title;
        title << value;
        return title.GetBitmapBundle().GetBitmap(wxDefaultSize).ConvertToImage();
    };
    auto same = [](const wxImage& a, const wxImage& b) {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    const wxImage idle = titleImage();
    ASSERT_TRUE(idle.IsOk());
    // Running, the row keeps the job's own picture, its lower right corner marked.
    const auto showsRunning = [&](const wxImage& image) {
        if (!image.IsOk() || image.GetSize() != idle.GetSize())
            return false;
        const wxRect top(0, 0, idle.GetWidth(), idle.GetHeight() / 2);
        const wxRect corner(idle.GetWidth() / 2, idle.GetHeight() / 2, idle.GetWidth() / 2, idle.GetHeight() / 2);
        return same(image.GetSubImage(top), idle.GetSubImage(top)) &&
               !same(image.GetSubImage(corner), idle.GetSubImage(corner));
    };

    struct Step {
        JobStatus status;
        bool showsRunning;
    };
    for (const Step& step : {Step{JobStatus::Running, true}, Step{JobStatus::Manual, false}}) {
        SCOPED_TRACE(GetJobStatusText(step.status).utf8_string());
        InterfaceManager::Get().SetJobStatusText(kJob, static_cast<int>(step.status));
        EXPECT_TRUE(gui::PumpUntil(
            [&] { return step.showsRunning ? showsRunning(titleImage()) : same(titleImage(), idle); }, 5s));
        EXPECT_EQ(frame->GetJobList()->GetTextValue(RowOf(kJob), kJobStatusColumn), GetJobStatusText(step.status));
    }
}

// One job, three ways in: the ribbon's Full Backup, the job's context menu
// (Create > Full backup, chosen with the keyboard) and Ctrl+B. Each leaves an archive.
TEST_F(JobsPageTest, BackupsFromRibbonContextMenuAndShortcut)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(kJob) != wxNOT_FOUND; }, 10s));
    ClickJobRow(kJob);

    gui::ClickRibbonButton(frame->GetRibbonBar(), 1, ID_RIBBON_FULL_BACKUP);
    ExpectArchives(1, "ribbon");

    // Right click on the selected row: the one-job menu, walked with the keyboard.
    frame->GetRibbonBar()->SetActivePage(static_cast<size_t>(0));
    ClickJobRow(kJob);
    // Once the menu is open: Down to "Create" (past View backups, tests, reports), Right
    // into its submenu ("Full backup"), Enter.
    wxTimer walk;
    walk.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        wxUIActionSimulator keys;
        for (int i = 0; i < 4; ++i)
            keys.Char(WXK_DOWN);
        keys.Char(WXK_RIGHT);
        keys.Char(WXK_RETURN);
    });
    bool opened = false;
    auto onOpen = [&](wxMenuEvent& event) {
        event.Skip();
        if (!opened && event.GetMenu() && !event.GetMenu()->GetParent()) {
            opened = true;
            walk.StartOnce(400);
        }
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    {
        wxUIActionSimulator mouse;
        wxDataViewListCtrl* list = frame->GetJobList();
        const wxRect rect = list->GetItemRect(list->RowToItem(RowOf(kJob)), list->GetColumn(1));
        mouse.MouseMove(list->GetMainWindow()->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2)));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    }
    EXPECT_TRUE(gui::PumpUntil([&] { return opened; }, 10s)) << "the right click opened a menu";
    ExpectArchives(2, "context menu");
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);

    ClickJobRow(kJob);
    {
        wxUIActionSimulator keys;
        keys.Char('b', wxMOD_CONTROL);
    }
    ExpectArchives(3, "Ctrl+B");
    EXPECT_EQ(JobManager::Get().GetJob(kJob).Backups.size(), 3u);
}

TEST_F(JobsPageTest, TheThreeMenusFollowTheSelection)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->GetJobList()->UnselectAll();
    std::unique_ptr<wxMenu> none(frame->GetJobsPage()->CreateMenu(ChooseJobMenu(0, false)));
    EXPECT_EQ(MenuLabels(none.get()),
              (std::vector<std::string>{"Add job", "Import jobs", "Export jobs", "-", "Refresh", "-", "Delete all jobs"}));
    ClickJobRow(kJob);
    std::unique_ptr<wxMenu> one(frame->GetJobsPage()->CreateMenu(JobMenuKind::Job));
    const std::vector<std::string> labels = MenuLabels(one.get());
    EXPECT_EQ(labels.front(), "View backups");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Schedule"), labels.end()) << "a manual job can be scheduled";
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Make Manual"), labels.end());
    frame->GetJobList()->SelectAll();
    EXPECT_EQ(frame->GetSelectedJobRow(), wxNOT_FOUND) << "several rows are no single selection";
    std::unique_ptr<wxMenu> several(frame->GetJobsPage()->CreateMenu(JobMenuKind::Selection));
    EXPECT_EQ(MenuLabels(several.get()).front(), "Create backups");
    frame->GetJobList()->UnselectAll();
}

// Duplicate (Ctrl+Shift+D), rename (Ctrl+R and the title entry) and delete (Delete key).
// The renamed job keeps its backups when it is loaded again from its file and catalogue.
TEST_F(JobsPageTest, DuplicateRenameAndDelete)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    ASSERT_TRUE(gui::PumpUntil([&] { return BackupsIdle(); }, 60s));
    const size_t backups = JobManager::Get().GetJob(kJob).Backups.size();
    ASSERT_GT(backups, 0u) << "the backups test ran first";

    ClickJobRow(kJob);
    {
        wxUIActionSimulator keys;
        keys.Char('d', wxMOD_CONTROL | wxMOD_SHIFT);
    }
    const wxString duplicate = kJob + " - Duplicate";
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(duplicate) != wxNOT_FOUND; }, 10s));
    EXPECT_TRUE(JobManager::Get().GetJob(duplicate).Backups.empty());
    EXPECT_TRUE(fs::exists(SettingsFileParser::GetJobFilePath(duplicate).utf8_string()));

    const wxString renamed = "Renamed Letters";
    ClickJobRow(kJob);
    wxTEST_DIALOG(
        {
            wxUIActionSimulator keys;
            keys.Char('r', wxMOD_CONTROL);
            gui::PumpUntil([&] { return RowOf(renamed) != wxNOT_FOUND; }, 10s);
        },
        EnterTitle(renamed));
    ASSERT_NE(RowOf(renamed), wxNOT_FOUND);
    EXPECT_EQ(RowOf(kJob), wxNOT_FOUND);
    EXPECT_FALSE(fs::exists(SettingsFileParser::GetJobFilePath(kJob).utf8_string()));
    EXPECT_TRUE(fs::exists(SettingsFileParser::GetJobFilePath(renamed).utf8_string()));

    // What a start does for the job: read it from its file, then its catalogue.
    ASSERT_TRUE(JobManager::Get().EraseJob(renamed));
    frame->RemoveJobRow(renamed);
    TempDir reload;
    fs::copy_file(SettingsFileParser::GetJobFilePath(renamed).utf8_string(), reload.Path() / "job.harbelljob");
    JobManager::Get().LoadJobFiles(wxString::FromUTF8(reload.Path().string()));
    ASSERT_TRUE(JobManager::Get().HasJob(renamed));
    BackupEngine::Get().LoadBackupsThread();
    EXPECT_EQ(JobManager::Get().GetJob(renamed).Backups.size(), backups) << "the renamed job lists its backups";
    ExpectBackupsAfterARealRestart(renamed);
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(renamed) != wxNOT_FOUND; }, 10s));
    ClickJobRow(renamed);
    frame->RunCommand(7011);  // View backups
    EXPECT_EQ(frame->GetBackupList()->GetItemCount(), static_cast<int>(backups));
    const int jobsPage = frame->GetMainListbook()->FindPage(frame->GetPage(1));
    frame->GetMainListbook()->SetSelection(jobsPage);
    frame->ShowJobManagerPage();
    gui::Settle();

    ClickJobRow(duplicate);
    {
        wxUIActionSimulator keys;
        keys.Char(WXK_DELETE);
    }
    EXPECT_TRUE(gui::PumpUntil([&] { return RowOf(duplicate) == wxNOT_FOUND; }, 10s));
    EXPECT_FALSE(JobManager::Get().HasJob(duplicate));
    EXPECT_FALSE(fs::exists(SettingsFileParser::GetJobFilePath(duplicate).utf8_string()));
}

// A job edited and saved stays the selected one, wherever the list puts it, and alone.
TEST_F(JobsPageTest, TheEditedJobStaysSelected)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    const fs::path source = gui::GetFixture().Root / "kept-source";
    WriteFile(source / "note.txt", "keep");
    const std::vector<wxString> titles = {"Kept First", "Kept Second", "Kept Third"};
    for (const wxString& title : titles)
        ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, Destination())));
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(titles.back()) != wxNOT_FOUND; }, 10s));

    for (const wxString& edited : {titles[0], titles[1]}) {
        SCOPED_TRACE(edited.utf8_string());
        ClickJobRow(edited);
        wxDialog* editor = editor::InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); },
                                                      [](wxDialog* dialog) {
            editor::TypeAtEnd(editor::Find<wxWindow>(dialog, "stcDescription"), " edited");
            editor::Click(dialog, "buttonBasicsNext");
            gui::PressNamed(dialog, "buttonActivitiesNext");
            gui::PressNamed(dialog, "buttonActionsNext");
            gui::PressNamed(dialog, "buttonFiltersNext");
            editor::Click(dialog, "buttonSave");
        });
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->GetReturnCode(), wxID_OK);
        gui::Settle();
        EXPECT_TRUE(JobManager::Get().GetJob(edited).Description.EndsWith(" edited"));
        wxDataViewListCtrl* list = frame->GetJobList();
        EXPECT_EQ(list->GetSelectedItemsCount(), 1);
        EXPECT_EQ(frame->GetSelectedJobRow(), RowOf(edited));
        EXPECT_EQ(frame->GetSelectedJob().Title, edited);
    }
    for (const wxString& title : titles)
        JobManager::Get().DeleteJob(title);
}

// The tray menu in its order; "Open Harbell" brings back the window hidden with Ctrl+T.
TEST_F(JobsPageTest, TrayMenuOpensTheHiddenWindow)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    TaskBarIcon* icon = frame->GetTaskBarIcon();
    ASSERT_NE(icon, nullptr);
    std::unique_ptr<wxMenu> menu(icon->BuildMenu());
    EXPECT_EQ(MenuLabels(menu.get()),
              (std::vector<std::string>{"About", "Check for updates", "Settings", "-", "Open Harbell", "Exit"}));
    if (!gui::GetFixture().TrayHostRunning)
        GTEST_SKIP() << "no tray host: the window is iconized, not hidden";

    frame->Raise();
    frame->GetJobList()->SetFocus();  // the key goes to the main window, wherever earlier steps left the focus
    gui::Settle();
    {
        wxUIActionSimulator keys;
        keys.Char('t', wxMOD_CONTROL);
    }
    ASSERT_TRUE(gui::PumpUntil([&] { return !frame->IsShown(); }, 5s)) << "Ctrl+T hides the window to the tray";
    wxCommandEvent open(wxEVT_MENU, TaskBarIcon::ID_OPEN);
    icon->ProcessEvent(open);
    EXPECT_TRUE(gui::PumpUntil([&] { return frame->IsShown(); }, 5s));
}

// Ctrl+L opens the notifications; "Export" appends them to the chosen file, UTF-8, CR LF.
TEST_F(JobsPageTest, NotificationsExportReadsBack)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    Logger::Get().ClearNotifications();
    Logger::Get().AddNotification(NotificationType::Success, "Backup done");
    Logger::Get().AddNotification(NotificationType::Warning, "Upload cancelled");
    Logger::Get().AddNotification(NotificationType::CloudUpload, wxString::FromUTF8("Téléversé: Fotos 写真"));
    TempDir folder;
    const fs::path file = folder.Path() / "notifications.txt";
    WriteFile(file, "");  // the save dialog is answered with an existing file: the export is appended
    int rows = -1;
    wxTEST_DIALOG(
        {
            wxUIActionSimulator keys;
            keys.Char('l', wxMOD_CONTROL);
            gui::PumpUntil([&] { return fs::file_size(file) > 0; }, 10s);
        },
        ExportFromNotifications(&rows), wxExpectModal<wxFileDialog>(wxString::FromUTF8(file.string())),
        wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(rows, 3);
    ASSERT_TRUE(fs::exists(file));
    const std::string rule(69, '-');
    EXPECT_EQ(ReadFile(file), rule + "\r\nBackup done\r\nWarning: Upload cancelled\r\nSuccess: Téléversé: Fotos 写真\r\n" +
                                  rule + "\r\n");
    Logger::Get().ClearNotifications();
}

// The summary under the job list fits the pane, on a second line where one is too short
// (a size is never dropped while two lines hold it), or ends in an ellipsis at a break,
// with the whole summary as its tool tip; it is fitted again as the window narrows and widens.
// The category pane shows every category's name whole, without scrolling sideways, in
// English and in German, whose names are longer.
TEST_F(JobsPageTest, TheCategoryPaneKeepsEveryNameWhole)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    frame->GetMainListbook()->SetSelection(1);
    wxDataViewListCtrl* pane = frame->GetJobsLeftPaneList();
    const auto check = [&] {
        frame->FillJobCategoryPane();
        gui::Settle();
        ASSERT_GT(pane->GetItemCount(), 0u);
        EXPECT_LE(pane->GetColumn(0)->GetWidth(), pane->GetClientSize().x) << "the pane scrolls sideways";
        for (int row = 0; row < static_cast<int>(pane->GetItemCount()); ++row) {
            const wxString name = CellText(pane, static_cast<int>(row), 0);
            SCOPED_TRACE(name.utf8_string());
            const wxRect cell = pane->GetItemRect(pane->RowToItem(static_cast<int>(row)), pane->GetColumn(0));
            EXPECT_LE(pane->GetTextExtent(name).x + pane->FromDIP(24), std::min(cell.width, pane->GetClientSize().x))
                << "cut";
        }
    };
    {
        SCOPED_TRACE("English");
        check();
    }
    {
        SCOPED_TRACE("German");
        gui::ScopedGermanCatalogue german;
        ASSERT_TRUE(german.Loaded());
        check();
    }
    frame->FillJobCategoryPane();
    gui::Settle();
}

TEST_F(JobsPageTest, TheSummaryFitsThePaneOrEndsInAnEllipsisAtABreak)
{
    // A job of its own: the other tests rename and delete theirs.
    const wxString title = "Jobs Page Summary";
    const fs::path source = gui::GetFixture().Root / "jobs-page-summary-source";
    WriteFile(source / "note.txt", "A line of text");
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, Destination())));
    HarbellFrame* frame = gui::Frame();
    frame->Raise();
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(title) != wxNOT_FOUND; }, 10s));
    ClickJobRow(title);
    wxWindow* pane = frame->GetJobList()->GetParent();
    wxStaticText* summary = nullptr;
    for (wxWindow* child : pane->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            summary = text;
    ASSERT_NE(summary, nullptr);
    const wxString ellipsis = wxString::FromUTF8("\u2026");
    const wxSize before = frame->GetSize();
    gui::Settle();
    const int besidePane = before.x - pane->GetClientSize().x;
    // Two thirds of the line: the first two parts and the last one each take less, so two
    // lines hold it all.
    const int twoLines = besidePane + 2 * summary->FromDIP(5) +
                         summary->GetTextExtent(JobSummaryText(JobManager::Get().GetJob(title))).x * 2 / 3;
    const struct {
        int width;
        bool whole;
    } cases[] = {{before.x, true}, {twoLines, true}, {700, false}, {560, false}, {before.x, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        frame->SetSize(c.width, before.y);
        gui::Settle();
        const wxString whole = JobSummaryText(JobManager::Get().GetJob(title));
        const wxString shown = summary->GetLabelText();
        const int room = pane->GetClientSize().x - 2 * summary->FromDIP(5);
        wxArrayString lines = wxSplit(shown, '\n', '\0');
        EXPECT_LE(lines.size(), 2u) << shown;
        for (const wxString& line : lines)
            EXPECT_LE(summary->GetTextExtent(line).x, room) << line;
        // The label is as tall as its lines, nothing of the second one hidden below the pane.
        EXPECT_GE(summary->GetSize().y, summary->GetTextExtent(shown).y) << shown;
        EXPECT_LE(summary->GetRect().GetBottom(), pane->GetClientSize().y) << shown;
        const wxString joined = wxJoin(lines, ' ', '\0');
        if (c.whole || joined == whole) {
            EXPECT_EQ(joined, whole);
            EXPECT_EQ(summary->GetToolTipText(), "");
            continue;
        }
        ASSERT_TRUE(joined.EndsWith(ellipsis)) << shown;
        const wxString start = joined.substr(0, joined.length() - 1);
        ASSERT_TRUE(whole.StartsWith(start)) << shown;
        EXPECT_TRUE(whole[start.length()] == ' ' || whole[start.length()] == ',') << shown << " cuts a word";
        EXPECT_EQ(summary->GetToolTipText(), whole);
    }
    frame->SetSize(before);
    JobManager::Get().DeleteJob(title);
    gui::Settle();
}

// A click on one job and a Ctrl+click on another: the summary is the two jobs' together,
// not the first one's; back to one job, it is that job's own.
TEST_F(JobsPageTest, SeveralSelectedJobsAreSummedUpTogether)
{
    const wxString first = "Jobs Page Selected One";
    const wxString second = "Jobs Page Selected Two";
    for (const wxString& title : {first, second}) {
        const fs::path source = gui::GetFixture().Root / ("jobs-page-" + title.Lower().utf8_string());
        WriteFile(source / "note.txt", "A line of text");
        ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, Destination())));
    }
    HarbellFrame* frame = gui::Frame();
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(first) != wxNOT_FOUND && RowOf(second) != wxNOT_FOUND; }, 10s));
    wxDataViewListCtrl* list = frame->GetJobList();
    wxStaticText* summary = nullptr;
    for (wxWindow* child : list->GetParent()->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            summary = text;
    ASSERT_NE(summary, nullptr);
    const auto rowPoint = [&](const wxString& title) {
        const wxRect rect = list->GetItemRect(list->RowToItem(RowOf(title)), list->GetColumn(1));
        return list->GetMainWindow()->ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    };
    bool picked = false;
    for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
        list->UnselectAll();
        frame->Raise();
        gui::Settle();
        wxUIActionSimulator input;
        input.MouseMove(rowPoint(first));
        gui::Settle();
        input.MouseClick();
        gui::Settle();
        input.KeyDown(WXK_CONTROL);
        input.MouseMove(rowPoint(second));
        gui::Settle();
        input.MouseClick();
        gui::Settle();
        input.KeyUp(WXK_CONTROL);
        picked = gui::PumpUntil([&] { return list->GetSelectedItemsCount() == 2; }, 3s);
    }
    ASSERT_TRUE(picked) << list->GetSelectedItemsCount() << " rows selected";
    // The whole summary: as shown, or as its tool tip where the pane cut it short.
    const auto shown = [&] {
        const wxString tip = summary->GetToolTipText();
        return tip.empty() ? wxJoin(wxSplit(summary->GetLabelText(), '\n', '\0'), ' ', '\0') : tip;
    };
    const std::vector<Job> both = {JobManager::Get().GetJob(first), JobManager::Get().GetJob(second)};
    EXPECT_TRUE(gui::PumpUntil([&] { return shown() == SelectionSummaryText(both); }, 5s)) << shown();
    EXPECT_TRUE(shown().StartsWith("2 jobs selected")) << shown();
    EXPECT_EQ(shown().Find("Summary: "), wxNOT_FOUND) << "no single job's summary";
    // One line at the window's size, also for sums of many digits: four jobs of 100 MB
    // in 1000 files each.
    const int room = list->GetParent()->GetClientSize().x - 2 * summary->FromDIP(5);
    EXPECT_EQ(summary->GetLabelText().Find('\n'), wxNOT_FOUND) << summary->GetLabelText();
    std::vector<Job> large(4, both.front());
    for (Job& job : large) {
        job.SourceSize = 100 * 1024 * 1024;
        job.SourceFileCount = 1000;
    }
    const wxString largeSummary = SelectionSummaryText(large);
    EXPECT_LE(summary->GetTextExtent(largeSummary).x, room) << largeSummary;

    ClickJobRow(second);
    EXPECT_TRUE(gui::PumpUntil([&] { return shown() == JobSummaryText(JobManager::Get().GetJob(second)); }, 5s))
        << shown();
    list->UnselectAll();
    for (const wxString& title : {first, second})
        JobManager::Get().DeleteJob(title);
    gui::Settle();
}

// The summary of the selected job follows its backups: after its first one it gives the
// collection's size, without the job being picked again, and so when it is picked again.
TEST_F(JobsPageTest, TheSummaryCountsTheFirstBackupOfTheSelectedJob)
{
    const wxString title = "Jobs Page First Backup";
    const fs::path source = gui::GetFixture().Root / "jobs-page-first-backup";
    WriteFile(source / "note.txt", "A first line of text for the first backup");
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, Destination())));
    HarbellFrame* frame = gui::Frame();
    frame->ShowJobManagerPage();
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(title) != wxNOT_FOUND; }, 10s));
    wxDataViewListCtrl* list = frame->GetJobList();
    wxStaticText* summary = nullptr;
    for (wxWindow* child : list->GetParent()->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            summary = text;
    ASSERT_NE(summary, nullptr);
    const auto shown = [&] {
        const wxString tip = summary->GetToolTipText();
        return tip.empty() ? wxJoin(wxSplit(summary->GetLabelText(), '\n', '\0'), ' ', '\0') : tip;
    };
    ClickJobRow(title);
    ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(title).SourceSize >= 0; }, 10s));
    EXPECT_TRUE(gui::PumpUntil([&] { return shown().EndsWith(ShownSize(0)); }, 5s)) << shown();

    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().CreateFullBackup(job);
    ASSERT_TRUE(gui::PumpUntil(
        [&] { return !JobManager::Get().GetJob(title).Backups.empty() && !BackupEngine::Get().IsOperationRunning(title); },
        60s));
    for (wxWindow* window : wxTopLevelWindows)
        if (window != frame && window->IsShown())
            window->Hide();
    const Job backedUp = JobManager::Get().GetJob(title);
    ASSERT_GT(backedUp.GetTotalBackupsSize(), 0u);
    const wxString size = ShownSize(static_cast<std::int64_t>(backedUp.GetTotalBackupsSize()));
    const struct {
        const char* how;
        std::function<void()> step;
    } ways[] = {{"still selected", [] {}}, {"picked again", [&] { ClickJobRow(title); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.step();
        EXPECT_TRUE(gui::PumpUntil([&] { return shown().EndsWith(size); }, 5s)) << shown() << " for " << size;
    }
    list->UnselectAll();
    JobManager::Get().DeleteJob(title);
    gui::Settle();
}

// The summary of the selected job follows its sources when they are measured again, as
// after its sources were edited, without the job being picked again.
TEST_F(JobsPageTest, TheSummaryShowsTheSourcesAsLastMeasured)
{
    const wxString title = "Jobs Page Measured Sources";
    const fs::path source = gui::GetFixture().Root / "jobs-page-measured-sources";
    WriteFile(source / "a.txt", "one");
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, Destination())));
    HarbellFrame* frame = gui::Frame();
    frame->ShowJobManagerPage();
    ASSERT_TRUE(gui::PumpUntil([&] { return RowOf(title) != wxNOT_FOUND; }, 10s));
    wxDataViewListCtrl* list = frame->GetJobList();
    wxStaticText* summary = nullptr;
    for (wxWindow* child : list->GetParent()->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            summary = text;
    ASSERT_NE(summary, nullptr);
    const auto shown = [&] {
        const wxString tip = summary->GetToolTipText();
        return tip.empty() ? wxJoin(wxSplit(summary->GetLabelText(), '\n', '\0'), ' ', '\0') : tip;
    };
    JobManager::Get().LoadJobInfo(JobManager::Get().GetJob(title));
    ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(title).SourceFileCount == 1; }, 10s));
    ClickJobRow(title);
    ASSERT_TRUE(gui::PumpUntil([&] { return shown() == JobSummaryText(JobManager::Get().GetJob(title)); }, 5s))
        << shown();

    const struct {
        const char* how;
        std::function<void()> step;
    } ways[] = {
        {"sources edited", [&] { JobManager::Get().LoadJobInfo(JobManager::Get().GetJob(title)); }},
    };
    int files = 1;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ++files;
        WriteFile(source / wxString::Format("file%d.txt", files).utf8_string(), "more text than before");
        way.step();
        ASSERT_TRUE(gui::PumpUntil([&] { return JobManager::Get().GetJob(title).SourceFileCount == files; }, 20s))
            << "the sources are measured again";
        const Job measured = JobManager::Get().GetJob(title);
        EXPECT_TRUE(gui::PumpUntil([&] { return shown() == JobSummaryText(JobManager::Get().GetJob(title)); }, 5s))
            << shown() << " for " << JobSummaryText(measured);
        EXPECT_TRUE(list->IsRowSelected(RowOf(title)));
    }
    list->UnselectAll();
    JobManager::Get().DeleteJob(title);
    gui::Settle();
}

// "Delete all jobs?" is asked under the backup deletion questions' setting: answered No
// with the box ticked, nothing goes and that setting, not the job questions', is off.
TEST_F(JobsPageTest, DeleteAllJobsIsAskedUnderTheBackupDeletionSetting)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    ConfigManager& settings = ConfigManager::Get();
    settings.SetSetting(SettingKey::AskJobDelete, true);
    settings.SetSetting(SettingKey::AskBackupDelete, true);
    const size_t jobs = JobManager::Get().GetJobs().size();
    ASSERT_GT(jobs, 0u);
    wxString question;
    wxTEST_DIALOG(frame->GetJobsPage()->RunCommand(JobCommand::DeleteAllJobs), AnswerSilenced(wxID_NO, &question));
    EXPECT_EQ(question, "Delete all jobs?");
    EXPECT_EQ(JobManager::Get().GetJobs().size(), jobs);
    EXPECT_FALSE(settings.GetBoolSetting(SettingKey::AskBackupDelete, true));
    EXPECT_TRUE(settings.GetBoolSetting(SettingKey::AskJobDelete, false));
    settings.SetSetting(SettingKey::AskBackupDelete, true);
    settings.SetSetting(SettingKey::AskJobDelete, false);
}

// Silenced, "Delete all jobs?" is not asked and every job goes: silenced under the backup
// deletion questions' setting, or under the job questions' setting where earlier versions
// kept it. The jobs are put back afterwards for the tests that follow.
TEST_F(JobsPageTest, DeleteAllJobsSilencedUnderEitherSettingDeletesWithoutAsking)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    // Counts the modal windows that open and ends each with Cancel.
    class CountModals : public wxModalDialogHook {
    public:
        CountModals() { Register(); }
        ~CountModals() override { Unregister(); }
        int m_Count = 0;

    protected:
        int Enter(wxDialog*) override
        {
            ++m_Count;
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
    };
    ConfigManager& settings = ConfigManager::Get();
    struct Case {
        const char* name;
        bool askJobDelete;
        bool askBackupDelete;
    };
    const Case kCases[] = {{"the backup deletion setting", true, false}, {"the job questions' setting", false, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Jobs put back by the case before may have started an activity that is due.
        ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
        settings.SetSetting(SettingKey::AskJobDelete, c.askJobDelete);
        settings.SetSetting(SettingKey::AskBackupDelete, c.askBackupDelete);
        const std::vector<Job> jobs = JobManager::Get().GetJobs();
        ASSERT_FALSE(jobs.empty());
        std::vector<bool> hadFile;
        for (const Job& job : jobs)
            hadFile.push_back(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath(job.Title))));
        int asked = 0;
        {
            CountModals modals;
            frame->GetJobsPage()->RunCommand(JobCommand::DeleteAllJobs);
            asked = modals.m_Count;
        }
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(JobManager::Get().GetJobs().empty());
        EXPECT_EQ(frame->GetJobList()->GetItemCount(), 0);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            ASSERT_TRUE(JobManager::Get().AddJob(jobs[i]));
            if (hadFile[i])
                SettingsFileParser::SaveJob(jobs[i]);
        }
        JobListView::Get().RefreshJobList();
        EXPECT_EQ(settings.GetBoolSetting(SettingKey::AskJobDelete, !c.askJobDelete), c.askJobDelete);
        EXPECT_EQ(settings.GetBoolSetting(SettingKey::AskBackupDelete, !c.askBackupDelete), c.askBackupDelete);
    }
    settings.SetSetting(SettingKey::AskBackupDelete, true);
    settings.SetSetting(SettingKey::AskJobDelete, false);
    gui::Settle();
}
