// A new user's first hour, through the real windows of a program started on an empty home:
// the first start, the wizard, a filter, the scheduled run, a change backup, a restore into
// a new folder, one file's older version, a test, a rename, then quit and a restart.
//
// MainRoadTest (in the usual test program) starts this test program twice more on one fresh
// home: the first runs MainRoadSteps.FirstHour, the second, after it quit, the restart's
// MainRoadSteps.AfterRestart. In the usual program those two are skipped.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/testing.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Constants.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTimer.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/app/RunningActivity.h"
#include "interface/common/ChoosingDialogs.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/editors/AddJobWizardDialog.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/SourcesListControls.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/TestDialog.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/FirstTimeUseDialog.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;
using namespace editor;

namespace {

const wxString kTitle = "My Documents";
const wxString kRenamed = "Family Documents";
// The first version of the file whose older version is restored, and its later one.
const std::string kFirstLetter = "Dear Ann, the first draft.";
const std::string kSecondLetter = "Dear Ann, the second draft, longer than the first.";
const char* kPhase = "HARBELL_MAIN_ROAD_PHASE";

// What the start-up showed, in order: "first-run", "offer", "wizard", or the title of any
// other window; and whether the main window stood when the first-run window came.
struct StartUpSeen {
    std::vector<std::string> Windows;
    bool MainWindowBeforeFirstRun = false;
};
StartUpSeen g_StartUp;

// Answers the start-up's windows as a new user does: the first-run window gone through
// with Next, the wizard offer accepted, the wizard filled with the source and destination
// folders. Windows other than these are recorded and cancelled.
class StartUpUser : public wxModalDialogHook {
public:
    StartUpUser() { Register(); }
    ~StartUpUser() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<FirstTimeUseDialog*>(dialog)) {
            g_StartUp.Windows.push_back("first-run");
            g_StartUp.MainWindowBeforeFirstRun = InterfaceManager::Get().FindMainFrame() != nullptr;
            Drive(dialog, [](wxDialog* window) {
                for (int page = 0; page < 4 && window->IsModal(); ++page)
                    Click(window, "NextButton");
            });
            return wxID_NONE;
        }
        if (auto* message = dynamic_cast<wxMessageDialog*>(dialog);
            message && message->GetTitle() == "Tip: Create Job Wizard") {
            g_StartUp.Windows.push_back("offer");
            return wxID_YES;
        }
        if (dynamic_cast<AddJobWizardDialog*>(dialog)) {
            g_StartUp.Windows.push_back("wizard");
            Drive(dialog, [](wxDialog* wizard) {
                const gui::Fixture& fixture = gui::GetFixture();
                TypeAtEnd(Find<wxWindow>(wizard, "TitleText"), kTitle.utf8_string().c_str());
                Click(wizard, "DocumentsBitmap");
                ClickButton(wizard, wxID_FORWARD);
                wxCommandEvent add(wxEVT_TOOL, SourcesListControls::FolderAdd);
                wizard->ProcessWindowEvent(add);
                auto* picker = Find<wxDirPickerCtrl>(wizard, "BackupFolderPicker");
                for (int click = 0; click < 3 && picker && !picker->IsShownOnScreen(); ++click)
                    ClickButton(wizard, wxID_FORWARD);
                if (!picker || !picker->IsShownOnScreen())
                    return;
                picker->SetPath(FromFsPath(fixture.Destination));
                gui::Settle();
                ClickButton(wizard, wxID_FORWARD);  // Finish
            });
            return wxID_NONE;
        }
        g_StartUp.Windows.push_back(dialog->GetTitle().utf8_string());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    static void ClickButton(wxWindow* dialog, int id)
    {
        wxWindow* button = editor::ButtonFor(dialog, id);
        if (button && button->IsShownOnScreen())
            gui::ClickAt(button, button->GetClientSize().x / 2, button->GetClientSize().y / 2);
    }

    // Runs `steps` once the window is up; closes it should they leave it open.
    static void Drive(wxDialog* dialog, std::function<void(wxDialog*)> steps)
    {
        wxTheApp->CallAfter([dialog, steps] {
            gui::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 10s);
            gui::Settle();
            steps(dialog);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
    }
};

std::unique_ptr<StartUpUser> g_StartUpUser;

// Runs `steps` in the modal window of that class that `open` opens, once it is up (a real
// click lets events through before the window opens); the window seen, null when none.
template <class Dialog>
wxDialog* InModalOnClick(const std::function<void()>& open, std::function<void(wxDialog*)> steps)
{
    class Driver : public wxModalDialogHook {
    public:
        explicit Driver(std::function<void(wxDialog*)> steps) : m_Steps(std::move(steps)) { Register(); }
        ~Driver() override { Unregister(); }
        wxDialog* Seen = nullptr;
        bool Ran = false;

    protected:
        int Enter(wxDialog* dialog) override
        {
            if (Seen || !dynamic_cast<Dialog*>(dialog))
                return wxID_NONE;
            Seen = dialog;
            wxTheApp->CallAfter([this, dialog] {
                gui::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 10s);
                gui::Settle();
                m_Steps(dialog);
                Ran = true;
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}

    private:
        std::function<void(wxDialog*)> m_Steps;
    } driver(std::move(steps));
    open();
    gui::PumpUntil([&] { return driver.Ran; }, 60s);
    EXPECT_TRUE(driver.Ran) << "the window opened and its steps ran";
    return driver.Seen;
}

// Installed by the test program's main before the start-up of a first start.
[[maybe_unused]] const bool g_Registered = [] {
    gui::StartUpSteps() = [] {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);  // what a stopped program printed reaches its starter
        const fs::path source = gui::GetFixture().Source;
        SourcesListControls::SetChooser([source](wxWindow*, bool) { return FromFsPath(source); });
        g_StartUpUser = std::make_unique<StartUpUser>();
    };
    return true;
}();

// Ends what the start-up hook did, once the start-up is over.
void EndStartUp()
{
    g_StartUpUser.reset();
    SourcesListControls::SetChooser(nullptr);
}

std::string Phase()
{
    const char* phase = std::getenv(kPhase);
    return gui::IsFirstStart() && phase ? phase : "";
}

// Answers every question asked while it lives with Yes and keeps its text.
class YesToQuestions : public wxModalDialogHook {
public:
    YesToQuestions() { Register(); }
    ~YesToQuestions() override { Unregister(); }
    std::vector<wxString> Asked;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* question = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!question)
            return wxID_NONE;
        Asked.push_back(question->GetMessage());
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}
};

// Answers the restore's question "Restore selected backup?" with Yes.
class AnswerYes : public wxExpectModalBase<wxRichMessageDialog> {
protected:
    int OnInvoked(wxRichMessageDialog*) const override { return wxID_YES; }
};

wxDataViewListCtrl* BackupList()
{
    return gui::Frame()->GetBackupList();
}

// The Backups page with the job picked in its own job list, its rows delivered.
void ShowBackupsOf(const wxString& title, int rows)
{
    HarbellFrame* frame = gui::Frame();
    frame->ShowBackupManagerPage();
    frame->SelectJobInBackupManagerLeftPane(title);
    wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
    wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
    jobs->ProcessWindowEvent(changed);
    ASSERT_TRUE(gui::PumpUntil([&] { return BackupList()->GetItemCount() == rows; }, 20s))
        << BackupList()->GetItemCount() << " rows";
}

void SelectBackup(const wxString& path)
{
    BackupList()->UnselectAll();
    for (int row = 0; row < BackupList()->GetItemCount(); ++row)
        if (BackupList()->GetTextValue(row, 2) == path)
            BackupList()->SelectRow(row);
    ASSERT_EQ(BackupList()->GetSelectedItemsCount(), 1) << path;
}

std::vector<fs::path> ArchivesIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".zip")
            found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

// The backups of a job, oldest first.
std::vector<wxString> BackupsOf(const wxString& title)
{
    std::vector<wxString> paths;
    for (const auto& [created, entry] : JobManager::Get().GetJob(title).Backups)
        paths.push_back(entry.Path);
    return paths;
}

// What a restore must give back beside the bytes: the modification time (to the second
// an archive keeps) and the permission bits.
struct FileLook {
    long long ModifiedSecond;
    fs::perms Mode;
    bool operator==(const FileLook&) const = default;
};

FileLook LookOf(const fs::path& file)
{
    const auto modified = fs::last_write_time(file).time_since_epoch();
    return {std::chrono::floor<std::chrono::seconds>(modified).count(),
            fs::status(file).permissions() & fs::perms::mask};
}

// The Notify calls the desktop's notification service received.
std::string Notifications()
{
    return RunTool({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                    "/org/freedesktop/Notifications", "--method", "org.freedesktop.DBus.Mock.GetCalls"})
        .output;
}

}  // namespace

// The first program on the fresh home: everything up to the quit.
TEST(MainRoadSteps, FirstHour)
{
    if (Phase() != "first")
        GTEST_SKIP() << "runs in a program that MainRoadTest starts on a fresh home";
    EndStartUp();
    const gui::Fixture& fixture = gui::GetFixture();
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    wxRibbonBar* ribbon = frame->GetRibbonBar();

    // The first start: the first-run window before the main window, then the offer of the
    // wizard, accepted; the wizard made the job with its daily schedule.
    EXPECT_EQ(g_StartUp.Windows, (std::vector<std::string>{"first-run", "offer", "wizard"}));
    EXPECT_FALSE(g_StartUp.MainWindowBeforeFirstRun);
    ASSERT_TRUE(JobManager::Get().HasJob(kTitle));
    {
        const Job job = JobManager::Get().GetJob(kTitle);
        ASSERT_EQ(job.BackupSources.size(), 1u);
        EXPECT_EQ(job.BackupSources[0].Path, WithTrailingSeparator(FromFsPath(fixture.Source)));
        EXPECT_EQ(job.BackupLocation, WithTrailingSeparator(FromFsPath(fixture.Destination)));
        ASSERT_EQ(job.BackupSchedules.size(), 1u);
        EXPECT_TRUE(job.BackupSchedules[0].Enabled);
    }

    // A filter, added in the job editor opened from the ribbon.
    frame->SelectJobInJobManagerList(kTitle);
    wxDialog* editor = InModalOnClick<JobDialog>([&] { gui::ClickRibbonButton(ribbon, 0, ID_RIBBON_EDIT_JOB); },
                                          [](wxDialog* dialog) {
                                              Click(dialog, "buttonBasicsNext");
                                              Click(dialog, "buttonActivitiesNext");
                                              Click(dialog, "buttonActionsNext");
                                              TypeAtEnd(Find<wxWindow>(dialog, "textCtrlExcludedFileFilter"), "*.tmp");
                                              Click(dialog, "buttonFiltersNext");
                                              Click(dialog, "buttonSave");
                                          });
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(JobManager::Get().GetJob(kTitle).ExcludedFileFilter, "*.tmp");

    // The scheduled run, brought forward to now: a full backup without the filtered file.
    const fs::path archives = fixture.Destination / "Harbell" / kTitle.utf8_string();
    ASSERT_TRUE(gui::RunTimerNow(
        kTitle, [&] { return ArchivesIn(archives).size() == 1 && !FindRunningActivity(); }, 150s));
    ASSERT_TRUE(gui::PumpUntil([] { return JobManager::Get().GetJob(kTitle).Backups.size() == 1; }, 30s));
    const TestTree firstTree = [&] {
        TestTree tree = ReadTree(fixture.Source);
        tree.erase("scratch.tmp");
        return tree;
    }();
    {
        const ToolResult listing = RunTool({"unzip", "-l", ArchivesIn(archives)[0].string()});
        EXPECT_NE(listing.output.find("letters/ann.txt"), std::string::npos) << listing.output;
        EXPECT_EQ(listing.output.find("scratch.tmp"), std::string::npos) << listing.output;
    }

    // A change, then a differential backup from the ribbon's Smart Backup.
    WriteFile(fixture.Source / "letters" / "ann.txt", kSecondLetter);
    WriteFile(fixture.Source / "new.txt", "added after the first backup");
    const TestTree secondTree = [&] {
        TestTree tree = ReadTree(fixture.Source);
        tree.erase("scratch.tmp");
        return tree;
    }();
    const FileLook annLook = LookOf(fixture.Source / "letters" / "ann.txt");
    const FileLook keyLook = LookOf(fixture.Source / "private" / "key.bin");
    frame->SelectJobInJobManagerList(kTitle);
    {
        YesToQuestions answers;
        wxDialog* smart = InModalOnClick<CreateSmartBackupDialog>(
            [&] { gui::ClickRibbonButton(ribbon, 1, ID_RIBBON_SMART_BACKUP); },
            [](wxDialog* dialog) {
                wxButton* differential = static_cast<CreateSmartBackupDialog*>(dialog)->GetDifferentialButton();
                gui::ClickAt(differential, differential->GetClientSize().x / 2, differential->GetClientSize().y / 2);
            });
        ASSERT_NE(smart, nullptr);
        EXPECT_EQ(answers.Asked, std::vector<wxString>{"Create differential backup?"});
    }
    ASSERT_TRUE(gui::PumpUntil(
        [] { return JobManager::Get().GetJob(kTitle).Backups.size() == 2 && !FindRunningActivity(); }, 120s));
    const std::vector<wxString> backups = BackupsOf(kTitle);
    ASSERT_EQ(backups.size(), 2u);

    // The differential restored from the Backups page into a new folder: the tree as it
    // was backed up, byte for byte, with its times and modes.
    ShowBackupsOf(kTitle, 2);
    SelectBackup(backups[1]);
    const fs::path into = fixture.Root / "restored";
    fs::create_directories(into);
    {
        wxTestingModalHook hook(__FILE__, __LINE__, "restore");
        AnswerYes yes;
        gui::ChooseFolder folder(into);
        hook.AddExpectation(yes);
        hook.AddExpectation(folder);
        gui::ClickRibbonButton(ribbon, 1, ID_RIBBON_RESTORE_BACKUP);
        const fs::path restored = into / kTitle.utf8_string();
        EXPECT_TRUE(gui::PumpUntil(
            [&] {
                try {
                    return ReadTree(restored) == secondTree && !FindRunningActivity();
                } catch (const std::exception&) {
                    return false;  // not there yet, or being written
                }
            },
            120s));
        hook.CheckUnmetExpectations();
        ExpectTree(restored, secondTree);
        EXPECT_TRUE(LookOf(restored / "letters" / "ann.txt") == annLook) << "time or mode of letters/ann.txt";
        EXPECT_TRUE(LookOf(restored / "private" / "key.bin") == keyLook) << "time or mode of private/key.bin";
        EXPECT_TRUE(fs::is_directory(restored / "empty"));
    }

    // One file's older version: Restore File on the Backups page, the full backup's
    // version chosen and saved where the user says.
    ShowBackupsOf(kTitle, 2);
    const fs::path older = fixture.Root / "ann-first.txt";
    {
        int rows = 0;
        wxString closing;
        wxTEST_DIALOG(
            {
                gui::ClickRibbonButton(ribbon, 1, ID_RIBBON_RESTORE_FILE);
                gui::PumpUntil([&] { return fs::exists(older) && !FindRunningActivity(); }, 120s);
                gui::PumpUntil([&] { return !closing.empty(); }, 30s);
            },
            wxExpectModal<wxFileDialog>(FromFsPath(fixture.Source / "letters" / "ann.txt")),
            gui::ChooseVersion("Full", &rows), wxExpectModal<wxFileDialog>(FromFsPath(older)),
            gui::ExpectMessage(closing));
        EXPECT_EQ(rows, 2);
        ASSERT_TRUE(fs::exists(older));
        EXPECT_EQ(ReadFile(older), kFirstLetter);
    }

    // A test of the full backup from the Backups page.
    ShowBackupsOf(kTitle, 2);
    SelectBackup(backups[0]);
    gui::ClickRibbonButton(ribbon, 1, ID_RIBBON_TEST_BACKUP);
    ASSERT_TRUE(gui::PumpUntil(
        [] { return JobManager::Get().GetJob(kTitle).BackupTests.size() == 1 && !FindRunningActivity(); }, 120s));
    EXPECT_EQ(JobManager::Get().GetJob(kTitle).BackupTests.begin()->second.Status, "Completed Successfully");
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<TestDialog*>(window))
            dialog->Hide();

    // Each run left its log: the two backups, the restore and the test, each a document
    // naming the job, listed with its outcome.
    {
        const auto backupLogs = RecentLogs::Load(RecentLogs::GetBackupsFilePath(kTitle));
        const auto testLogs = RecentLogs::Load(RecentLogs::GetTestsFilePath(kTitle));
        ASSERT_TRUE(backupLogs && testLogs);
        ASSERT_EQ(backupLogs->size(), 3u);
        ASSERT_EQ(testLogs->size(), 1u);
        const struct {
            const RecentLogEntry& entry;
            const char* execution;
        } kLogs[] = {{(*backupLogs)[0], "Full Backup Creation"},
                     {(*backupLogs)[1], "Differential Backup Creation"},
                     {(*backupLogs)[2], "Differential Backup Restore"},
                     {(*testLogs)[0], "Test"}};
        for (const auto& log : kLogs) {
            SCOPED_TRACE(log.execution);
            EXPECT_NE(log.entry.Execution.Find(log.execution), wxNOT_FOUND) << log.entry.Execution;
            EXPECT_EQ(log.entry.Status, "Completed Successfully");
            const std::string text = RunTool({"pdftotext", "-enc", "UTF-8", ToFsPath(log.entry.File).string(), "-"}).output;
            EXPECT_NE(text.find(kTitle.utf8_string()), std::string::npos) << text;
        }
    }

    // The job renamed from the ribbon with real typing: its backups and test go with it.
    frame->ShowJobManagerPage();
    frame->SelectJobInJobManagerList(kTitle);
    wxDialog* rename = InModalOnClick<HarbTextEntryDialog>(
        [&] { gui::ClickRibbonButton(ribbon, 0, ID_RIBBON_RENAME_JOB); },
        [](wxDialog* dialog) {
            TypeOver(static_cast<HarbTextEntryDialog*>(dialog)->GetTextCtrl(), kRenamed.utf8_string().c_str());
            wxWindow* ok = wxWindow::FindWindowById(wxID_OK, dialog);
            ASSERT_NE(ok, nullptr);
            gui::ClickAt(ok, ok->GetClientSize().x / 2, ok->GetClientSize().y / 2);
        });
    ASSERT_NE(rename, nullptr);
    ASSERT_TRUE(JobManager::Get().HasJob(kRenamed));
    EXPECT_FALSE(JobManager::Get().HasJob(kTitle));
    EXPECT_EQ(JobManager::Get().GetJob(kRenamed).Backups.size(), 2u);
    EXPECT_EQ(JobManager::Get().GetJob(kRenamed).BackupTests.size(), 1u);
    for (const wxString& path : BackupsOf(kRenamed))
        EXPECT_TRUE(fs::exists(ToFsPath(path))) << path;
    ShowBackupsOf(kRenamed, 2);

    // The desktop was told of each backup and the test, and the log names them.
    if (fixture.NotificationMockRunning) {
        std::string calls;
        EXPECT_TRUE(gui::PumpUntil(
            [&] {
                calls = Notifications();
                return calls.find("Differential") != std::string::npos;
            },
            30s))
            << calls.substr(0, 3000);
        for (const char* part : {"\"My Documents\" Full Backup", "\"My Documents\" Differential Backup"})
            EXPECT_NE(calls.find(part), std::string::npos) << part << "\n" << calls.substr(0, 3000);
    }

    // Quit from the ribbon: the main window closes for good.
    frame->ShowJobManagerPage();
    gui::ClickRibbonButton(ribbon, 2, ID_RIBBON_QUIT);
    EXPECT_TRUE(gui::PumpUntil([] { return InterfaceManager::Get().FindMainFrame() == nullptr; }, 30s));
}

// The second program on the same home: a restart after the quit.
TEST(MainRoadSteps, AfterRestart)
{
    if (Phase() != "restart")
        GTEST_SKIP() << "runs in a program that MainRoadTest starts on a fresh home";
    EndStartUp();
    EXPECT_TRUE(g_StartUp.Windows.empty()) << "no first-run window and no wizard offer: " << g_StartUp.Windows.size()
                                           << " windows, the first " << g_StartUp.Windows.front();
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(JobManager::Get().HasJob(kRenamed));
    EXPECT_FALSE(JobManager::Get().HasJob(kTitle));
    const Job job = JobManager::Get().GetJob(kRenamed);
    EXPECT_EQ(job.ExcludedFileFilter, "*.tmp");
    // The test records are read in the background after the start.
    EXPECT_TRUE(gui::PumpUntil([] { return JobManager::Get().GetJob(kRenamed).BackupTests.size() == 1; }, 30s));
    // The backup catalogue is read when first needed.
    Job catalogue = job;
    BackupEngine::Get().LoadBackupInfo(catalogue);
    EXPECT_EQ(catalogue.Backups.size(), 2u);
    for (const auto& [created, entry] : catalogue.Backups)
        EXPECT_TRUE(fs::exists(ToFsPath(entry.Path))) << entry.Path;
    frame->SelectJobInJobManagerList(kRenamed);
    EXPECT_EQ(frame->GetSelectedJob().Title, kRenamed) << "listed under its new title";
    // Its schedule still runs it.
    EXPECT_TRUE(gui::PumpUntil(
        [] {
            const Job listed = JobManager::Get().GetJob(kRenamed);
            return listed.Timer && listed.Timer->IsRunning();
        },
        30s));
    ShowBackupsOf(kRenamed, 2);
}

namespace {

class MainRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Dir = std::make_unique<TempDir>();
        const fs::path root = s_Dir->Path();
        // The program folder as installed, with the first-launch marker the build leaves.
        const fs::path program = root / "program";
        fs::create_directories(program);
        for (const auto& entry : fs::directory_iterator(ProjectBinaryDir()))
            if (entry.path().filename() != "launch.hbl")
                fs::create_symlink(entry.path(), program / entry.path().filename());
        WriteFile(program / "launch.hbl", "");
        // The user's files: a letter with a set time, a private file, a scratch file the
        // filter leaves out and an empty folder.
        const fs::path source = root / "source";
        WriteTree(source, {{"letters/ann.txt", kFirstLetter},
                           {"letters/photo.jpg", RandomBytes(300000, 11)},
                           {"private/key.bin", RandomBytes(4000, 12)},
                           {"scratch.tmp", "left out"},
                           {"empty/", ""}});
        fs::last_write_time(source / "letters" / "ann.txt",
                            fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
        fs::permissions(source / "private" / "key.bin", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_directories(root / "destination");
    }
    static void TearDownTestSuite() { s_Dir.reset(); }

    // Runs one of the steps in a program of its own on the fresh home; its output on failure.
    static void RunPhase(const char* phase, const char* test)
    {
        const fs::path root = s_Dir->Path();
        const fs::path output = root / (std::string(phase) + ".txt");
        gui::ChildProcess program({fs::read_symlink("/proc/self/exe").string(),
                                   std::string("--gtest_filter=MainRoadSteps.") + test},
                                  {{"HARBELL_GUI_TEST_FIRST_START", root.string()},
                                   {kPhase, phase},
                                   {"HARBELL_PROGRAM_DIR", (root / "program").string() + "/"},
                                   {"HARBELL_NAUTILUS_EXTENSION_DIR", (root / "extensions").string()}},
                                  output);
        int code = -1;
        gui::PumpUntil([&] { return (code = program.Wait(0ms)) != -1; }, 220s);
        EXPECT_EQ(code, 0) << ReadFile(output);
        EXPECT_NE(ReadFile(output).find("[  PASSED  ] 1 test"), std::string::npos) << ReadFile(output);
    }

    static std::unique_ptr<TempDir> s_Dir;
};

std::unique_ptr<TempDir> MainRoadTest::s_Dir;

}  // namespace

TEST_F(MainRoadTest, TheFirstHourOnAFreshHome)
{
    if (gui::IsFirstStart())
        GTEST_SKIP() << "the steps' own program";
    RunPhase("first", "FirstHour");
    EXPECT_FALSE(fs::exists(s_Dir->Path() / "program" / "launch.hbl")) << "the marker is used once";
}

TEST_F(MainRoadTest, AfterTheQuitARestartFindsEverything)
{
    if (gui::IsFirstStart())
        GTEST_SKIP() << "the steps' own program";
    ASSERT_TRUE(fs::exists(s_Dir->Path() / "home")) << "the first hour ran";
    RunPhase("restart", "AfterRestart");
}
