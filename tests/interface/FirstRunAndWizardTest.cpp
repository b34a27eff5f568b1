#include <gtest/gtest.h>

#include <deque>

#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/listbook.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/DesktopIntegration.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/AddJobWizardDialog.h"
#include "interface/FirstTimeUseDialog.h"
#include "interface/HarbellApp.h"
#include "interface/HarbellFrame.h"
#include "interface/JobDialog.h"
#include "interface/SourcesListControls.h"
#include "platform/Registry.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;
using namespace editor;

namespace {

// Answers the message boxes opened while it lives; every other modal window is shown
// as usual.
class MessageAnswers : public wxModalDialogHook {
public:
    MessageAnswers() { Register(); }
    ~MessageAnswers() override { Unregister(); }

    int MessageAnswer = wxID_YES;
    int MessagesSeen = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            ++MessagesSeen;
            return MessageAnswer;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// The job editor, replaced: records the job it was opened on and cancels.
class RecordingPrompts : public HeadlessJobPrompts {
public:
    bool EditJob(Job& job, EditorStart start) override
    {
        Edited.push_back(job);
        Start = start;
        return false;
    }
    std::vector<Job> Edited;
    EditorStart Start = EditorStart::Stored;
};

void ClickId(wxWindow* dialog, int id)
{
    wxWindow* button = wxWindow::FindWindowById(id, dialog);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsShownOnScreen()) << id;
    gui::ClickAt(button, button->GetClientSize().x / 2, button->GetClientSize().y / 2);
}

void ToolClick(wxWindow* window, int id)
{
    wxCommandEvent click(wxEVT_TOOL, id);
    window->ProcessWindowEvent(click);
}

HarbellApp& App()
{
    return *dynamic_cast<HarbellApp*>(wxTheApp);
}

class FirstRunAndWizardTest : public ::testing::Test {
protected:
    FirstRunAndWizardTest()
    {
        ::setenv("HARBELL_PROGRAM_DIR", HARBELL_BINARY_DIR "/", 1);
        ::setenv("HARBELL_NAUTILUS_EXTENSION_DIR", (m_Dir / "extensions").c_str(), 1);
        const ConfigManager& config = ConfigManager::Get();
        m_Scheme = config.GetLongSetting(SettingKey::ColorScheme, 1);
        m_Accent = config.GetLongSetting(SettingKey::ColorSchemeAccent, 4);
        m_AutoStart = config.GetBoolSetting(SettingKey::AutoStartMinimized, false);
        m_Analytics = config.GetBoolSetting(SettingKey::EnableAnalytics, false);
        m_Language = config.GetLongSetting(SettingKey::UILanguage, 59);
    }
    ~FirstRunAndWizardTest() override
    {
        wxString error;
        FileRegistry registry;
        SetAutostart(false, HARBELL_BINARY_DIR "/", registry, error);
        SetFileManagerIntegration(false, HARBELL_BINARY_DIR "/", error);
        ConfigManager& config = ConfigManager::Get();
        config.SetLongSetting(SettingKey::ColorScheme, m_Scheme);
        config.SetLongSetting(SettingKey::ColorSchemeAccent, m_Accent);
        config.SetSetting(SettingKey::AutoStartMinimized, m_AutoStart);
        config.SetSetting(SettingKey::EnableAnalytics, m_Analytics);
        config.SetLongSetting(SettingKey::UILanguage, m_Language);
        config.SetSetting(SettingKey::IntegrateIntoWindowsExplorer, false);
        for (const char* title : {"First Photos", "Half Job"}) {
            if (JobManager::Get().HasJob(title)) {
                JobManager::Get().DeleteJobFile(JobManager::Get().GetJob(title));
                JobManager::Get().EraseJob(title);
            }
        }
        JobListView::Get().RefreshJobList();
        SourcesListControls::SetChooser(nullptr);
        ::unsetenv("HARBELL_PROGRAM_DIR");
        ::unsetenv("HARBELL_NAUTILUS_EXTENSION_DIR");
    }

    // Basics filled with real input: the title, then the Documents tile.
    static void FillBasics(wxWindow* wizard, const char* title)
    {
        TypeAtEnd(Find<wxWindow>(wizard, "TitleText"), title);
        Click(wizard, "DocumentsBitmap");
        gui::PumpFor(100ms);
        EXPECT_TRUE(Find<wxCheckBox>(wizard, "DocumentsCheck")->GetValue());
    }

    TempDir m_Dir;
    long m_Scheme = 1;
    long m_Accent = 4;
    bool m_AutoStart = false;
    bool m_Analytics = false;
    long m_Language = 59;
};

}  // namespace

// The start-up's first-run dialog, gone through with Next, then the wizard it offers:
// a job with a file and a folder and the daily schedule, then a filter added in the job
// editor. The job file holds all of it.
TEST_F(FirstRunAndWizardTest, FirstRunDialogThenTheWizardMakeAJob)
{
    InModal<FirstTimeUseDialog>([] { App().ShowFirstRunDialog(); }, [](wxDialog* dialog) {
        EXPECT_EQ("Welcome to Harbell", dialog->GetTitle());
        auto* book = Find<wxListbook>(dialog, "MainListBook");
        EXPECT_EQ(0, book->GetSelection());
        EXPECT_FALSE(Find<wxCheckBox>(dialog, "AnalyticsCheck")->GetValue()) << "usage reports are opt-in";
        EXPECT_TRUE(Find<wxCheckBox>(dialog, "AutoStartCheck")->GetValue());
        EXPECT_TRUE(Find<wxCheckBox>(dialog, "IntegrateCheck")->GetValue());
        EXPECT_EQ(1, ConfigManager::Get().GetLongSetting(SettingKey::ColorScheme, -1));
        EXPECT_EQ(0, ConfigManager::Get().GetLongSetting(SettingKey::ColorSchemeAccent, -1));
        EXPECT_FALSE(Find<wxWindow>(dialog, "SignUpButton")->IsEnabled());
        Click(dialog, "BackButton");
        EXPECT_EQ(0, book->GetSelection());
        for (int page = 1; page <= 3; ++page) {
            Click(dialog, "NextButton");
            EXPECT_EQ(page, book->GetSelection());
        }
        EXPECT_EQ("Finish", Find<wxWindow>(dialog, "NextButton")->GetLabel());
        Click(dialog, "BackButton");
        EXPECT_EQ("Next", Find<wxWindow>(dialog, "NextButton")->GetLabel());
        Click(dialog, "NextButton");
        Click(dialog, "NextButton");
        EXPECT_FALSE(dialog->IsModal());
    });
    const ConfigManager& config = ConfigManager::Get();
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::EnableAnalytics, true));
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::AutoStartMinimized, false));
    EXPECT_TRUE(config.GetBoolSetting(SettingKey::IntegrateIntoWindowsExplorer, false));
    EXPECT_EQ(59, config.GetLongSetting(SettingKey::UILanguage, 0));
    // The autostart entry names the forwarder by its absolute path; the module is linked.
    const std::string entry = ReadFile(AutostartEntryPath());
    EXPECT_NE(std::string::npos, entry.find("\"" HARBELL_BINARY_DIR "/hbHelper\" /onboot")) << entry;
    EXPECT_TRUE(fs::exists(m_Dir / "extensions" / "libharbell-shellext.so"));

    const auto& fixture = gui::GetFixture();
    const fs::path folder = fixture.Root / "wizard" / "pictures";
    const fs::path file = fixture.Root / "wizard" / "list.txt";
    const fs::path destination = fixture.Root / "wizard-destination";
    fs::create_directories(folder);
    fs::create_directories(destination);
    WriteFile(file, "milk");
    MessageAnswers answers;
    SourcesListControls::SetChooser(
        [&](wxWindow*, bool folders) { return folders ? FromFsPath(folder) : FromFsPath(file); });
    InModal<AddJobWizardDialog>([] { App().OfferJobWizard(); }, [&](wxDialog* wizard) {
        EXPECT_EQ("Add Job Wizard", wizard->GetTitle());
        FillBasics(wizard, "First Photos");
        ClickId(wizard, wxID_FORWARD);
        auto* files = Find<wxListBox>(wizard, "FilesList");
        ASSERT_TRUE(files->IsShownOnScreen()) << "on the Sources page";
        EXPECT_TRUE(Find<wxWindow>(wizard, "SourcesHeading")->IsShownOnScreen());
        ClickId(wizard, wxID_FORWARD);
        EXPECT_TRUE(files->IsShownOnScreen()) << "no source yet: Next refused";
        gui::PumpFor(200ms);
        ToolClick(wizard, SourcesListControls::FileAdd);
        ToolClick(wizard, SourcesListControls::FolderAdd);
        EXPECT_EQ(1u, files->GetCount());
        EXPECT_EQ(1u, Find<wxListBox>(wizard, "FoldersList")->GetCount());
        // The refusal's tip may take the first click away.
        auto* picker = Find<wxDirPickerCtrl>(wizard, "BackupFolderPicker");
        for (int click = 0; click < 2 && !picker->IsShownOnScreen(); ++click) {
            ClickId(wizard, wxID_FORWARD);
            gui::PumpFor(300ms);
        }
        ASSERT_TRUE(picker->IsShownOnScreen()) << "on the Destinations page";
        picker->SetPath(FromFsPath(destination));
        ClickId(wizard, wxID_FORWARD);  // Finish
        EXPECT_FALSE(wizard->IsModal());
    });
    EXPECT_EQ(answers.MessagesSeen, 1) << "the wizard is offered in a message box";
    ASSERT_TRUE(JobManager::Get().HasJob("First Photos"));
    Job job = JobManager::Get().GetJob("First Photos");
    ASSERT_EQ(job.BackupSources.size(), 2u);
    EXPECT_EQ(job.BackupSources[0].Path, FromFsPath(file));
    EXPECT_EQ(job.BackupSources[1].Path, WithTrailingSeparator(FromFsPath(folder)));
    EXPECT_EQ(job.BackupLocation, WithTrailingSeparator(FromFsPath(destination)));
    EXPECT_EQ(job.JobDataType, 3);
    ASSERT_EQ(job.BackupSchedules.size(), 1u);
    EXPECT_EQ(job.BackupSchedules[0].Title, "Daily Full Backup");
    EXPECT_TRUE(job.BackupSchedules[0].Enabled);

    // A filter added in the job editor.
    HarbellFrame* frame = gui::Frame();
    JobListView::Get().RefreshJobList();
    frame->SelectJobInJobManagerList("First Photos");
    wxDialog* editor = InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); }, [](wxDialog* dialog) {
        Click(dialog, "buttonBasicsNext");
        Click(dialog, "buttonActivitiesNext");
        Click(dialog, "buttonActionsNext");
        TypeAtEnd(Find<wxWindow>(dialog, "textCtrlExcludedFileFilter"), "*.tmp");
        Click(dialog, "buttonFiltersNext");
        Click(dialog, "buttonSave");
    });
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetReturnCode(), wxID_OK);
    const std::string text = ReadFile(ToFsPath(SettingsFileParser::GetJobFilePath("First Photos")));
    for (const std::string& part : {file.string(), folder.string() + "/", std::string("*.tmp"),
                                    std::string("Daily Full Backup")})
        EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
}

// A wizard cancelled after a passing Basics page stores nothing.
TEST_F(FirstRunAndWizardTest, ACancelledWizardStoresNoJob)
{
    HarbellFrame* frame = gui::Frame();
    InModal<AddJobWizardDialog>([frame] { frame->RunCommand(ID_RIBBON_ADD_JOB); }, [](wxDialog* wizard) {
        FillBasics(wizard, "Half Job");
        ClickId(wizard, wxID_FORWARD);
        EXPECT_TRUE(Find<wxWindow>(wizard, "FilesList")->IsShownOnScreen());
        ClickId(wizard, wxID_CANCEL);
        EXPECT_FALSE(wizard->IsModal());
    });
    EXPECT_FALSE(JobManager::Get().HasJob("Half Job"));
    EXPECT_FALSE(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath("Half Job"))));
}

// "Advanced" stores nothing and opens the job editor on what the wizard built.
TEST_F(FirstRunAndWizardTest, AdvancedOpensTheEditorOnThePartialJob)
{
    JobPrompts* program = &JobPrompts::Get();
    RecordingPrompts prompts;
    JobPrompts::Install(&prompts);
    HarbellFrame* frame = gui::Frame();
    InModal<AddJobWizardDialog>([frame] { frame->RunCommand(ID_RIBBON_ADD_JOB); }, [](wxDialog* wizard) {
        FillBasics(wizard, "Half Job");
        ClickId(wizard, wxID_FORWARD);
        Click(wizard, "SourcesAdvancedButton");
        EXPECT_FALSE(wizard->IsModal());
        EXPECT_EQ(wizard->GetReturnCode(), wxID_DEFAULT);
    });
    JobPrompts::Install(program);
    ASSERT_EQ(prompts.Edited.size(), 1u);
    EXPECT_EQ(prompts.Edited[0].Title, "Half Job");
    EXPECT_EQ(prompts.Edited[0].JobDataType, 3);
    EXPECT_EQ(prompts.Start, EditorStart::New);
    EXPECT_FALSE(JobManager::Get().HasJob("Half Job"));
    EXPECT_FALSE(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath("Half Job"))));
}
