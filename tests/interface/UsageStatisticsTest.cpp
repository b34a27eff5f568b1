// What the program's commands, engines and windows report to the usage-statistics library:
// the stand-in library records every call, and each row below brings its reports about
// through the program's own path (a ribbon click, a backup, a window opened or saved).
// Nothing reaches the library while the user has statistics switched off.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/textctrl.h>
#include <wx/dynlib.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/popupwin.h>
#include <wx/listbook.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/wizard.h>

#include "core/app/AnalyticsManager.h"
#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/HarbellApp.h"
#include "interface/app/RunningActivity.h"
#include "interface/editors/AddJobWizardDialog.h"
#include "interface/editors/BackupActionDialog.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/JobDialogBase.h"
#include "interface/editors/SchedulesDialog.h"
#include "interface/editors/SourcesListControls.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/ImportBackupsDialog.h"
#include "platform/NetworkStatus.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace std::chrono_literals;

// A named namespace: the window tests are compiled together, and their helpers' names meet.
namespace usage_statistics {

const char kJob[] = "Usage Counted";

// The stand-in library's own hooks, reached through a second handle on the loaded file.
class FakeStats {
public:
    FakeStats() : m_Library(FakeStatsLibrary(), wxDL_NOW)
    {
        m_Log = reinterpret_cast<const char* (*)()>(m_Library.GetSymbol("fakeStatsLog"));
        m_Reset = reinterpret_cast<void (*)(bool)>(m_Library.GetSymbol("fakeStatsReset"));
    }
    bool Loaded() const { return m_Log && m_Reset; }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(m_Log());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    void Reset() { m_Reset(true); }

private:
    wxDynamicLibrary m_Library;
    const char* (*m_Log)() = nullptr;
    void (*m_Reset)(bool) = nullptr;
};

// Ends every modal window at once with Cancel (a message box with No), as a user who
// closes whatever a command opens.
class CancelEveryModal : public wxModalDialogHook {
public:
    CancelEveryModal() { Register(); }
    ~CancelEveryModal() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override { return dynamic_cast<wxMessageDialog*>(dialog) ? wxID_NO : wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};

// Answers the message boxes only; other modal windows run.
class AnswerMessages : public wxModalDialogHook {
public:
    explicit AnswerMessages(int answer) : m_Answer(answer) { Register(); }
    ~AnswerMessages() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override { return dynamic_cast<wxMessageDialog*>(dialog) ? m_Answer : wxID_NONE; }
    void Exit(wxDialog*) override {}

private:
    int m_Answer;
};

void CollectTips(wxWindow* window, std::vector<wxPopupTransientWindow*>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* popup = dynamic_cast<wxPopupTransientWindow*>(child); popup && popup->IsShown())
            found.push_back(popup);
        CollectTips(child, found);
    }
}

std::vector<wxPopupTransientWindow*> ShownTips()
{
    std::vector<wxPopupTransientWindow*> found;
    for (wxWindow* window : wxTopLevelWindows)
        CollectTips(window, found);
    return found;
}

// The button's own click event, handled at once.
void PressRibbon(int pageIndex, int id)
{
    wxRibbonButtonBar* bar = gui::ShowRibbonButton(gui::Frame()->GetRibbonBar(), pageIndex, id);
    ASSERT_NE(bar, nullptr) << id;
    wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, id, bar);
    click.SetEventObject(bar);
    bar->ProcessWindowEvent(click);
    gui::Settle();
}

void ClickId(wxWindow* dialog, int id)
{
    wxWindow* button = editor::ButtonFor(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsShownOnScreen()) << id;
    gui::ClickAt(button, button->GetClientSize().x / 2, button->GetClientSize().y / 2);
}

// Next until the page holding `control` is left; a refusal's tip may take a click away.
void NextUntilGone(wxWindow* wizard, const char* control)
{
    gui::Settle();
    for (int click = 0; click < 3 && editor::Find<wxWindow>(wizard, control)->IsShownOnScreen(); ++click)
        ClickId(wizard, wxID_FORWARD);
    EXPECT_FALSE(editor::Find<wxWindow>(wizard, control)->IsShownOnScreen()) << control;
}

HarbellApp& App()
{
    return *dynamic_cast<HarbellApp*>(wxTheApp);
}

void Unselect()
{
    HarbellFrame* frame = gui::Frame();
    frame->GetJobList()->UnselectAll();
    frame->GetBackupsLeftPaneList()->UnselectAll();
    frame->GetBackupList()->UnselectAll();
}

std::string Event(const wxString& action, const char* category = "Usage")
{
    return "event " + action.utf8_string() + "|" + category + "|1";
}

// Whether `expected` appear in `lines` in this order, other lines between them allowed.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    std::size_t next = 0;
    for (const std::string& line : lines)
        if (next < expected.size() && line == expected[next])
            ++next;
    return next == expected.size();
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class UsageStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Fake.Loaded()) << FakeStatsLibrary();
        m_Analytics = ConfigManager::Get().GetBoolSetting(SettingKey::EnableAnalytics, true);
        ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, true);
        ASSERT_TRUE(m_Manager.Start());
        const fs::path source = gui::GetFixture().Root / "usage-source";
        WriteFile(source / "counted.txt", "one two three");
        if (!JobManager::Get().HasJob(kJob)) {
            Job job = gui::MakeManualJob(kJob, source, gui::GetFixture().Root / "usage-destination");
            job.Description = "Counted";
            job.ArchiveCompressionLevel = 7;
            job.RunOnPowerResumed = true;
            ASSERT_TRUE(JobManager::Get().AddJob(job));
            ASSERT_TRUE(SettingsFileParser::SaveJob(job));
            JobListView::Get().RefreshJobList();
        }
        ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    }
    void TearDown() override
    {
        ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, m_Analytics);
        m_Manager.Stop();
        // The later tests find the window as it opens: no tip left over, the job list shown.
        for (wxPopupTransientWindow* tip : ShownTips())
            tip->Dismiss();
        HarbellFrame* frame = gui::Frame();
        frame->ShowJobManagerPage();
        frame->GetMainListbook()->SetSelection(frame->GetMainListbook()->FindPage(frame->GetPage(1)));
        frame->Raise();
        gui::Settle();
    }
    static void TearDownTestSuite()
    {
        if (JobManager::Get().HasJob(kJob)) {
            JobManager::Get().DeleteJobFile(JobManager::Get().GetJob(kJob));
            JobManager::Get().EraseJob(kJob);
        }
        JobListView::Get().RefreshJobList();
    }

    static AnalyticsOptions Options()
    {
        AnalyticsOptions options;
        options.libraryPath = FakeStatsLibrary();
        options.clientId = "0123456789abcdef0123456789abcdef";
        return options;
    }

    FakeStats m_Fake;
    FakeNetworkStatus m_Online{true};
    ScopedInstance<NetworkStatus> m_UseOnline{m_Online};
    AnalyticsManager m_Manager{Options()};
    ScopedInstance<AnalyticsManager> m_UseManager{m_Manager};
    bool m_Analytics = true;
};

struct Row {
    const char* name;
    std::function<void()> trigger;
    std::function<std::vector<std::string>()> expected;  // read after the trigger ran
};

std::vector<std::string> Fixed(std::initializer_list<std::string> lines)
{
    return lines;
}

std::vector<Row> Rows()
{
    const auto ribbon = [](int page, int id) {
        return [page, id] {
            Unselect();
            CancelEveryModal cancel;
            PressRibbon(page, id);
        };
    };
    const auto backup = [](char kind) {
        return [kind] {
            Job job = JobManager::Get().GetJob(kJob);
            BackupEngine& engine = BackupEngine::Get();
            switch (kind) {
            case 'M': engine.CreateMirrorBackup(job); break;
            case 'D': engine.CreateDifferentialBackup(job); break;
            case 'I': engine.CreateIncrementalBackup(job); break;
            default: engine.CreateFullBackup(job); break;
            }
            EXPECT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
        };
    };
    const auto backupUsage = [](const char* format) {
        return [format] {
            const Job job = JobManager::Get().GetJob(kJob);
            return std::vector<std::string>{
                Event(wxString::Format(format, FormatSize(job.SourceSize), job.GetJobDataTypeText()))};
        };
    };
    return {
        {"Backups page ribbon", [ribbon] {
             for (int id : {ID_RIBBON_EDIT_BACKUP_NOTES, ID_RIBBON_REFRESH_BACKUPS, ID_RIBBON_LOCATE_BACKUP,
                            ID_RIBBON_DELETE_BACKUP, ID_RIBBON_DELETE_ALL_BACKUPS, ID_RIBBON_RESTORE_BACKUP,
                            ID_RIBBON_TEST_BACKUP})
                 ribbon(1, id)();
         },
         [] {
             return Fixed({Event("Ribbon Edit Backup Notes"), Event("Ribbon Refresh Backups"),
                           Event("Ribbon Locate Backup"), Event("Ribbon Delete Backup"),
                           Event("Ribbon Delete All Backups"), Event("Ribbon Restore Backup"),
                           Event("Ribbon Test Backup")});
         }},
        {"Ribbon Import Backups", ribbon(2, ID_RIBBON_IMPORT_BACKUPS),
         [] { return Fixed({Event("Ribbon Import Backups")}); }},
        {"Ribbon accounts", ribbon(2, ID_RIBBON_CLOUD_ACCOUNTS),
         [] { return Fixed({Event("Ribbon Manage Cloud Storage Accounts")}); }},
        {"full backup", backup('F'), backupUsage("Creating Full Backup of Size: %s. Job Type: %s")},
        {"mirror backup", backup('M'), backupUsage("Creating Mirror Backup of Size: %s. JobType: %s")},
        // After the full backup above: neither falls back to a full backup.
        {"differential backup", backup('D'), backupUsage("Creating Differential Backup of Size: %s. Job Type: %s")},
        {"incremental backup", backup('I'), backupUsage("Creating Incremental Backup of Size: %s. Job Type: %s")},
        {"job editor saved",
         [] {
             HarbellFrame* frame = gui::Frame();
             frame->SelectJobInJobManagerList(kJob);
             wxDialog* editor = editor::InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); },
                                                   [](wxDialog* dialog) {
                                                       editor::Click(dialog, "buttonBasicsNext");
                                                       editor::Click(dialog, "buttonActivitiesNext");
                                                       editor::Click(dialog, "buttonActionsNext");
                                                       editor::Click(dialog, "buttonFiltersNext");
                                                       editor::Click(dialog, "buttonSave");
                                                   });
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(editor->GetReturnCode(), wxID_OK);
         },
         [] {
             return Fixed({Event("Ribbon Edit Job"), "screenview JobDialog\\",
                           Event("New Job Title Length: 13"), Event("New Job Description Length: 7"),
                           Event("New Job Number of backup schedules: 0"),
                           Event("New Job Number of test schedules: 0"), Event("New Job Run on System Startup: No"),
                           Event("New Job Run on Power Resumed: Yes"),
                           Event("New Job Run on Storage Device Connected: No"),
                           Event("New Job Number of files as source: 0"),
                           Event("New Job Number of folders as source: 1"), Event("New Job Encrypting Backups: No"),
                           Event("New Job Compression Level: 7")});
         }},
        {"schedule and action editors",
         [] {
             HarbellFrame* frame = gui::Frame();
             frame->SelectJobInJobManagerList(kJob);
             editor::InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); }, [](wxDialog* dialog) {
                 editor::Click(dialog, "buttonBasicsNext");
                 editor::InModal<SchedulesDialog>(
                     [dialog] {
                         wxCommandEvent add(wxEVT_MENU, JobDialogBase::ID_ADD_SCHEDULE);
                         dialog->ProcessWindowEvent(add);
                     },
                     [](wxDialog*) {});
                 editor::Click(dialog, "buttonActivitiesNext");
                 editor::InModal<BackupActionDialog>([dialog] { gui::PressNamed(dialog, "buttonAddPreAction"); },
                                             [](wxDialog*) {});
             });
         },
         [] { return Fixed({"screenview SchedulesDialog\\", "screenview BackupActionDialog\\"}); }},
        {"wizard pages",
         [] {
             const fs::path file = gui::GetFixture().Root / "usage-source" / "counted.txt";
             SourcesListControls::SetChooser([file](wxWindow*, bool) { return FromFsPath(file); });
             editor::InModal<AddJobWizardDialog>([] { gui::Frame()->RunCommand(ID_RIBBON_ADD_JOB); },
                                                 [](wxDialog* wizard) {
                                                     ClickId(wizard, wxID_FORWARD);  // no title: refused, counted
                                                     editor::Find<wxTextCtrl>(wizard, "TitleText")
                                                         ->SetValue("Wizard Counted");
                                                     editor::Find<wxCheckBox>(wizard, "DocumentsCheck")->SetValue(true);
                                                     NextUntilGone(wizard, "TitleText");
                                                     wxCommandEvent add(wxEVT_TOOL, SourcesListControls::FileAdd);
                                                     wizard->ProcessWindowEvent(add);
                                                     NextUntilGone(wizard, "SourcesAdvancedButton");
                                                     ClickId(wizard, wxID_BACKWARD);
                                                 });
             SourcesListControls::SetChooser(nullptr);
         },
         [] {
             return Fixed({Event("Ribbon Add Job"), "screenview AddJobWizardDialog\\",
                           Event("Add Job Wizard - Page 1", "On Basics Page"),
                           Event("Add Job Wizard - Page 1", "On Basics Page"),
                           Event("Add Job Wizard - Page 2", "On Sources Page"),
                           Event("Add Job Wizard - Page 3", "On Destinations Page")});
         }},
        {"first-run wizard offer declined",
         [] {
             AnswerMessages no(wxID_NO);
             App().OfferJobWizard();
         },
         [] { return Fixed({Event("First Time Use Wizard: No")}); }},
        {"first-run wizard offer taken",
         [] {
             AnswerMessages yes(wxID_YES);
             editor::InModal<AddJobWizardDialog>([] { App().OfferJobWizard(); }, [](wxDialog*) {});
         },
         [] { return Fixed({Event("First Time Use Wizard: Yes"), "screenview AddJobWizardDialog\\"}); }},
        {"first-run wizard left for the job editor",
         [] {
             AnswerMessages yes(wxID_YES);
             JobPrompts& program = JobPrompts::Get();
             HeadlessJobPrompts noEditor;  // the editor it opens is not this row's
             JobPrompts::Install(&noEditor);
             editor::InModal<AddJobWizardDialog>([] { App().OfferJobWizard(); }, [](wxDialog* wizard) {
                 editor::Find<wxTextCtrl>(wizard, "TitleText")->SetValue("Wizard Advanced");
                 editor::Find<wxCheckBox>(wizard, "DocumentsCheck")->SetValue(true);
                 NextUntilGone(wizard, "TitleText");
                 editor::Click(wizard, "SourcesAdvancedButton");
             });
             JobPrompts::Install(&program);
         },
         [] {
             return Fixed({Event("First Time Use Wizard: Yes"), "screenview AddJobWizardDialog\\",
                           Event("First Time Use Advanced Wizard: Yes")});
         }},
        {"smart backup, notes and import windows",
         [] {
             Job job = JobManager::Get().GetJob(kJob);
             delete new CreateSmartBackupDialog(job);
             delete new BackupNotesDialog(job.Title, BackupNote{});
             delete new ImportBackupsDialog(gui::Frame(), {}, job.GetBackupFolder(), job);
             gui::Settle();
         },
         [] {
             return Fixed({"screenview CreateSmartBackupDialog\\", "screenview EditBackupNotesDialog\\",
                           "screenview ImportBackupsDialog\\"});
         }},
        {"import window for backups picked in the chooser",
         [] {
             // What the ribbon's import does once the toolkit's own file chooser has answered:
             // a copy of the job's first backup is imported.
             Job job = JobManager::Get().GetJob(kJob);
             BackupEngine::Get().LoadBackupInfo(job);
             ASSERT_FALSE(job.Backups.empty());
             const fs::path picked = gui::GetFixture().Root / "usage-import" / "picked_f.zip";
             fs::create_directories(picked.parent_path());
             fs::copy_file(ToFsPath(job.Backups.begin()->second.Path), picked, fs::copy_options::overwrite_existing);
             editor::InModal<ImportBackupsDialog>(
                 [job, picked] { ImportChosenBackups(gui::Frame(), job, {FromFsPath(picked)}); },
                 [](wxDialog* dialog) {
                     auto* import = dynamic_cast<ImportBackupsDialog*>(dialog);
                     ASSERT_NE(import, nullptr);
                     EXPECT_TRUE(gui::PumpUntil([import] { return import->IsFinished(); }, 60s));
                     EXPECT_EQ(import->GetImportedCount(), 1u);
                 });
         },
         [] { return Fixed({"screenview ImportBackupsDialog\\"}); }},
        {"smart backup and notes windows opened from the ribbon",
         [] {
             HarbellFrame* frame = gui::Frame();
             CancelEveryModal cancel;
             Unselect();
             frame->ShowJobManagerPage();
             frame->SelectJobInJobManagerList(kJob);
             PressRibbon(1, ID_RIBBON_SMART_BACKUP);
             // The notes of the job's first backup, made by the rows above.
             frame->ShowBackupManagerPage();
             frame->SelectJobInBackupManagerLeftPane(kJob);
             wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
             wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
             jobs->ProcessWindowEvent(changed);
             ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetBackupList()->GetItemCount() > 0; }, 20s));
             frame->GetBackupList()->SelectRow(0);
             PressRibbon(1, ID_RIBBON_EDIT_BACKUP_NOTES);
             Unselect();
             frame->ShowJobManagerPage();
         },
         [] {
             return Fixed({Event("Ribbon Create Smart Backup"), "screenview CreateSmartBackupDialog\\",
                           Event("Ribbon Edit Backup Notes"), "screenview EditBackupNotesDialog\\"});
         }},
    };
}

}  // namespace usage_statistics

using usage_statistics::UsageStatisticsTest;

TEST_F(UsageStatisticsTest, EveryEventAndScreenViewReachesTheLibraryThroughItsOwnPath)
{
    for (const usage_statistics::Row& row : usage_statistics::Rows()) {
        SCOPED_TRACE(row.name);
        m_Fake.Reset();
        row.trigger();
        const std::vector<std::string> lines = m_Fake.Lines();
        const std::vector<std::string> expected = row.expected();
        EXPECT_TRUE(usage_statistics::InOrder(lines, expected)) << "expected in this order:\n"
                                              << usage_statistics::Joined(expected) << "received:\n"
                                              << usage_statistics::Joined(lines);
    }
}

TEST_F(UsageStatisticsTest, NothingIsSentWhileStatisticsAreSwitchedOff)
{
    ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, false);
    for (const usage_statistics::Row& row : usage_statistics::Rows()) {
        if (std::string(row.name) == "job editor saved" || std::string(row.name) == "wizard pages")
            continue;  // the same windows as their neighbours
        SCOPED_TRACE(row.name);
        m_Fake.Reset();
        row.trigger();
        EXPECT_TRUE(m_Fake.Lines().empty()) << usage_statistics::Joined(m_Fake.Lines());
    }
}

// Closing the main window of a running program sends its uptime on the way out.
TEST_F(UsageStatisticsTest, ClosingTheProgramSendsItsUptime)
{
    if (!HaveTool("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    if (!Service<NetworkStatus>::Default().IsConnected())
        GTEST_SKIP() << "offline, the program holds its reports back";
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / "tmp");
    // Not a first run: the settings, with statistics allowed, are there already.
    const fs::path settings = home / "data/Harbell3/Settings";
    fs::create_directories(settings);
    ASSERT_TRUE(ConfigManager::Get().GetBoolSetting(SettingKey::EnableAnalytics, false));
    ASSERT_TRUE(SettingsFileParser::SaveSettings(FromFsPath(settings / "Settings.cfg")));
    const fs::path stats = dir / "stats.log";
    std::map<std::string, std::string> env = gui::HomeEnvironment(home);
    env.insert({{"HARBELL_STATS_LIBRARY", FakeStatsLibrary()},
                {"FAKE_STATS_LOG_FILE", stats.string()},
                {"HARBELL_NAUTILUS_EXTENSION_DIR", (dir / "extensions").string()}});
    // Quit for real: in a sanitized build the toolkit's libraries leave allocations at exit.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(sanitizer ? sanitizer : "") + (sanitizer ? ":" : "") + "detect_leaks=0";
    gui::ChildProcess harbell({ProjectBinaryDir() + "/Harbell"}, env, dir / "log.txt");

    std::string window;
    gui::PumpUntil(
        [&] {
            std::istringstream ids(RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                            std::to_string(harbell.Pid()), "--name", "^Harbell$"})
                                       .output);
            for (std::string id; ids >> id;) {
                // Wider than the tray icon, which has the program's title too.
                const std::string geometry = RunTool({"xdotool", "getwindowgeometry", id}).output;
                int width = 0, height = 0;
                if (const size_t at = geometry.find("Geometry: "); at != std::string::npos)
                    std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
                if (width > 60)
                    window = id;
            }
            return !window.empty() || !harbell.Running();
        },
        60s);
    ASSERT_FALSE(window.empty()) << "no main window\n" << ReadFile(dir / "log.txt");
    gui::AskToClose(std::stoul(window));
    int code = -1;
    gui::PumpUntil([&] { return (code = harbell.Wait(0ms)) != -1; }, 60s);
    EXPECT_EQ(code, 0) << ReadFile(dir / "log.txt");
    const std::string sent = fs::exists(stats) ? ReadFile(stats) : std::string();
    const std::regex uptime("(^|\n)event Harbell Uptime: [0-9]{2,}:[0-5][0-9]:[0-5][0-9]\\|Usage\\|1\n");
    EXPECT_TRUE(std::regex_search(sent, uptime)) << sent;
}
