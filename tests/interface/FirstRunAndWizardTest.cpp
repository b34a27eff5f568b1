#include <gtest/gtest.h>

#include <dlfcn.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/wizard.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/jobs/JobTimer.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/DesktopIntegration.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/HarbellApp.h"
#include "interface/common/DialogParts.h"
#include "interface/editors/AddJobWizardDialog.h"
#include "interface/editors/BackupActionDialog.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/SchedulesDialog.h"
#include "interface/editors/SourcesListControls.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/FirstTimeUseDialog.h"
#include "platform/DesktopFiles.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/TipChecks.h"
#include "tests/support/TestPaths.h"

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

// Runs `steps` in the first modal window of that class shown while it lives, once it is on
// screen (Cancel when the steps leave it open); every window is shown as usual.
template <class Dialog>
class StepsInModal : public wxModalDialogHook {
public:
    explicit StepsInModal(std::function<void(wxDialog*)> steps) : m_Steps(std::move(steps)) { Register(); }
    ~StepsInModal() override { Unregister(); }
    bool Ran = false;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_Seen || !dynamic_cast<Dialog*>(dialog))
            return wxID_NONE;
        m_Seen = true;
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
    bool m_Seen = false;
};

void ClickId(wxWindow* dialog, int id)
{
    wxWindow* button = editor::ButtonFor(dialog, id);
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
        ::setenv("HARBELL_PROGRAM_DIR", (ProjectBinaryDir() + "/").c_str(), 1);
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
        SetAutostart(false, ProjectBinaryDir() + "/", error);
        SetFileManagerIntegration(false, ProjectBinaryDir() + "/", error);
        ConfigManager& config = ConfigManager::Get();
        config.SetLongSetting(SettingKey::ColorScheme, m_Scheme);
        config.SetLongSetting(SettingKey::ColorSchemeAccent, m_Accent);
        config.SetSetting(SettingKey::AutoStartMinimized, m_AutoStart);
        config.SetSetting(SettingKey::EnableAnalytics, m_Analytics);
        config.SetLongSetting(SettingKey::UILanguage, m_Language);
        config.SetSetting(SettingKey::IntegrateIntoWindowsExplorer, false);
        for (const char* title : {"First Photos", "Half Job", "Wizard Run", "New Place", "Carried Over"}) {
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

    // The wizard as the first run offers it (with its daily schedule), on a job with a file
    // and a folder of `source`.
    void RunWizard(const char* title, const fs::path& source, const fs::path& destination)
    {
        SourcesListControls::SetChooser([&](wxWindow*, bool folders) {
            return folders ? FromFsPath(source / "pictures") : FromFsPath(source / "list.txt");
        });
        MessageAnswers answers;
        InModal<AddJobWizardDialog>([] { App().OfferJobWizard(); }, [&](wxDialog* wizard) {
            FillBasics(wizard, title);
            ClickId(wizard, wxID_FORWARD);
            ToolClick(wizard, SourcesListControls::FileAdd);
            ToolClick(wizard, SourcesListControls::FolderAdd);
            FinishOnDestinations(wizard, destination);
        });
        SourcesListControls::SetChooser(nullptr);
    }

    // From the Sources page on to the Destinations page, the destination chosen there, Finish.
    static void FinishOnDestinations(wxDialog* wizard, const fs::path& destination)
    {
        // The refusal's tip may take the first click away.
        auto* picker = Find<wxDirPickerCtrl>(wizard, "BackupFolderPicker");
        for (int click = 0; click < 2 && !picker->IsShownOnScreen(); ++click) {
            ClickId(wizard, wxID_FORWARD);
            gui::Settle();
        }
        ASSERT_TRUE(picker->IsShownOnScreen()) << "on the Destinations page";
        picker->SetPath(FromFsPath(destination));
        gui::Settle();
        ClickId(wizard, wxID_FORWARD);  // Finish
        EXPECT_FALSE(wizard->IsModal());
    }

    // The folder the destination's chooser opens in when its button is clicked; empty when
    // it opens on no folder (GTK then shows its recent files, where a folder cannot be opened).
    static std::string ChooserFolder(wxDirPickerCtrl* picker)
    {
        // Looked up in the toolkit the program already runs on; the tests build without GTK's headers.
        using CurrentFolder = char* (*)(void* chooser);
        using Free = void (*)(void* memory);
        const auto currentFolder =
            reinterpret_cast<CurrentFolder>(::dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder"));
        const auto free = reinterpret_cast<Free>(::dlsym(RTLD_DEFAULT, "g_free"));
        if (!currentFolder || !free) {
            ADD_FAILURE() << "GTK's file chooser functions are not loaded";
            return std::string();
        }
        // Reads the folder the chooser shows as it opens, and cancels it.
        class ChooserSpy : public wxModalDialogHook {
        public:
            ChooserSpy(CurrentFolder currentFolder, Free free) : m_currentFolder(currentFolder), m_free(free)
            {
                Register();
            }
            ~ChooserSpy() override { Unregister(); }
            bool opened = false;
            std::string folder;

        protected:
            int Enter(wxDialog* dialog) override
            {
                if (!dynamic_cast<wxDirDialog*>(dialog))
                    return wxID_NONE;
                opened = true;
                // GTK settles the folder it shows once the dialog runs and has read it.
                wxTheApp->CallAfter([this, dialog] {
                    char* shown = nullptr;
                    gui::PumpUntil([&] { return (shown = m_currentFolder(dialog->GetHandle())) != nullptr; }, 5s);
                    folder = shown ? shown : "";
                    m_free(shown);
                    dialog->EndModal(wxID_CANCEL);
                });
                return wxID_NONE;
            }
            void Exit(wxDialog*) override {}

        private:
            CurrentFolder m_currentFolder;
            Free m_free;
        } spy(currentFolder, free);
        wxWindow* button = picker->GetPickerCtrl();
        if (!button->IsShown())  // the flat button beside the picker stands for it
            button = wxWindow::FindWindowByName("BrowseButton", picker->GetParent());
        if (!button) {
            ADD_FAILURE() << "no browse button";
            return std::string();
        }
        gui::ClickAt(button, button->GetClientSize().x / 2, button->GetClientSize().y / 2);
        EXPECT_TRUE(spy.opened) << "the chooser opens on a click";
        return spy.folder;
    }

    // Basics filled with real input: the title, then the Documents tile.
    static void FillBasics(wxWindow* wizard, const char* title)
    {
        TypeAtEnd(Find<wxWindow>(wizard, "TitleText"), title);
        Click(wizard, "DocumentsBitmap");
        gui::Settle();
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
    // The language a first run's reset stores; the dialog offers the stored one.
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, 59);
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
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(Find<wxWindow>(dialog, "BackButton")->IsEnabled()) << "nothing before the first page";
        // The last page reached through the page list finishes as well.
        book->SetSelection(3);
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ("Finish", Find<wxWindow>(dialog, "NextButton")->GetLabel());
        EXPECT_TRUE(Find<wxWindow>(dialog, "BackButton")->IsEnabled());
        book->SetSelection(0);
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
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
    EXPECT_NE(std::string::npos, entry.find("\"" + ProjectBinaryDir() + "/hbHelper\" /onboot")) << entry;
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
        gui::Settle();
        ToolClick(wizard, SourcesListControls::FileAdd);
        ToolClick(wizard, SourcesListControls::FolderAdd);
        EXPECT_EQ(1u, files->GetCount());
        EXPECT_EQ(1u, Find<wxListBox>(wizard, "FoldersList")->GetCount());
        FinishOnDestinations(wizard, destination);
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

// On the Sources page both toolbars show their three tools whole, with a list empty or not.
TEST_F(FirstRunAndWizardTest, TheSourcesToolbarsShowEveryTool)
{
    SourcesListControls::SetChooser([](wxWindow*, bool) { return FromFsPath(gui::GetFixture().Source); });
    InModal<AddJobWizardDialog>([] { gui::Frame()->RunCommand(ID_RIBBON_ADD_JOB); }, [](wxDialog* wizard) {
        FillBasics(wizard, "Half Job");
        ClickId(wizard, wxID_FORWARD);
        ToolClick(wizard, SourcesListControls::FolderAdd);
        gui::Settle();
        for (const char* name : {"FilesToolbar", "FoldersToolbar"}) {
            auto* tools = Find<wxToolBar>(wizard, name);
            ASSERT_TRUE(tools->IsShownOnScreen()) << name;
            EXPECT_EQ(tools->GetToolsCount(), 3u) << name;
            // Given less than its height the toolbar hides its last tool, "Delete all".
            EXPECT_GE(tools->GetSize().y, tools->GetBestSize().y) << name;
        }
        ClickId(wizard, wxID_CANCEL);
    });
    SourcesListControls::SetChooser(nullptr);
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

// The wizard is as large as its largest page, which fits a 1366x768 screen with room for
// the window's title bar.
TEST_F(FirstRunAndWizardTest, TheWizardFitsASmallScreen)
{
    HarbellFrame* frame = gui::Frame();
    InModal<AddJobWizardDialog>([frame] { frame->RunCommand(ID_RIBBON_ADD_JOB); }, [](wxDialog* wizard) {
        gui::Settle();
        std::string pages;
        for (wxWindow* child : wizard->GetChildren())
            if (auto* page = dynamic_cast<wxWizardPage*>(child))
                pages += " " + std::to_string(page->GetBestSize().x) + "x" + std::to_string(page->GetBestSize().y);
        const wxSize size = wizard->GetSize();
        EXPECT_LE(size.x, 1366);
        EXPECT_LE(size.y, 768 - 48) << "pages:" << pages;
        ClickId(wizard, wxID_CANCEL);
    });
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

// Everything typed in the wizard goes with "Advanced" into the job editor: the title,
// description and type of the first page, the sources and the destination typed on the
// last page. The filter added there and the carried fields are in the saved job.
TEST_F(FirstRunAndWizardTest, AdvancedCarriesEveryPageIntoTheEditor)
{
    const fs::path root = gui::GetFixture().Root / "carried";
    const fs::path destination = root / "destination";
    WriteFile(root / "source" / "list.txt", "milk");
    fs::create_directories(destination);
    SourcesListControls::SetChooser([&](wxWindow*, bool) { return FromFsPath(root / "source" / "list.txt"); });
    std::string shownTitle, shownDescription, shownFolder;
    bool documentsTicked = false;
    StepsInModal<JobDialog> editor([&](wxDialog* dialog) {
        shownTitle = Find<wxTextCtrl>(dialog, "textCtrlTitle")->GetValue().utf8_string();
        shownDescription = Find<wxStyledTextCtrl>(dialog, "stcDescription")->GetText().utf8_string();
        documentsTicked = Find<wxCheckBox>(dialog, "checkBoxDocuments")->GetValue();
        shownFolder = Find<wxDirPickerCtrl>(dialog, "dirPickerLocalFolder")->GetPath().utf8_string();
        Click(dialog, "buttonBasicsNext");
        gui::PressNamed(dialog, "buttonActivitiesNext");
        gui::PressNamed(dialog, "buttonActionsNext");
        TypeAtEnd(Find<wxWindow>(dialog, "textCtrlExcludedFileFilter"), "*.tmp");
        gui::PressNamed(dialog, "buttonFiltersNext");
        Click(dialog, "buttonSave");
        EXPECT_FALSE(dialog->IsModal()) << "saved";
    });
    InModal<AddJobWizardDialog>([] { gui::Frame()->RunCommand(ID_RIBBON_ADD_JOB); }, [&](wxDialog* wizard) {
        FillBasics(wizard, "Carried Over");
        TypeAtEnd(Find<wxStyledTextCtrl>(wizard, "DescriptionText"), "Shopping lists");
        ClickId(wizard, wxID_FORWARD);
        ToolClick(wizard, SourcesListControls::FileAdd);
        auto* picker = Find<wxDirPickerCtrl>(wizard, "BackupFolderPicker");
        for (int click = 0; click < 2 && !picker->IsShownOnScreen(); ++click) {
            ClickId(wizard, wxID_FORWARD);
            gui::Settle();
        }
        ASSERT_TRUE(picker->IsShownOnScreen()) << "on the Destinations page";
        TypeAtEnd(picker->GetTextCtrl(), destination.string().c_str());
        Click(wizard, "DestinationsAdvancedButton");
        EXPECT_FALSE(wizard->IsModal());
    });
    SourcesListControls::SetChooser(nullptr);
    EXPECT_TRUE(editor.Ran) << "the job editor opened";
    EXPECT_EQ(shownTitle, "Carried Over");
    EXPECT_EQ(shownDescription, "Shopping lists");
    EXPECT_TRUE(documentsTicked);
    EXPECT_EQ(wxFileName::DirName(wxString::FromUTF8(shownFolder)).GetFullPath(),
              wxFileName::DirName(FromFsPath(destination)).GetFullPath());
    ASSERT_TRUE(JobManager::Get().HasJob("Carried Over"));
    const Job job = JobManager::Get().GetJob("Carried Over");
    EXPECT_EQ(job.BackupLocation, WithTrailingSeparator(FromFsPath(destination)));
    EXPECT_EQ(job.Description, "Shopping lists");
    EXPECT_EQ(job.ExcludedFileFilter, "*.tmp");
    ASSERT_EQ(job.BackupSources.size(), 1u);
    EXPECT_EQ(job.BackupSources[0].Path, FromFsPath(root / "source" / "list.txt"));
    const std::string saved = ReadFile(ToFsPath(SettingsFileParser::GetJobFilePath("Carried Over")));
    EXPECT_NE(saved.find(destination.string()), std::string::npos) << saved;
}

namespace {

// Selects page `page` of a list book as a click on its tab does.
void ClickTab(wxListbook* book, long page)
{
    wxRect tab;
    ASSERT_TRUE(book->GetListView()->GetItemRect(page, tab));
    gui::ClickAt(book->GetListView(), tab.x + tab.width / 2, tab.y + tab.height / 2);
}

std::vector<fs::path> ArchivesIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".zip")
            found.push_back(it->path());
    return found;
}

}  // namespace

// A destination typed that does not exist yet: a line under the field says it will be
// made, and Finish makes it. The folder chooser opens in the typed folder when it exists,
// else in the home folder, never on its recent files.
TEST_F(FirstRunAndWizardTest, AMissingDestinationIsAnnouncedAndMadeOnFinish)
{
    const fs::path root = gui::GetFixture().Root / "new-place";
    const fs::path source = root / "source";
    const fs::path existing = root / "existing";
    const fs::path missing = root / "not yet" / "backups";
    WriteFile(source / "list.txt", "milk");
    WriteFile(source / "pictures" / "beach.jpg", "sand");
    fs::create_directories(existing);
    const std::string home = wxGetHomeDir().utf8_string();
    SourcesListControls::SetChooser([&](wxWindow*, bool folders) {
        return folders ? FromFsPath(source / "pictures") : FromFsPath(source / "list.txt");
    });
    MessageAnswers answers;  // Yes to the offer of the wizard
    InModal<AddJobWizardDialog>([] { App().OfferJobWizard(); }, [&](wxDialog* wizard) {
        FillBasics(wizard, "New Place");
        ClickId(wizard, wxID_FORWARD);
        ToolClick(wizard, SourcesListControls::FileAdd);
        auto* picker = Find<wxDirPickerCtrl>(wizard, "BackupFolderPicker");
        for (int click = 0; click < 2 && !picker->IsShownOnScreen(); ++click) {
            ClickId(wizard, wxID_FORWARD);
            gui::Settle();
        }
        ASSERT_TRUE(picker->IsShownOnScreen()) << "on the Destinations page";
        auto* note = Find<wxWindow>(wizard, "DestinationNote");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(ChooserFolder(picker), home);

        // The note says what Finish waits for, then what it will do with the folder typed.
        struct Case {
            const char* name;
            fs::path typed;
            const char* note;  // none: no note shown
            std::string chooser;
        };
        const Case kCases[] = {
            {"no folder yet", {}, "Type or browse to a folder to enable Finish.", home},
            {"an existing folder", existing, nullptr, existing.string()},
            {"a missing folder", missing, "This folder does not exist yet. It will be made when you click Finish.",
             home},
            {"the field emptied again", {}, "Type or browse to a folder to enable Finish.", home},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            picker->GetTextCtrl()->Clear();
            if (!c.typed.empty())
                TypeAtEnd(picker->GetTextCtrl(), c.typed.string().c_str());
            gui::Settle();
            EXPECT_EQ(picker->GetTextCtrl()->GetValue().utf8_string(), c.typed.string());
            EXPECT_EQ(note->IsShownOnScreen(), c.note != nullptr);
            if (c.note)
                EXPECT_EQ(note->GetLabel().utf8_string(), c.note);
            EXPECT_EQ(ChooserFolder(picker), c.chooser);
        }
        picker->GetTextCtrl()->Clear();
        TypeAtEnd(picker->GetTextCtrl(), missing.string().c_str());
        gui::Settle();
        ClickId(wizard, wxID_FORWARD);  // Finish
        EXPECT_FALSE(wizard->IsModal());
    });
    SourcesListControls::SetChooser(nullptr);
    EXPECT_TRUE(fs::is_directory(missing));
    ASSERT_TRUE(JobManager::Get().HasJob("New Place"));
    EXPECT_EQ(JobManager::Get().GetJob("New Place").BackupLocation.utf8_string(), missing.string() + "/");
}

// Finish waits for a destination: on the Destinations page it is enabled only while the
// field holds a folder, typed for real; Next on the other pages is not held back.
TEST_F(FirstRunAndWizardTest, FinishWaitsForADestination)
{
    const fs::path root = gui::GetFixture().Root / "finish-waits";
    const fs::path source = root / "source";
    const fs::path destination = root / "backups";
    WriteFile(source / "list.txt", "milk");
    WriteFile(source / "pictures" / "beach.jpg", "sand");
    SourcesListControls::SetChooser([&](wxWindow*, bool folders) {
        return folders ? FromFsPath(source / "pictures") : FromFsPath(source / "list.txt");
    });
    MessageAnswers answers;  // Yes to the offer of the wizard
    InModal<AddJobWizardDialog>([] { App().OfferJobWizard(); }, [&](wxDialog* wizard) {
        wxWindow* next = wizard->FindWindow("FootNext");  // the Next the user sees
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->IsEnabled()) << "Next on the Basics page";
        FillBasics(wizard, "New Place");
        ClickId(wizard, wxID_FORWARD);
        ToolClick(wizard, SourcesListControls::FileAdd);
        EXPECT_TRUE(next->IsEnabled()) << "Next on the Sources page";
        auto* picker = Find<wxDirPickerCtrl>(wizard, "BackupFolderPicker");
        for (int click = 0; click < 2 && !picker->IsShownOnScreen(); ++click) {
            ClickId(wizard, wxID_FORWARD);
            gui::Settle();
        }
        ASSERT_TRUE(picker->IsShownOnScreen()) << "on the Destinations page";
        EXPECT_FALSE(next->IsEnabled()) << "an empty destination";

        const struct {
            const char* name;
            std::string typed;
            bool finish;
        } cases[] = {
            {"a folder", destination.string(), true},
            {"only spaces", "   ", false},
            {"nothing", "", false},
            {"the folder again", destination.string(), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            picker->GetTextCtrl()->Clear();
            if (!c.typed.empty())
                TypeAtEnd(picker->GetTextCtrl(), c.typed.c_str());
            gui::Settle();
            EXPECT_EQ(next->IsEnabled(), c.finish);
        }
        ClickId(wizard, wxID_BACKWARD);
        gui::Settle();
        EXPECT_TRUE(next->IsEnabled()) << "Next on the Sources page again";
        ClickId(wizard, wxID_FORWARD);
        gui::Settle();
        ASSERT_TRUE(picker->IsShownOnScreen());
        EXPECT_TRUE(next->IsEnabled()) << "the destination is still there";
        ClickId(wizard, wxID_FORWARD);  // Finish
        EXPECT_FALSE(wizard->IsModal());
    });
    SourcesListControls::SetChooser(nullptr);
    ASSERT_TRUE(JobManager::Get().HasJob("New Place"));
    EXPECT_EQ(JobManager::Get().GetJob("New Place").BackupLocation.utf8_string(), destination.string() + "/");
}

// The wizard's foot reads as the job editor's: Cancel and Back at its start, Next at its
// end as the window's default, drawn as one; the toolkit's own buttons are not shown, nor
// any other framed button. On the last page Next says Finish; Back is off on the first
// page; the window keeps its size from page to page.
TEST_F(FirstRunAndWizardTest, TheWizardsFootIsTheEditorsFoot)
{
    SourcesListControls::SetChooser([](wxWindow*, bool) { return FromFsPath(gui::GetFixture().Source); });
    MessageAnswers answers;  // Yes to the offer of the wizard
    InModal<AddJobWizardDialog>([] { App().OfferJobWizard(); }, [&](wxDialog* wizard) {
        auto* cancel = Find<wxWindow>(wizard, "FootCancel");
        auto* back = Find<wxWindow>(wizard, "FootBack");
        auto* next = Find<DialogParts::BorderlessButton>(wizard, "FootNext");
        ASSERT_TRUE(cancel && back && next);
        for (int id : {wxID_CANCEL, wxID_BACKWARD, wxID_FORWARD})
            EXPECT_FALSE(wizard->FindWindow(id)->IsShownOnScreen()) << id;
        // Faced as the job editor's page buttons are.
        for (const char* name : {"FootCancel", "BasicsAdvancedButton"}) {
            auto* flat = Find<DialogParts::BorderlessButton>(wizard, name);
            ASSERT_NE(flat, nullptr) << name;
            EXPECT_TRUE(flat->GetOwnColour().IsOk()) << name;
            EXPECT_EQ(flat->GetBackgroundColour(), flat->RestingColour()) << name;
        }
        // Each page says where it stands in the run and what it is about.
        std::vector<std::string> steps;
        std::function<void(wxWindow*)> collect = [&](wxWindow* parent) {
            for (wxWindow* child : parent->GetChildren()) {
                if (child->GetName() == "StepText")
                    steps.push_back(child->GetLabel().utf8_string());
                collect(child);
            }
        };
        collect(wizard);
        EXPECT_EQ(steps, (std::vector<std::string>{"Step 1 of 3: Basics", "Step 2 of 3: Files and folders",
                                                   "Step 3 of 3: Destination"}));
        // What Advanced opens is said in one line beside it, inside the page.
        auto* advanced = Find<wxWindow>(wizard, "BasicsAdvancedButton");
        auto* advancedNote = Find<wxStaticText>(wizard, "BasicsAdvancedButtonNote");
        ASSERT_NE(advancedNote, nullptr);
        EXPECT_LT(advancedNote->GetSize().y, 2 * advancedNote->GetCharHeight()) << "one line";
        EXPECT_LE(advancedNote->GetRect().GetRight(), advanced->GetParent()->GetClientSize().x);
        const auto x = [](wxWindow* button) { return button->GetScreenRect().x; };
        EXPECT_LT(x(cancel), x(back));
        EXPECT_LT(x(back), x(next));
        const wxRect client(wizard->ClientToScreen(wxPoint(0, 0)), wizard->GetClientSize());
        EXPECT_GE(next->GetScreenRect().GetRight(), client.GetRight() - wizard->FromDIP(40));
        EXPECT_EQ(next->GetScreenRect().y, cancel->GetScreenRect().y);
        // Every button on screen is flat, none framed by the toolkit.
        std::function<void(wxWindow*, std::string&)> framed = [&](wxWindow* parent, std::string& found) {
            for (wxWindow* child : parent->GetChildren()) {
                auto* button = dynamic_cast<wxButton*>(child);
                if (button && button->IsShownOnScreen() && !dynamic_cast<DialogParts::BorderlessButton*>(button))
                    found += " '" + button->GetLabelText().utf8_string() + "'";
                framed(child, found);
            }
        };
        const wxSize opened = wizard->GetSize();
        // The foot stays put: every page comes up in the size the wizard opened with.
        const auto checkPage = [&](const char* name, bool backOn, const wxString& nextLabel) {
            SCOPED_TRACE(name);
            gui::Settle();
            EXPECT_EQ(wizard->GetSize(), opened);
            std::string found;
            framed(wizard, found);
            EXPECT_TRUE(found.empty()) << "framed:" << found;
            EXPECT_EQ(back->IsEnabled(), backOn);
            EXPECT_EQ(next->GetLabelText(), nextLabel);
            EXPECT_TRUE(next->IsSuggested());
            EXPECT_EQ(wizard->GetDefaultItem(), next);
        };
        checkPage("basics", false, wxGetTranslation("Next"));
        FillBasics(wizard, "Foot Job");
        ClickId(wizard, wxID_FORWARD);
        checkPage("sources", true, wxGetTranslation("Next"));
        ToolClick(wizard, SourcesListControls::FolderAdd);
        ClickId(wizard, wxID_FORWARD);
        checkPage("destinations", true, wxStripMenuCodes(wxGetTranslation("&Finish", "wxstd")));
        ClickId(wizard, wxID_BACKWARD);
        checkPage("sources again", true, wxGetTranslation("Next"));
        ClickId(wizard, wxID_CANCEL);
        EXPECT_FALSE(wizard->IsModal());
    });
    SourcesListControls::SetChooser(nullptr);
    EXPECT_FALSE(JobManager::Get().HasJob("Foot Job"));
}

// The wizard's job, changed on every page of the job editor with real input: the job file
// holds every change, the schedule added there runs the job and its archive appears
// (without the filtered file), and Cancel afterwards changes nothing.
TEST_F(FirstRunAndWizardTest, TheWizardsJobEditedOnEveryPageRunsFromItsSchedule)
{
    const auto& fixture = gui::GetFixture();
    const fs::path source = fixture.Root / "wizard-run";
    const fs::path destination = fixture.Root / "wizard-run-destination";
    WriteFile(source / "list.txt", "milk");
    WriteFile(source / "pictures" / "beach.jpg", "sand");
    WriteFile(source / "pictures" / "scratch.tmp", "drop me");
    fs::create_directories(destination);
    RunWizard("Wizard Run", source, destination);
    ASSERT_TRUE(JobManager::Get().HasJob("Wizard Run"));
    EXPECT_EQ(JobManager::Get().GetJob("Wizard Run").BackupSources.size(), 2u);
    ASSERT_EQ(JobManager::Get().GetJob("Wizard Run").BackupSchedules.size(), 1u);
    const wxString file = SettingsFileParser::GetJobFilePath("Wizard Run");

    HarbellFrame* frame = gui::Frame();
    JobListView::Get().RefreshJobList();
    frame->SelectJobInJobManagerList("Wizard Run");
    wxDateTime due;
    wxDialog* editor = InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); }, [&](wxDialog* dialog) {
        // Basics: a description and another type.
        TypeAtEnd(Find<wxStyledTextCtrl>(dialog, "stcDescription"), "Shopping and beach");
        Click(dialog, "checkBoxImages");
        EXPECT_FALSE(Find<wxCheckBox>(dialog, "checkBoxDocuments")->GetValue());
        Click(dialog, "buttonBasicsNext");
        // Activities: an event.
        auto* events = dynamic_cast<wxListbook*>(Find<wxWindow>(dialog, "checkBoxRunOnPowerResumed")->GetParent()->GetParent());
        ASSERT_NE(events, nullptr);
        ClickTab(events, 1);
        Click(dialog, "checkBoxRunOnPowerResumed");
        ClickTab(events, 0);
        Click(dialog, "buttonActivitiesNext");
        // Actions: a command before each backup.
        InModal<BackupActionDialog>([&] { gui::PressNamed(dialog, "buttonAddPreAction"); }, [&](wxDialog* action) {
            auto* command = Find<wxTextCtrl>(action, "CommandText");
            Click(action, "CommandText");
            TypeAtEnd(command, "/bin/true");
            Click(action, "SaveButton");
            EXPECT_FALSE(action->IsModal());
        });
        gui::PressNamed(dialog, "buttonActionsNext");
        // Filters: temporary files left out.
        TypeAtEnd(Find<wxWindow>(dialog, "textCtrlExcludedFileFilter"), "*.tmp");
        // Activities again: a daily full backup, due long after Save (its timer is brought
        // forward below, once it is armed for this time).
        Click(dialog, "buttonFiltersBack");
        Click(dialog, "buttonActionsBack");
        due = wxDateTime::Now() + wxTimeSpan::Hours(3);
        auto addSchedule = [dialog] {
            wxCommandEvent add(wxEVT_MENU, JobDialogBase::ID_ADD_SCHEDULE);
            dialog->ProcessWindowEvent(add);
        };
        InModal<SchedulesDialog>(addSchedule, [&](wxDialog* schedule) {
            TypeAtEnd(Find<wxTextCtrl>(schedule, "TitleText"), "Soon");
            auto* description = Find<wxStyledTextCtrl>(schedule, "DescriptionText");
            Click(schedule, "DescriptionText");
            TypeAtEnd(description, "Right after saving");
            ASSERT_EQ(description->GetText(), "Right after saving");
            Click(schedule, "BasicsNextButton");
            Click(schedule, "FullBackupCheck");
            Click(schedule, "WhatNextButton");
            Click(schedule, "DailyLink");
            // The When page keeps the editor's last use: tick the box only when it is not.
            if (!Find<wxCheckBox>(schedule, "DailyRunOnceCheck")->GetValue())
                Click(schedule, "DailyRunOnceCheck");
            auto* hour = Find<wxTextCtrl>(schedule, "DailyHourText");
            auto* minute = Find<wxTextCtrl>(schedule, "DailyMinuteText");
            TypeOver(hour, std::to_string(due.GetHour()).c_str());
            TypeOver(minute, std::to_string(due.GetMinute()).c_str());
            EXPECT_EQ(hour->GetValue(), std::to_string(due.GetHour()));
            EXPECT_EQ(minute->GetValue(), std::to_string(due.GetMinute()));
            Click(schedule, "SaveButton");
            EXPECT_FALSE(schedule->IsModal());
        });
        auto* rows = Find<wxDataViewListCtrl>(dialog, "dvListCtrlSchedules");
        ASSERT_EQ(rows->GetItemCount(), 2) << rows->GetTextValue(0, 1) << " " << rows->GetTextValue(0, 3);
        EXPECT_EQ(rows->GetTextValue(1, 1), "Soon");
        EXPECT_TRUE(rows->GetToggleValue(1, 0)) << "the new schedule is the active one";
        // The one switched off is named under the list, not unticked unseen.
        auto* note = Find<wxStaticText>(dialog, "staticTextScheduleNote");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->IsShownOnScreen());
        EXPECT_NE(note->GetLabel().find("\"Daily Full Backup\""), wxString::npos) << note->GetLabel();
        EXPECT_LE(note->GetBestSize().x, note->GetSize().x) << "the note is not cut";
        gui::Settle();
        gui::SaveScreenArea("job-editor-schedule-switched-off", dialog->GetScreenRect());
        gui::PressNamed(dialog, "buttonActivitiesNext");
        gui::PressNamed(dialog, "buttonActionsNext");
        gui::PressNamed(dialog, "buttonFiltersNext");
        // Locations: another compression.
        auto* compression = Find<wxSlider>(dialog, "sliderCompression");
        compression->SetFocus();
        gui::Settle();
        wxUIActionSimulator keys;
        keys.Char(WXK_END);
        gui::Settle();
        EXPECT_EQ(compression->GetValue(), 9);
        Click(dialog, "buttonSave");
    });
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetReturnCode(), wxID_OK);

    const Job job = JobManager::Get().GetJob("Wizard Run");
    EXPECT_EQ(job.Description, "Shopping and beach");
    EXPECT_EQ(job.JobDataType, 0);
    EXPECT_TRUE(job.RunOnPowerResumed);
    ASSERT_EQ(job.PreBackupActions.size(), 1u);
    EXPECT_EQ(job.PreBackupActions[0].CommandText, "/bin/true");
    EXPECT_EQ(job.ExcludedFileFilter, "*.tmp");
    EXPECT_EQ(job.ArchiveCompressionLevel, 9);
    ASSERT_EQ(job.BackupSchedules.size(), 2u);
    EXPECT_FALSE(job.BackupSchedules[0].Enabled) << "one active schedule";
    EXPECT_TRUE(job.BackupSchedules[1].Enabled);
    EXPECT_EQ(job.Status, JobStatus::Scheduled) << "events keep the schedule running";
    const std::string saved = ReadFile(ToFsPath(file));
    for (const char* part : {"Shopping and beach", "/bin/true", "*.tmp", "\"Soon\"", "Right after saving"})
        EXPECT_NE(saved.find(part), std::string::npos) << part << "\n" << saved;

    // The schedule arms the job's timer for its time and runs the job: its archive appears,
    // without the filtered file.
    // Until the pump serves the restart that Save asked for, the timer may still be armed
    // for the wizard's own schedule.
    const auto armedAt = [] {
        const Job job = JobManager::Get().GetJob("Wizard Run");
        return job.Timer && job.Timer->IsRunning() ? job.Timer->GetDueTime().Format("%Y-%m-%d %H:%M") : wxString();
    };
    EXPECT_TRUE(gui::PumpUntil([&] { return armedAt() == due.Format("%Y-%m-%d %H:%M"); }, std::chrono::seconds(60)))
        << "the timer is armed for " << armedAt() << ", the schedule is due at " << due.FormatISOCombined(' ');
    const fs::path archives = destination / "Harbell" / "Wizard Run";
    ASSERT_TRUE(gui::RunTimerNow(
        "Wizard Run",
        [&] { return !ArchivesIn(archives).empty() && !BackupEngine::Get().IsOperationRunning("Wizard Run"); },
        std::chrono::seconds(150)));
    const std::vector<fs::path> made = ArchivesIn(archives);
    ASSERT_EQ(made.size(), 1u);
    const ToolResult listing = RunTool({"unzip", "-l", made[0].string()});
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    EXPECT_NE(listing.output.find("beach.jpg"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("list.txt"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find("scratch.tmp"), std::string::npos) << listing.output;

    // Cancel after changes on several pages leaves the job file as it was.
    const std::string before = ReadFile(ToFsPath(file));
    JobListView::Get().RefreshJobList();
    frame->SelectJobInJobManagerList("Wizard Run");
    editor = InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); }, [](wxDialog* dialog) {
        TypeAtEnd(Find<wxStyledTextCtrl>(dialog, "stcDescription"), " changed");
        Click(dialog, "buttonBasicsNext");
        Click(dialog, "buttonActivitiesNext");
        Click(dialog, "buttonActionsNext");
        TypeAtEnd(Find<wxWindow>(dialog, "textCtrlExcludedFileFilter"), ";*.bak");
        Click(dialog, "buttonFiltersNext");
        Click(dialog, "buttonLocationsCancel");
    });
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(ReadFile(ToFsPath(file)), before);
    EXPECT_EQ(JobManager::Get().GetJob("Wizard Run").Description, "Shopping and beach");
}
