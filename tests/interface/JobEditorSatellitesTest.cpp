#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/popupwin.h>
#include <wx/radiobut.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/editors/BackupActionDialog.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/ManageSourcesDialog.h"
#include "interface/editors/SourcesListControls.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;
using namespace editor;

namespace {

std::string ReadJobFile(const wxString& path)
{
    return ReadFile(ToFsPath(path));
}

void Tool(wxWindow* dialog, int id)
{
    wxCommandEvent click(wxEVT_TOOL, id);
    dialog->ProcessWindowEvent(click);
}

void DismissPopups(wxWindow& window)
{
    for (wxWindow* child : window.GetChildren()) {
        if (auto* popup = dynamic_cast<wxPopupTransientWindow*>(child); popup && popup->IsShown())
            popup->Dismiss();
        DismissPopups(*child);
    }
}

class JobEditorSatellitesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto& fixture = gui::GetFixture();
        m_Folder = fixture.Root / "satellites";
        fs::create_directories(m_Folder / "letters");
        WriteFile(m_Folder / "notes.txt", "n");
        Job job = gui::MakeManualJob(kTitle, fixture.Source, fixture.Destination);
        ASSERT_TRUE(JobManager::Get().AddJob(job));
        ASSERT_TRUE(SettingsFileParser::SaveJob(job));
        m_File = SettingsFileParser::GetJobFilePath(kTitle);
        m_Before = ReadJobFile(m_File);
    }
    void TearDown() override
    {
        // A refusal's tip outlives the editor and would take the next test's first click.
        DismissPopups(gui::Frame()->GetJobPrompts().GetEditor());
        SourcesListControls::SetChooser(nullptr);
        if (JobManager::Get().HasJob(kTitle)) {
            JobManager::Get().DeleteJobFile(JobManager::Get().GetJob(kTitle));
            JobManager::Get().EraseJob(kTitle);
        }
        JobListView::Get().RefreshJobList();
    }

    // The Edit Job command on the test job with `steps` in the editor; true on Save.
    // Buttons that open a modal window are pressed as a click would (PressNamed), so
    // the window's own steps run once it is open.
    bool Edit(const std::function<void(wxDialog*)>& steps)
    {
        HarbellFrame* frame = gui::Frame();
        JobListView::Get().RefreshJobList();
        frame->SelectJobInJobManagerList(kTitle);
        wxDialog* editor = InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); }, steps);
        return editor && editor->GetReturnCode() == wxID_OK;
    }

    static void ToLocations(wxDialog* dialog)
    {
        Click(dialog, "buttonBasicsNext");
        Click(dialog, "buttonActivitiesNext");
        Click(dialog, "buttonActionsNext");
        Click(dialog, "buttonFiltersNext");
    }

    static void ToActions(wxDialog* dialog)
    {
        Click(dialog, "buttonBasicsNext");
        Click(dialog, "buttonActivitiesNext");
    }

    static constexpr const char* kTitle = "Satellite Job";
    fs::path m_Folder;
    wxString m_File;
    std::string m_Before;
};

}  // namespace

// Sources added and removed in the sources editor are in the job file after the job
// editor's Save, even though the sources editor was left with Close.
TEST_F(JobEditorSatellitesTest, SourcesEditedInTheSourcesEditorAreSaved)
{
    const wxString file = FromFsPath(m_Folder / "notes.txt");
    const wxString folder = FromFsPath(m_Folder / "letters");
    const wxString oldFolder = WithTrailingSeparator(FromFsPath(gui::GetFixture().Source));
    SourcesListControls::SetChooser([&](wxWindow*, bool folders) { return folders ? folder : file; });
    const bool saved = Edit([&](wxDialog* dialog) {
        ToLocations(dialog);
        EXPECT_EQ("0 files and 1 folder", Find<wxWindow>(dialog, "staticTextSourcesSummary")->GetLabel());
        InModal<ManageSourcesDialog>([&] { gui::PressNamed(dialog, "buttonManageSources"); },
                                     [&](wxDialog* sources) {
                                         EXPECT_EQ("Add Files/Folders", sources->GetTitle());
                                         // It says whose sources it lists.
                                         EXPECT_EQ(Find<wxWindow>(sources, "Heading")->GetLabel(),
                                                   wxString("What \"") + kTitle + "\" backs up");
                                         auto* files = Find<wxListBox>(sources, "FilesList");
                                         auto* folders = Find<wxListBox>(sources, "FoldersList");
                                         ASSERT_EQ(0u, files->GetCount());
                                         ASSERT_EQ(1u, folders->GetCount());
                                         EXPECT_EQ(oldFolder, folders->GetString(0));
                                         // The window shows its buttons whole.
                                         EXPECT_TRUE(Find<wxWindow>(sources, "CloseButton")->IsShownOnScreen());
                                         EXPECT_GE(sources->GetSize().x, sources->ConvertDialogToPixels(wxSize(300, 0)).x);
                                         // Delete needs a picked row, Delete all a list with rows.
                                         const auto offered = [sources](const char* tools, int id) {
                                             sources->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                                             auto* bar = Find<wxToolBar>(sources, tools);
                                             return bar && bar->GetToolEnabled(id);
                                         };
                                         using Ids = SourcesListControls;
                                         EXPECT_FALSE(offered("FilesToolbar", Ids::FileDelete));
                                         EXPECT_FALSE(offered("FilesToolbar", Ids::FileDeleteAll)) << "no files";
                                         EXPECT_TRUE(offered("FilesToolbar", Ids::FileAdd));
                                         EXPECT_FALSE(offered("FoldersToolbar", Ids::FolderDelete)) << "none picked";
                                         EXPECT_TRUE(offered("FoldersToolbar", Ids::FolderDeleteAll));
                                         for (int twice = 0; twice < 2; ++twice)
                                             Tool(sources, SourcesListControls::FileAdd);
                                         EXPECT_EQ(1u, files->GetCount()) << "a file is listed once";
                                         Tool(sources, SourcesListControls::FolderAdd);
                                         ASSERT_EQ(2u, folders->GetCount());
                                         EXPECT_EQ(folder + "/", folders->GetString(1));
                                         folders->SetSelection(0);
                                         EXPECT_TRUE(offered("FoldersToolbar", Ids::FolderDelete));
                                         Tool(sources, SourcesListControls::FolderDelete);
                                         ASSERT_EQ(1u, folders->GetCount());
                                         Click(sources, "CloseButton");
                                         EXPECT_FALSE(sources->IsModal());
                                     });
        EXPECT_EQ("1 file and 1 folder", Find<wxWindow>(dialog, "staticTextSourcesSummary")->GetLabel());
        Click(dialog, "buttonSave");
    });
    ASSERT_TRUE(saved);
    const Job job = JobManager::Get().GetJob(kTitle);
    ASSERT_EQ(job.BackupSources.size(), 2u);
    EXPECT_EQ(job.BackupSources[0].Path, file);
    EXPECT_EQ(job.BackupSources[1].Path, folder + "/");
    const std::string text = ReadJobFile(m_File);
    EXPECT_NE(std::string::npos, text.find((m_Folder / "letters/").string())) << text;
    EXPECT_EQ(std::string::npos, text.find(oldFolder.utf8_string())) << text;
}

// Save in the sources editor needs a source; the job editor's Cancel then drops every
// change the sources editor made.
TEST_F(JobEditorSatellitesTest, SourcesEditorNeedsASourceAndCancelKeepsTheJob)
{
    const bool saved = Edit([&](wxDialog* dialog) {
        ToLocations(dialog);
        InModal<ManageSourcesDialog>([&] { gui::PressNamed(dialog, "buttonManageSources"); },
                                     [&](wxDialog* sources) {
                                         Tool(sources, SourcesListControls::FolderDeleteAll);
                                         EXPECT_EQ(0u, Find<wxListBox>(sources, "FoldersList")->GetCount());
                                         Click(sources, "SaveButton");
                                         EXPECT_TRUE(sources->IsModal()) << "no source: Save refused";
                                         gui::Settle();
                                         Click(sources, "CloseButton");
                                     });
        EXPECT_EQ("0 files and 0 folders", Find<wxWindow>(dialog, "staticTextSourcesSummary")->GetLabel());
        Click(dialog, "buttonLocationsCancel");
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(m_Before, ReadJobFile(m_File));
    EXPECT_EQ(JobManager::Get().GetJob(kTitle).BackupSources.size(), 1u);
}

// Actions made and edited in the action editor: a command before the backup, a rush of
// another job after it; an edit into another action's text keeps the old action.
TEST_F(JobEditorSatellitesTest, ActionsEditedInTheActionEditorAreSaved)
{
    const wxString other = wxString::FromUTF8(gui::GetFixture().ManualJob);
    const bool saved = Edit([&](wxDialog* dialog) {
        ToActions(dialog);
        InModal<BackupActionDialog>([&] { gui::PressNamed(dialog, "buttonAddPreAction"); },
                                    [&](wxDialog* action) {
                                        EXPECT_EQ("Add pre backup action:", action->GetTitle());
                                        EXPECT_EQ("Pre backup action", Find<wxWindow>(action, "HeadingText")->GetLabel());
                                        EXPECT_TRUE(Find<wxRadioButton>(action, "CommandRadio")->GetValue());
                                        EXPECT_FALSE(Find<wxChoice>(action, "JobChoice")->IsEnabled());
                                        Click(action, "SaveButton");
                                        EXPECT_TRUE(action->IsModal()) << "an empty command is refused";
                                        gui::Settle();
                                        auto* command = Find<wxTextCtrl>(action, "CommandText");
                                        for (int attempt = 0; attempt < 2 && command->IsEmpty(); ++attempt) {
                                            Click(action, "CommandText");
                                            TypeAtEnd(command, "/bin/sync");
                                        }
                                        Click(action, "SaveButton");
                                        EXPECT_FALSE(action->IsModal());
                                    });
        InModal<BackupActionDialog>([&] { gui::PressNamed(dialog, "buttonAddPostAction"); },
                                    [&](wxDialog* action) {
                                        EXPECT_EQ("Post backup action", Find<wxWindow>(action, "HeadingText")->GetLabel());
                                        Click(action, "RushRadio");
                                        gui::Settle();
                                        auto* jobs = Find<wxChoice>(action, "JobChoice");
                                        EXPECT_TRUE(jobs->IsEnabled());
                                        EXPECT_EQ(wxNOT_FOUND, jobs->FindString(kTitle)) << "the edited job is not offered";
                                        ASSERT_NE(wxNOT_FOUND, jobs->FindString(other));
                                        jobs->SetStringSelection(other);
                                        Click(action, "SaveButton");
                                        EXPECT_FALSE(action->IsModal());
                                    });
        auto* pre = Find<wxListBox>(dialog, "listBoxPreActions");
        auto* post = Find<wxListBox>(dialog, "listBoxPostActions");
        ASSERT_EQ(1u, pre->GetCount());
        EXPECT_EQ("Action: Run command", pre->GetString(0));
        ASSERT_EQ(1u, post->GetCount());
        EXPECT_EQ("Action: Rush job: " + other, post->GetString(0));
        // A second pre action, then the command edited into it: refused, both stay.
        InModal<BackupActionDialog>([&] { gui::PressNamed(dialog, "buttonAddPreAction"); },
                                    [&](wxDialog* action) {
                                        Click(action, "SuspendRadio");
                                        Click(action, "SaveButton");
                                    });
        ASSERT_EQ(2u, pre->GetCount());
        pre->SetSelection(0);
        InModal<BackupActionDialog>([&] { gui::PressNamed(dialog, "buttonEditPreAction"); },
                                    [&](wxDialog* action) {
                                        EXPECT_EQ("Edit pre backup action:", action->GetTitle());
                                        EXPECT_EQ("/bin/sync", Find<wxTextCtrl>(action, "CommandText")->GetValue());
                                        Click(action, "SuspendRadio");
                                        Click(action, "SaveButton");
                                    });
        gui::Settle();
        ASSERT_EQ(2u, pre->GetCount());
        EXPECT_EQ("Action: Run command", pre->GetString(0));
        EXPECT_EQ("Action: Suspend computer", pre->GetString(1));
        // The refusal's tip may take clicks away: the pages' buttons are pressed.
        gui::PressNamed(dialog, "buttonActionsNext");
        gui::PressNamed(dialog, "buttonFiltersNext");
        gui::PressNamed(dialog, "buttonSave");
    });
    ASSERT_TRUE(saved);
    const Job job = JobManager::Get().GetJob(kTitle);
    ASSERT_EQ(job.PreBackupActions.size(), 2u);
    EXPECT_EQ(job.PreBackupActions[0].Type, BackupActionType::RunCommand);
    EXPECT_EQ(job.PreBackupActions[0].CommandText, "/bin/sync");
    EXPECT_EQ(job.PreBackupActions[1].Type, BackupActionType::Suspend);
    ASSERT_EQ(job.PostBackupActions.size(), 1u);
    EXPECT_EQ(job.PostBackupActions[0].Type, BackupActionType::RushJob);
    EXPECT_EQ(job.PostBackupActions[0].JobTitle, other);
    const std::string text = ReadJobFile(m_File);
    EXPECT_NE(std::string::npos, text.find("/bin/sync")) << text;
    EXPECT_NE(std::string::npos, text.find("Action: Rush job: " + other.utf8_string())) << text;
}

TEST_F(JobEditorSatellitesTest, CancelDropsAddedActions)
{
    const bool saved = Edit([&](wxDialog* dialog) {
        ToActions(dialog);
        InModal<BackupActionDialog>([&] { gui::PressNamed(dialog, "buttonAddPostAction"); },
                                    [&](wxDialog* action) {
                                        Click(action, "ShutdownRadio");
                                        Click(action, "SaveButton");
                                    });
        EXPECT_EQ(1u, Find<wxListBox>(dialog, "listBoxPostActions")->GetCount());
        // An action editor left with Cancel adds nothing.
        InModal<BackupActionDialog>([&] { gui::PressNamed(dialog, "buttonAddPostAction"); },
                                    [&](wxDialog* action) {
                                        Click(action, "LogoffRadio");
                                        Click(action, "CancelButton");
                                    });
        EXPECT_EQ(1u, Find<wxListBox>(dialog, "listBoxPostActions")->GetCount());
        Click(dialog, "buttonActionsCancel");
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(m_Before, ReadJobFile(m_File));
    EXPECT_TRUE(JobManager::Get().GetJob(kTitle).PostBackupActions.empty());
}
