#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/filepicker.h>
#include <wx/listbook.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobFieldTable.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/common/DialogParts.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/SchedulesDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"
#include "tests/interface/TipChecks.h"

using namespace std::chrono_literals;
using namespace editor;

namespace {

std::string ReadText(const wxString& path)
{
    return ReadFile(ToFsPath(path));
}

class JobDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto& fixture = gui::GetFixture();
        Job job = gui::MakeManualJob(m_Title, fixture.Source, fixture.Destination);
        job.Description = "Before";
        job.ArchiveCompressionLevel = 3;
        ASSERT_TRUE(JobManager::Get().AddJob(job));
        ASSERT_TRUE(SettingsFileParser::SaveJob(job));
        m_File = SettingsFileParser::GetJobFilePath(wxString::FromUTF8(m_Title));
        ASSERT_TRUE(fs::exists(ToFsPath(m_File)));
    }
    void TearDown() override
    {
        for (const char* title : {"Editor Job", "Editor Job 2", "Neuer Ordner"}) {
            const Job job = JobManager::Get().GetJob(title);
            if (JobManager::Get().HasJob(title)) {
                JobManager::Get().DeleteJobFile(job);
                JobManager::Get().EraseJob(title);
            }
        }
        JobListView::Get().RefreshJobList();
    }

    // Runs `steps` in the job editor once `open` has opened it; true when it ended with OK.
    static bool InEditor(const std::function<void()>& open, const std::function<void(wxDialog*)>& steps)
    {
        wxDialog* editor = InModal<JobDialog>(open, steps);
        if (editor)
            s_Editors.insert(editor);
        return editor && editor->GetReturnCode() == wxID_OK;
    }

    // The Edit Job command of the main window on the test job, with `steps` in the editor.
    bool Edit(const std::function<void(wxDialog*)>& steps)
    {
        HarbellFrame* frame = gui::Frame();
        JobListView::Get().RefreshJobList();
        frame->SelectJobInJobManagerList(wxString::FromUTF8(m_Title));
        EXPECT_EQ(frame->GetSelectedJob().Title, wxString::FromUTF8(m_Title));
        return InEditor([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); }, steps);
    }

    static inline std::set<wxDialog*> s_Editors;  // every editor seen: the program has one

    std::string m_Title = "Editor Job";
    wxString m_File;
};

}  // namespace

TEST_F(JobDialogTest, OpensOnACopyOfTheJob)
{
    Edit([](wxDialog* dialog) {
        EXPECT_EQ("Editing job: \"Editor Job\"", dialog->GetTitle());
        EXPECT_EQ("Editor Job", Find<wxTextCtrl>(dialog, "textCtrlTitle")->GetValue());
        EXPECT_EQ("Before", Find<wxStyledTextCtrl>(dialog, "stcDescription")->GetText());
        EXPECT_EQ(3, Find<wxSlider>(dialog, "sliderCompression")->GetValue());
        const wxString destination = Find<wxTextCtrl>(dialog, "textCtrlDestinationFolder")->GetValue();
        EXPECT_TRUE(destination.EndsWith("/Harbell/Editor Job/")) << destination;
    });
}

TEST_F(JobDialogTest, SaveThroughEveryPageWritesTheJobFile)
{
    const std::string before = ReadText(m_File);
    const bool saved = Edit([](wxDialog* dialog) {
        TypeAtEnd(Find<wxTextCtrl>(dialog, "textCtrlTitle"), " 2");
        EXPECT_EQ("Editing job: \"Editor Job 2\"", dialog->GetTitle());
        TypeAtEnd(Find<wxStyledTextCtrl>(dialog, "stcDescription"), " and after");
        Click(dialog, "buttonBasicsNext");
        Click(dialog, "buttonActivitiesNext");
        Click(dialog, "buttonActionsNext");
        Click(dialog, "buttonFiltersNext");
        EXPECT_EQ("0 files and 1 folder", Find<wxWindow>(dialog, "staticTextSourcesSummary")->GetLabel());
        Click(dialog, "buttonSave");
    });
    ASSERT_TRUE(saved);
    // The renamed job's file replaced the old one.
    EXPECT_FALSE(fs::exists(ToFsPath(m_File)));
    const wxString renamed = SettingsFileParser::GetJobFilePath("Editor Job 2");
    const std::string after = ReadText(renamed);
    EXPECT_NE(std::string::npos, after.find("Before and after")) << after;
    EXPECT_NE(before, after);
    EXPECT_FALSE(JobManager::Get().HasJob("Editor Job"));
    EXPECT_EQ("Before and after", JobManager::Get().GetJob("Editor Job 2").Description);
}

// Where the backups go, the user also sees whether they are encrypted: on the Locations
// page at the editor's default size the box is whole in view without scrolling.
TEST_F(JobDialogTest, TheEncryptionBoxIsInViewOnTheLocationsPage)
{
    Edit([](wxDialog* dialog) {
        for (const char* next : {"buttonBasicsNext", "buttonActivitiesNext", "buttonActionsNext", "buttonFiltersNext"})
            Click(dialog, next);
        gui::Settle();
        auto* box = Find<wxCheckBox>(dialog, "checkBoxEncryptBackups");
        EXPECT_TRUE(box->IsShownOnScreen());
        auto* page = dynamic_cast<wxScrolledWindow*>(box->GetParent());
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_EQ(page->GetViewStart(), wxPoint(0, 0));
            const wxRect shown(page->GetClientSize());
            const wxRect boxRect(box->GetPosition(), box->GetSize());
            EXPECT_TRUE(shown.Contains(boxRect))
                << "box at " << boxRect.y << "+" << boxRect.height << ", page shows " << shown.height;
            // Where the page has room to spare, its sections stand a group gap apart, not
            // only the rows' own borders (5 px each side).
            const wxRect destination = Find<wxWindow>(dialog, "textCtrlDestinationFolder")->GetRect();
            const wxRect slider = Find<wxWindow>(dialog, "sliderCompression")->GetRect();
            if (shown.height - slider.GetBottom() >= page->FromDIP(12)) {
                EXPECT_GE(Find<wxWindow>(dialog, "staticTextSecurity")->GetRect().y - destination.GetBottom(),
                          10 + page->FromDIP(12));
            }
            EXPECT_LE(slider.GetBottom(), shown.GetBottom()) << "the gaps never push the last section out of view";
        }
        Click(dialog, "buttonLocationsCancel");
    });
}

// Rows of one page line up: the two extension fields of the Filters page, in two boxes side
// by side, start at one place in their boxes and end at their boxes' ends, and the service tiles share the Locations page's width, the first starting and the last
// ending where the destination field does.
TEST_F(JobDialogTest, RowsOfOnePageLineUp)
{
    Edit([](wxDialog* dialog) {
        for (const char* next : {"buttonBasicsNext", "buttonActivitiesNext", "buttonActionsNext"})
            Click(dialog, next);
        gui::Settle();
        const auto inBox = [&](const char* name) {
            const wxWindow* field = Find<wxWindow>(dialog, name);
            const wxRect box = field->GetParent()->GetScreenRect();
            const wxRect at = field->GetScreenRect();
            return std::pair{at.x - box.x, box.GetRight() - at.GetRight()};
        };
        EXPECT_EQ(inBox("textCtrlIncludedFileFilter"), inBox("textCtrlExcludedFileFilter"));
        for (const char* name : {"textCtrlIncludedFileFilter", "textCtrlExcludedFileFilter"}) {
            // Its label, made just before it, is shown whole.
            auto* label = dynamic_cast<wxStaticText*>(Find<wxWindow>(dialog, name)->GetPrevSibling());
            ASSERT_NE(label, nullptr) << name;
            EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x) << label->GetLabel();
        }
        Click(dialog, "buttonFiltersNext");
        gui::Settle();
        auto* field = Find<wxWindow>(dialog, "textCtrlDestinationFolder");
        const wxWindow* first = Find<wxWindow>(dialog, "SelectDropboxAccount")->GetParent();
        const wxWindow* last = Find<wxWindow>(dialog, "SelectFtpAccount")->GetParent();
        ASSERT_EQ(first->GetParent(), field->GetParent()) << "tiles and field on one page";
        EXPECT_EQ(first->GetPosition().x, field->GetPosition().x);
        EXPECT_EQ(last->GetRect().GetRight(), field->GetRect().GetRight());
        // Every tile keeps its button off its frame.
        for (const char* name : {"SelectDropboxAccount", "SelectPCloudAccount", "SelectGoogleDriveAccount",
                                 "SelectOneDriveAccount", "SelectFtpAccount"}) {
            wxWindow* button = Find<wxWindow>(dialog, name);
            const int inset = button->GetParent()->GetClientSize().x - button->GetRect().GetRight();
            EXPECT_GE(inset, button->FromDIP(8)) << name << " ends " << inset << " px from its tile's frame";
        }
        Click(dialog, "buttonLocationsCancel");
    });
}

// The editor opens at the size it was left at: a new editor on the same job, with its remote
// accounts chosen or not, is no wider and no taller than the one closed before it.
TEST_F(JobDialogTest, ReopenedEditorKeepsItsSize)
{
    Job job = JobManager::Get().GetJob("Editor Job");
    wxSize closed;
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            job.Dropbox.Email = "ann@example.org";
            job.Dropbox.AccessToken = "token";
            job.Dropbox.DisplayName = "Ann";
        }
        auto* editor = new JobDialog(gui::Frame());
        editor->OpenJob(gui::Frame(), job, true);
        editor->SelectPage(round == 0 ? EditorPage::Basics : EditorPage::Locations);
        editor->Show();
        gui::Settle();
        gui::PumpFor(600ms);
        if (round > 0) {
            EXPECT_EQ(editor->GetSize(), closed) << "opening " << round + 1 << ": " << editor->GetSize().x << "x"
                                                 << editor->GetSize().y << " after " << closed.x << "x" << closed.y;
        }
        closed = editor->GetSize();
        editor->Destroy();
        gui::Settle();
    }
}

// The page list highlights the chosen page whole, its picture as well as its label, across
// the list's width; a page chosen while the editor is still settling its size is the only
// page shown, at once and after.
TEST_F(JobDialogTest, AChosenPageIsHighlightedWholeAndShownAlone)
{
    auto* editor = new JobDialog(gui::Frame());
    editor->OpenJob(gui::Frame(), JobManager::Get().GetJob("Editor Job"), true);
    editor->SelectPage(EditorPage::Basics);
    editor->Show();
    auto* book = Find<wxListbook>(editor, "ListBook");
    ASSERT_NE(book, nullptr);
    const auto shownPages = [book] {
        std::vector<size_t> shown;
        for (size_t page = 0; page < book->GetPageCount(); ++page)
            if (book->GetPage(page)->IsShown())
                shown.push_back(page);
        return shown;
    };
    // While it settles its size the editor lays out every page under the chosen one.
    ASSERT_TRUE(gui::PumpUntil([&] { return shownPages().size() > 1; }, 10s));
    for (size_t page : {3u, 1u}) {
        book->SetSelection(page);
        EXPECT_EQ(shownPages(), std::vector<size_t>{page}) << "just after choosing page " << page;
        wxTheApp->Yield(true);
        EXPECT_EQ(shownPages(), std::vector<size_t>{page}) << "soon after choosing page " << page;
    }
    gui::Settle();
    EXPECT_EQ(shownPages(), std::vector<size_t>{1u});

    // The colour beside the picture, away from the label, at both ends of the list's width.
    wxListView* list = book->GetListView();
    const auto edgeColour = [list](int item) { return gui::TabEdgeColour(list, item); };
    editor->Raise();
    gui::Settle();
    const unsigned long chosen = edgeColour(1);
    for (int item : {0, 2, 3, 4}) {
        EXPECT_NE(edgeColour(item), chosen) << "page " << item;
        EXPECT_EQ(edgeColour(item), edgeColour(0)) << "page " << item;
    }
    editor->Destroy();
    gui::Settle();
}

// The Basics page reads from its top: the description is a field of a few lines, not the
// page's spare height, and each type's box stands beside its picture and caption, on their
// middle line. The editor's list commands share the tools' look: flat, each with a picture
// that greys with it.
TEST_F(JobDialogTest, BasicsReadFromTheTopAndListCommandsLookAlike)
{
    Edit([](wxDialog* dialog) {
        gui::Settle();
        wxWindow* description = Find<wxWindow>(dialog, "stcDescription");
        auto* page = dynamic_cast<wxScrolledWindow*>(description->GetParent()->GetParent());
        ASSERT_NE(page, nullptr);
        const int line = description->GetCharHeight();
        EXPECT_LE(description->GetSize().y, 6 * line) << "page " << page->GetClientSize().y << " high";
        EXPECT_GE(description->GetSize().y, 3 * line);
        for (const char* name : {"checkBoxImages", "checkBoxAudio", "checkBoxVideo", "checkBoxDocuments", "checkBoxOther"}) {
            SCOPED_TRACE(name);
            wxWindow* box = Find<wxWindow>(dialog, name);
            wxWindow* picture = box->GetNextSibling();
            wxWindow* caption = picture ? picture->GetNextSibling() : nullptr;
            ASSERT_TRUE(picture && caption);
            const wxRect b = box->GetRect(), p = picture->GetRect(), c = caption->GetRect();
            EXPECT_LT(b.GetRight(), p.x);
            EXPECT_LT(p.GetRight(), c.x);
            for (const wxRect& other : {p, c})
                EXPECT_NEAR(b.y + b.height / 2, other.y + other.height / 2, 2);
        }
        for (const char* name : {"buttonAddPreAction", "buttonEditPreAction", "buttonDeletePreAction",
                                 "buttonAddPostAction", "buttonEditPostAction", "buttonDeletePostAction"}) {
            SCOPED_TRACE(name);
            auto* button = Find<DialogParts::BorderlessButton>(dialog, name);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->GetBitmap().IsOk());
            EXPECT_TRUE(button->GetBitmapDisabled().IsOk());
            EXPECT_FALSE(button->GetOwnColour().IsOk()) << "drawn flat, as the tools are";
        }
        Click(dialog, "buttonBasicsCancel");
    });
}

// The Filters page says the extension rule once, above both fields; a disabled tool fades
// with its picture as well as its label.
TEST_F(JobDialogTest, FiltersPageSaysItsRuleOnceAndGreysWholeTools)
{
    Edit([](wxDialog* dialog) {
        for (const char* next : {"buttonBasicsNext", "buttonActivitiesNext", "buttonActionsNext"})
            Click(dialog, next);
        gui::Settle();
        for (const char* name : {"textCtrlIncludedFileFilter", "textCtrlExcludedFileFilter"})
            EXPECT_TRUE(Find<wxTextCtrl>(dialog, name)->GetHint().empty()) << name;
        for (const char* name : {"toolbarExcludedFiles", "toolbarExcludedFolders"}) {
            auto* bar = Find<wxToolBar>(dialog, name);
            for (size_t at = 0; at < bar->GetToolsCount(); ++at) {
                const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(at));
                EXPECT_TRUE(tool->GetDisabledBitmap().IsOk()) << name << " " << tool->GetLabel();
            }
        }
        Click(dialog, "buttonFiltersCancel");
    });
}

// A box greyed by a setting says why beside it, and only while it is greyed.
TEST_F(JobDialogTest, AGreyedBoxSaysWhyWhileItIsGreyed)
{
    ConfigManager& config = ConfigManager::Get();
    const bool encryption = config.GetBoolSetting(SettingKey::EnableEncryption, false);
    const bool autoStart = config.GetBoolSetting(SettingKey::AutoStartMinimized, false);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "settings on" : "settings off");
        config.SetSetting(SettingKey::EnableEncryption, on);
        config.SetSetting(SettingKey::AutoStartMinimized, on);
        Edit([on](wxDialog* dialog) {
            const struct {
                const char* box;
                const char* hint;
            } pairs[] = {{"checkBoxEncryptBackups", "staticTextEncryptionHint"},
                         {"checkBoxRunOnSystemStartup", "staticTextStartupHint"}};
            for (const auto& pair : pairs) {
                EXPECT_EQ(Find<wxWindow>(dialog, pair.box)->IsEnabled(), on) << pair.box;
                EXPECT_EQ(Find<wxWindow>(dialog, pair.hint)->IsShown(), !on) << pair.hint;
            }
            Click(dialog, "buttonBasicsCancel");
        });
    }
    config.SetSetting(SettingKey::EnableEncryption, encryption);
    config.SetSetting(SettingKey::AutoStartMinimized, autoStart);
}

TEST_F(JobDialogTest, CancelChangesNothing)
{
    const std::string before = ReadText(m_File);
    const bool saved = Edit([](wxDialog* dialog) {
        TypeAtEnd(Find<wxTextCtrl>(dialog, "textCtrlTitle"), " 2");
        TypeAtEnd(Find<wxStyledTextCtrl>(dialog, "stcDescription"), " and after");
        Click(dialog, "buttonBasicsCancel");
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(before, ReadText(m_File));
    EXPECT_EQ("Before", JobManager::Get().GetJob("Editor Job").Description);
    EXPECT_FALSE(JobManager::Get().HasJob("Editor Job 2"));
}

TEST_F(JobDialogTest, ARefusedTitleKeepsTheEditorOpen)
{
    const std::string before = ReadText(m_File);
    const auto& fixture = gui::GetFixture();
    const bool saved = Edit([&](wxDialog* dialog) {
        auto* title = Find<wxTextCtrl>(dialog, "textCtrlTitle");
        title->SetFocus();
        title->SelectAll();
        gui::Settle();
        wxUIActionSimulator sim;
        sim.Text(fixture.ManualJob.c_str());
        gui::Settle();
        Click(dialog, "buttonBasicsNext");
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_TRUE(title->IsShownOnScreen());  // still on the Basics page
        Click(dialog, "buttonBasicsCancel");
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(before, ReadText(m_File));
}

TEST_F(JobDialogTest, DeletedExclusionIsGoneFromTheSavedJob)
{
    Job job = JobManager::Get().GetJob("Editor Job");
    job.ExcludedFiles = {"/srv/keep.iso", "/srv/drop.iso"};
    JobManager::Get().ReplaceJob(job, job.BackupLocation);
    const bool saved = Edit([](wxDialog* dialog) {
        auto* list = Find<wxListBox>(dialog, "listBoxExcludedFiles");
        ASSERT_EQ(2u, list->GetCount());
        // Delete all does nothing without a selected entry.
        wxCommandEvent all(wxEVT_MENU, JobDialogBase::ID_DELETE_ALL_FILES);
        dialog->ProcessWindowEvent(all);
        ASSERT_EQ(2u, list->GetCount());
        list->SetSelection(1);
        wxCommandEvent remove(wxEVT_MENU, JobDialogBase::ID_DELETE_FILE);
        dialog->ProcessWindowEvent(remove);
        ASSERT_EQ(1u, list->GetCount());
        EXPECT_EQ("/srv/keep.iso", list->GetString(0));
        Click(dialog, "buttonBasicsNext");
        Click(dialog, "buttonActivitiesNext");
        Click(dialog, "buttonActionsNext");
        Click(dialog, "buttonFiltersNext");
        Click(dialog, "buttonSave");
    });
    ASSERT_TRUE(saved);
    const std::string text = ReadText(m_File);
    EXPECT_NE(std::string::npos, text.find("/srv/keep.iso"));
    EXPECT_EQ(std::string::npos, text.find("/srv/drop.iso"));
    EXPECT_EQ(1u, JobManager::Get().GetJob("Editor Job").ExcludedFiles.size());
}

namespace {

// A question answered with `answer`; its message goes to `text`.
class AnswerMessage : public wxExpectModal<wxMessageDialog> {
public:
    AnswerMessage(int answer, wxString& text) : wxExpectModal<wxMessageDialog>(answer), m_Text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_Text = dialog->GetMessage();
        return wxExpectModal<wxMessageDialog>::OnInvoked(dialog);
    }

private:
    wxString& m_Text;
};

}  // namespace

// A job saved with a destination that cannot be written is questioned first: No keeps the
// editor open on the job, Yes saves it.
TEST_F(JobDialogTest, SavingWithAReadOnlyDestinationAsksFirst)
{
    TempDir dir;
    ReadOnlyFolder locked(dir / "locked");
    if (!locked.Ready())
        GTEST_SKIP() << "no folder could be made read-only here";
    Job job = JobManager::Get().GetJob("Editor Job");
    JobManager::Get().ReplaceJob(job, FromFsPath(locked.Path()) + "/");
    wxString refused;
    wxString accepted;
    const bool saved = Edit([&](wxDialog* dialog) {
        for (const char* next : {"buttonBasicsNext", "buttonActivitiesNext", "buttonActionsNext", "buttonFiltersNext"})
            Click(dialog, next);
        wxTEST_DIALOG(gui::PressNamed(dialog, "buttonSave"), AnswerMessage(wxID_NO, refused));
        EXPECT_TRUE(dialog->IsModal()) << "No keeps the editor open";
        wxTEST_DIALOG(gui::PressNamed(dialog, "buttonSave"), AnswerMessage(wxID_YES, accepted));
    });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(refused.StartsWith("The backup destination \"" + FromFsPath(locked.Path()) + "/\" is read-only"))
        << refused;
    EXPECT_EQ(accepted, refused);
    EXPECT_EQ(JobManager::Get().GetJob("Editor Job").BackupLocation, FromFsPath(locked.Path()) + "/");
}

// Edit and Delete act on the picked entry of their list: they are offered only while one is
// picked, on an empty list as on a full one.
TEST_F(JobDialogTest, EntryCommandsAreOfferedOnlyWithAnEntryPicked)
{
    Job job = JobManager::Get().GetJob("Editor Job");
    job.ExcludedFiles = {"/srv/a.iso"};
    job.ExcludedFolders = {"/srv/cache/"};
    job.PreBackupActions = {{BackupActionType::RunCommand, "Run: /bin/sync", "/bin/sync", ""}};
    BackupSchedule schedule;
    schedule.Title = "Nightly";
    schedule.DailyBackupOption = true;
    job.AddBackupSchedule(schedule);
    JobManager::Get().ReplaceJob(job, job.BackupLocation);
    const bool saved = Edit([](wxDialog* dialog) {
        auto* schedules = Find<wxDataViewListCtrl>(dialog, "dvListCtrlSchedules");
        auto* files = Find<wxListBox>(dialog, "listBoxExcludedFiles");
        auto* folders = Find<wxListBox>(dialog, "listBoxExcludedFolders");
        auto* pre = Find<wxListBox>(dialog, "listBoxPreActions");
        auto* post = Find<wxListBox>(dialog, "listBoxPostActions");
        auto* scheduleTools = Find<wxToolBar>(dialog, "toolbarSchedules");
        auto* fileTools = Find<wxToolBar>(dialog, "toolbarExcludedFiles");
        auto* folderTools = Find<wxToolBar>(dialog, "toolbarExcludedFolders");
        for (wxWindow* found : std::initializer_list<wxWindow*>{schedules, files, folders, pre, post, scheduleTools,
                                                                 fileTools, folderTools})
            ASSERT_NE(found, nullptr);
        const auto state = [&] {
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            return std::vector<bool>({scheduleTools->GetToolEnabled(JobDialogBase::ID_EDIT_SCHEDULE),
                            scheduleTools->GetToolEnabled(JobDialogBase::ID_DELETE_SCHEDULE),
                            fileTools->GetToolEnabled(JobDialogBase::ID_DELETE_FILE),
                            fileTools->GetToolEnabled(JobDialogBase::ID_DELETE_ALL_FILES),
                            folderTools->GetToolEnabled(JobDialogBase::ID_DELETE_FOLDER),
                            folderTools->GetToolEnabled(JobDialogBase::ID_DELETE_ALL_FOLDERS),
                            Find<wxButton>(dialog, "buttonEditPreAction")->IsEnabled(),
                            Find<wxButton>(dialog, "buttonDeletePreAction")->IsEnabled(),
                            Find<wxButton>(dialog, "buttonEditPostAction")->IsEnabled(),
                            Find<wxButton>(dialog, "buttonDeletePostAction")->IsEnabled()});
        };
        ASSERT_EQ(schedules->GetItemCount(), 1);
        ASSERT_EQ(post->GetCount(), 0u);
        EXPECT_EQ(state(), std::vector<bool>(10, false)) << "nothing picked";
        schedules->SelectRow(0);
        files->SetSelection(0);
        folders->SetSelection(0);
        pre->SetSelection(0);
        EXPECT_EQ(state(), (std::vector<bool>{true, true, true, true, true, true, true, true, false, false}))
            << "the empty post-action list offers nothing";
    });
    EXPECT_FALSE(saved);
}

// A path handed over by the file manager (the create-job queue) opens the same editor on a
// new job whose only source is that folder; Save adds and writes the job.
TEST_F(JobDialogTest, ACreateJobRequestOpensTheEditorOnANewJobThatBacksUp)
{
    const auto& fixture = gui::GetFixture();
    const fs::path folder = fixture.Root / "create-job" / "Neuer Ordner";
    const fs::path destination = fixture.Root / "create-job-destination";
    WriteFile(folder / "Rechnung für März.txt", "paid");
    fs::create_directories(destination);
    const bool saved = InEditor(
        [&] {
            BackupEngine::Get().m_CreateJobQueue.Push(FromFsPath(folder));
            while (!BackupEngine::Get().m_CreateJobQueue.Empty())
                gui::Frame()->GetPump().Tick();
        },
        [&](wxDialog* dialog) {
            EXPECT_EQ("New job: \"Neuer Ordner\"", dialog->GetTitle());
            Click(dialog, "buttonBasicsNext");
            EXPECT_TRUE(Find<wxWindow>(dialog, "textCtrlTitle")->IsShownOnScreen()) << "no type chosen yet";
            // The refusal's tip may take the first click away.
            auto* documents = Find<wxCheckBox>(dialog, "checkBoxDocuments");
            for (int click = 0; click < 2 && !documents->GetValue(); ++click) {
                Click(dialog, "checkBoxDocuments");
                gui::Settle();
            }
            ASSERT_TRUE(documents->GetValue());
            Click(dialog, "buttonBasicsNext");
            Click(dialog, "buttonActivitiesNext");
            Click(dialog, "buttonActionsNext");
            Click(dialog, "buttonFiltersNext");
            EXPECT_EQ("0 files and 1 folder", Find<wxWindow>(dialog, "staticTextSourcesSummary")->GetLabel());
            auto* picker = Find<wxDirPickerCtrl>(dialog, "dirPickerLocalFolder");
            ASSERT_NE(picker->GetTextCtrl(), nullptr);
            picker->GetTextCtrl()->SelectAll();
            TypeAtEnd(picker->GetTextCtrl(), destination.string().c_str());
            Click(dialog, "buttonSave");
        });
    ASSERT_TRUE(saved);
    const Job job = JobManager::Get().GetJob("Neuer Ordner");
    EXPECT_EQ(job.BackupLocation, WithTrailingSeparator(FromFsPath(destination)));
    ASSERT_EQ(job.BackupSources.size(), 1u);
    EXPECT_EQ(job.BackupSources[0].Path, WithTrailingSeparator(FromFsPath(folder)));
    EXPECT_EQ(job.JobDataType, 3);
    EXPECT_TRUE(fs::exists(ToFsPath(SettingsFileParser::GetJobFilePath("Neuer Ordner"))));
    EXPECT_EQ(s_Editors.size(), 1u) << "one long-lived editor serves every job";

    // The new job backs up the folder.
    ConfigManager::Get().SetSetting(SettingKey::AskBackupCreate, false);
    JobListView::Get().RefreshJobList();
    gui::Frame()->SelectJobInJobManagerList("Neuer Ordner");
    gui::Frame()->RunCommand(ID_RIBBON_FULL_BACKUP);
    const fs::path archives = destination / "Harbell" / "Neuer Ordner";
    EXPECT_TRUE(gui::PumpUntil(
        [&] {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(archives, ec))
                if (entry.path().extension() == ".zip")
                    return !BackupEngine::Get().IsOperationRunning("Neuer Ordner");
            return false;
        },
        60s));
    ConfigManager::Get().SetSetting(SettingKey::AskBackupCreate, true);
    for (wxWindow* window : wxTopLevelWindows)
        if (window != gui::Frame() && window->IsShown() && !dynamic_cast<JobDialog*>(window))
            window->Hide();
}

// The schedule editor's When page, clicked for real: ticking a kind's box enables that
// kind's fields (not only its link does), and a new schedule shows fresh defaults, not
// what the editor's last use left in it.
TEST_F(JobDialogTest, TickingAKindEnablesItsFieldsAndANewScheduleStartsFresh)
{
    Edit([](wxDialog* dialog) {
        Click(dialog, "buttonBasicsNext");
        auto addSchedule = [dialog] {
            wxCommandEvent add(wxEVT_MENU, JobDialogBase::ID_ADD_SCHEDULE);
            dialog->ProcessWindowEvent(add);
        };
        InModal<SchedulesDialog>(addSchedule, [](wxDialog* editor) {
            // The refusal of an empty description can be read whole.
            TypeAtEnd(Find<wxTextCtrl>(editor, "TitleText"), "Tip");
            Click(editor, "BasicsNextButton");
            EXPECT_EQ(gui::ExpectReadableTip(Find<wxWindow>(editor, "DescriptionText"), "tip-schedule-description"),
                      (std::vector<std::string>{"Your schedule description is empty",
                                                "Please provide a schedule description."}));
            static_cast<SchedulesDialog*>(editor)->SelectPage(SchedulePage::When);
            gui::Settle();
            ASSERT_FALSE(Find<wxCheckBox>(editor, "OneTimeCheck")->GetValue());
            for (const char* field : {"OneTimeDate", "OneTimeHourText", "OneTimeMinuteText"})
                EXPECT_FALSE(Find<wxWindow>(editor, field)->IsEnabled()) << field;
            Click(editor, "OneTimeLink");
            ASSERT_TRUE(Find<wxCheckBox>(editor, "OneTimeCheck")->GetValue());
            for (const char* field : {"OneTimeDate", "OneTimeHourText", "OneTimeMinuteText"})
                EXPECT_TRUE(Find<wxWindow>(editor, field)->IsEnabled()) << field;
            gui::SaveScreenArea("schedule-editor-one-time-ticked", editor->GetScreenRect());
            // Leave a repeat of 5 hr 15 min behind.
            Click(editor, "DailyLink");
            EXPECT_FALSE(Find<wxWindow>(editor, "OneTimeDate")->IsEnabled()) << "the other kind's fields";
            Click(editor, "DailyRepeatCheck");
            TypeOver(Find<wxTextCtrl>(editor, "DailyIntervalHourText"), "5");
            TypeOver(Find<wxTextCtrl>(editor, "DailyIntervalMinuteText"), "15");
            EXPECT_EQ("5", Find<wxTextCtrl>(editor, "DailyIntervalHourText")->GetValue());
        });
        InModal<SchedulesDialog>(addSchedule, [](wxDialog* editor) {
            static_cast<SchedulesDialog*>(editor)->SelectPage(SchedulePage::When);
            gui::Settle();
            EXPECT_FALSE(Find<wxCheckBox>(editor, "OneTimeCheck")->GetValue());
            EXPECT_FALSE(Find<wxCheckBox>(editor, "DailyRepeatCheck")->GetValue());
            EXPECT_EQ("1", Find<wxTextCtrl>(editor, "DailyIntervalHourText")->GetValue());
            EXPECT_EQ("0", Find<wxTextCtrl>(editor, "DailyIntervalMinuteText")->GetValue());
            gui::SaveScreenArea("schedule-editor-new-defaults", editor->GetScreenRect());
            EXPECT_EQ(wxString::Format("%d", wxDateTime::Now().GetHour()),
                      Find<wxTextCtrl>(editor, "DailyHourText")->GetValue());
        });
    });
}

// The schedule editor from the job editor's Add tool, filled with real input: a daily
// full backup at 23:05. The job file holds it after Save; time fields keep to their range.
TEST_F(JobDialogTest, AScheduleAddedInTheScheduleEditorIsSavedWithTheJob)
{
    const bool saved = Edit([](wxDialog* dialog) {
        Click(dialog, "buttonBasicsNext");
        auto addSchedule = [dialog] {
            wxCommandEvent add(wxEVT_MENU, JobDialogBase::ID_ADD_SCHEDULE);
            dialog->ProcessWindowEvent(add);
        };
        InModal<SchedulesDialog>(addSchedule, [](wxDialog* editor) {
            EXPECT_EQ("New schedule: \"\"", editor->GetTitle());
            TypeAtEnd(Find<wxTextCtrl>(editor, "TitleText"), "Late night");
            EXPECT_EQ("New schedule: \"Late night\"", editor->GetTitle());
            Click(editor, "BasicsNextButton");
            EXPECT_TRUE(Find<wxWindow>(editor, "TitleText")->IsShownOnScreen()) << "a description is needed";
            // The refusal's tip may take the first click or keys away.
            auto* description = Find<wxStyledTextCtrl>(editor, "DescriptionText");
            for (int attempt = 0; attempt < 2 && description->GetText().empty(); ++attempt) {
                Click(editor, "DescriptionText");
                TypeAtEnd(description, "Every night");
            }
            ASSERT_EQ("Every night", description->GetText());
            Click(editor, "BasicsNextButton");
            Click(editor, "FullBackupCheck");
            Click(editor, "WhatNextButton");
            Click(editor, "DailyLink");
            // The When page keeps the editor's last use: tick the box only when it is not.
            if (!Find<wxCheckBox>(editor, "DailyRunOnceCheck")->GetValue())
                Click(editor, "DailyRunOnceCheck");
            auto* hour = Find<wxTextCtrl>(editor, "DailyHourText");
            TypeOver(hour, "99");
            EXPECT_EQ("23", hour->GetValue()) << "an hour keeps to 0-23";
            TypeOver(Find<wxTextCtrl>(editor, "DailyMinuteText"), "5");
            Click(editor, "SaveButton");
            EXPECT_FALSE(editor->IsModal());
        });
        auto* rows = Find<wxDataViewListCtrl>(dialog, "dvListCtrlSchedules");
        ASSERT_EQ(1, rows->GetItemCount());
        EXPECT_EQ("Late night", rows->GetTextValue(0, 1));
        EXPECT_EQ("Full", rows->GetTextValue(0, 2));
        Click(dialog, "buttonActivitiesNext");
        Click(dialog, "buttonActionsNext");
        Click(dialog, "buttonFiltersNext");
        Click(dialog, "buttonSave");
    });
    ASSERT_TRUE(saved);
    const Job job = JobManager::Get().GetJob("Editor Job");
    ASSERT_EQ(job.BackupSchedules.size(), 1u);
    const BackupSchedule& schedule = job.BackupSchedules[0];
    EXPECT_EQ(schedule.Title, "Late night");
    EXPECT_EQ(schedule.Description, "Every night");
    EXPECT_EQ(schedule.ScheduleType, 0);
    EXPECT_TRUE(schedule.DailyBackupOption);
    EXPECT_TRUE(schedule.OnceFrequency);
    EXPECT_EQ(schedule.StartDateTime.GetHour(), 23);
    EXPECT_EQ(schedule.StartDateTime.GetMinute(), 5);
    EXPECT_EQ(schedule.StartDateTime.GetSecond(), 30);
    EXPECT_TRUE(schedule.Enabled) << "a new active schedule is the job's active one";
    EXPECT_EQ(job.Status, JobStatus::Scheduled);
    const std::string text = ReadText(m_File);
    EXPECT_NE(std::string::npos, text.find("Late night")) << text;
}

// The schedule editor's either/or choices, clicked for real: each click leaves exactly the
// clicked choice of its group ticked, through a kind's box as through its link, and the
// saved schedule has the kind and type picked last.
TEST_F(JobDialogTest, PickingOneChoiceClearsTheOthersAndTheScheduleKeepsIt)
{
    using Group = std::vector<const char*>;
    // Clicks `name` after scrolling its page so that the click lands on it.
    auto clickShown = [](wxDialog* editor, const char* name) {
        auto* control = Find<wxWindow>(editor, name);
        ASSERT_NE(control, nullptr) << name;
        auto* scroll = dynamic_cast<wxScrolledWindow*>(control->GetParent());
        ASSERT_NE(scroll, nullptr) << name;
        const wxRect shown = scroll->GetClientRect();
        if (!shown.Contains(control->GetRect())) {
            int unitX = 0, unitY = 0;
            scroll->GetScrollPixelsPerUnit(&unitX, &unitY);
            const wxPoint at = scroll->CalcUnscrolledPosition(control->GetPosition());
            scroll->Scroll(-1, unitY > 0 ? std::max(0, at.y - shown.height / 2) / unitY : 0);
            gui::Settle();
        }
        Click(editor, name);
    };
    auto expectOnly = [](wxDialog* editor, const Group& group, const char* ticked, const char* after) {
        for (const char* name : group)
            EXPECT_EQ(Find<wxCheckBox>(editor, name)->GetValue(), std::string_view(name) == ticked)
                << name << " after clicking " << after;
    };
    const Group types = {"FullBackupCheck", "MirrorBackupCheck", "DifferentialBackupCheck", "IncrementalBackupCheck",
                         "BackupTestCheck"};
    const Group mirrorOptions = {"MirrorOnlyChangesCheck", "KeepMultipleVersionsCheck"};
    const Group testScopes = {"TestMostRecentCheck", "TestAllCheck"};
    const Group kinds = {"OneTimeCheck", "DailyCheck", "WeeklyCheck", "MonthlyCheck"};
    const Group frequencies = {"WeeklyRunOnceCheck", "WeeklyRepeatCheck"};

    const bool saved = Edit([&](wxDialog* dialog) {
        Click(dialog, "buttonBasicsNext");
        auto addSchedule = [dialog] {
            wxCommandEvent add(wxEVT_MENU, JobDialogBase::ID_ADD_SCHEDULE);
            dialog->ProcessWindowEvent(add);
        };
        InModal<SchedulesDialog>(addSchedule, [&](wxDialog* editor) {
            TypeAtEnd(Find<wxTextCtrl>(editor, "TitleText"), "Mondays");
            Click(editor, "BasicsNextButton");
            auto* description = Find<wxStyledTextCtrl>(editor, "DescriptionText");
            for (int attempt = 0; attempt < 2 && description->GetText().empty(); ++attempt) {
                Click(editor, "DescriptionText");
                TypeAtEnd(description, "Changes since the full one");
            }
            ASSERT_EQ("Changes since the full one", description->GetText());
            Click(editor, "BasicsNextButton");

            // Each click: {clicked, its group, the one left ticked}.
            const struct {
                const char* click;
                const Group* group;
                const char* ticked;
            } whatClicks[] = {
                {"FullBackupCheck", &types, "FullBackupCheck"},
                {"MirrorBackupCheck", &types, "MirrorBackupCheck"},
                {"MirrorOnlyChangesCheck", &mirrorOptions, "MirrorOnlyChangesCheck"},
                {"KeepMultipleVersionsCheck", &mirrorOptions, "KeepMultipleVersionsCheck"},
                {"BackupTestCheck", &types, "BackupTestCheck"},
                {"TestMostRecentCheck", &testScopes, "TestMostRecentCheck"},
                {"TestAllCheck", &testScopes, "TestAllCheck"},
                {"IncrementalBackupCheck", &types, "IncrementalBackupCheck"},
                {"DifferentialBackupCheck", &types, "DifferentialBackupCheck"},
            };
            // A type's own options stay live whichever type is ticked, and keep their ticks.
            auto expectOptionsFollowTheirType = [editor, &mirrorOptions, &testScopes](const char* after) {
                for (const Group* options : {&mirrorOptions, &testScopes})
                    for (const char* option : *options)
                        EXPECT_TRUE(Find<wxWindow>(editor, option)->IsEnabled()) << option << " after " << after;
            };
            expectOptionsFollowTheirType("opening");
            for (const auto& step : whatClicks) {
                clickShown(editor, step.click);
                expectOnly(editor, *step.group, step.ticked, step.click);
                expectOptionsFollowTheirType(step.click);
            }
            EXPECT_TRUE(Find<wxCheckBox>(editor, "KeepMultipleVersionsCheck")->GetValue())
                << "an option keeps its tick while another type is ticked";
            EXPECT_TRUE(Find<wxCheckBox>(editor, "TestAllCheck")->GetValue())
                << "a scope keeps its tick while another type is ticked";
            EXPECT_TRUE(static_cast<SchedulesDialog*>(editor)->IsBackupTypeChosen());
            Click(editor, "WhatNextButton");

            for (const char* kind : kinds)
                ASSERT_FALSE(Find<wxCheckBox>(editor, kind)->GetValue()) << kind << ": a new schedule has no kind";
            // Each kind is one link: a click chooses it alone, a second click keeps it, and
            // only the chosen link wears the chosen mark.
            const struct {
                const char* click;
                const char* ticked;
            } kindClicks[] = {
                {"OneTimeLink", "OneTimeCheck"},
                {"DailyLink", "DailyCheck"},
                {"MonthlyLink", "MonthlyCheck"},
                {"MonthlyLink", "MonthlyCheck"},
                {"OneTimeLink", "OneTimeCheck"},
                {"WeeklyLink", "WeeklyCheck"},
            };
            const char* links[] = {"OneTimeLink", "DailyLink", "WeeklyLink", "MonthlyLink"};
            auto mark = [editor](const char* link) {
                return Find<wxButton>(editor, link)->GetBitmap().ConvertToImage();
            };
            auto sameMark = [](const wxImage& a, const wxImage& b) {
                return a.GetSize() == b.GetSize() &&
                       std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
            };
            for (const auto& step : kindClicks) {
                clickShown(editor, step.click);
                expectOnly(editor, kinds, step.ticked, step.click);
                EXPECT_FALSE(Find<wxWindow>(editor, step.ticked)->IsShown()) << "no second control per kind";
                const wxImage chosen = mark(step.click);
                ASSERT_TRUE(chosen.IsOk()) << step.click;
                std::vector<wxImage> others;
                for (const char* link : links)
                    if (std::string_view(link) != step.click)
                        others.push_back(mark(link));
                for (const wxImage& other : others) {
                    EXPECT_FALSE(sameMark(other, chosen)) << "a second chosen mark after clicking " << step.click;
                    EXPECT_TRUE(sameMark(other, others.front())) << "unchosen marks differ after " << step.click;
                }
            }
            clickShown(editor, "WeeklyRepeatCheck");
            expectOnly(editor, frequencies, "WeeklyRepeatCheck", "WeeklyRepeatCheck");
            clickShown(editor, "WeeklyRunOnceCheck");
            expectOnly(editor, frequencies, "WeeklyRunOnceCheck", "WeeklyRunOnceCheck");
            clickShown(editor, "MondayCheck");
            ASSERT_TRUE(Find<wxCheckBox>(editor, "MondayCheck")->GetValue());
            Click(editor, "SaveButton");
            EXPECT_FALSE(editor->IsModal()) << "the weekly differential schedule is complete";
        });
        auto* rows = Find<wxDataViewListCtrl>(dialog, "dvListCtrlSchedules");
        ASSERT_EQ(1, rows->GetItemCount());
        EXPECT_EQ("Mondays", rows->GetTextValue(0, 1));
        EXPECT_EQ("Differential", rows->GetTextValue(0, 2));
        Click(dialog, "buttonActivitiesNext");
        Click(dialog, "buttonActionsNext");
        Click(dialog, "buttonFiltersNext");
        Click(dialog, "buttonSave");
    });
    ASSERT_TRUE(saved);
    const Job job = JobManager::Get().GetJob("Editor Job");
    ASSERT_EQ(job.BackupSchedules.size(), 1u);
    EXPECT_TRUE(job.TestSchedules.empty()) << "one record handed back";
    const BackupSchedule& schedule = job.BackupSchedules[0];
    EXPECT_EQ(schedule.Title, "Mondays");
    EXPECT_EQ(schedule.ScheduleType, 1) << "differential";
    EXPECT_EQ((std::array{schedule.OneTimeBackupOption, schedule.DailyBackupOption, schedule.WeeklyBackupOption,
                          schedule.MonthlyBackupOption}),
              (std::array{false, false, true, false}));
    EXPECT_TRUE(schedule.OnceFrequency);
    EXPECT_FALSE(schedule.RepeatedFrequency);
    EXPECT_EQ(schedule.JobDays, (std::vector<wxString>{"Monday"}));
    // The job file read back holds the same.
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(m_File, "UTF-8"));
    ASSERT_NE(document.GetRoot(), nullptr);
    Job reread;
    SettingsFileParser::ReadJob(document.GetRoot()->GetChildren(), reread);
    ASSERT_EQ(reread.BackupSchedules.size(), 1u);
    EXPECT_EQ(reread.BackupSchedules[0].ScheduleType, 1);
    EXPECT_TRUE(reread.BackupSchedules[0].WeeklyBackupOption);
    EXPECT_FALSE(reread.BackupSchedules[0].MonthlyBackupOption);
    EXPECT_EQ(reread.BackupSchedules[0].JobDays, (std::vector<wxString>{"Monday"}));
}

namespace {

// Restores the two settings that grey editor boxes when the test ends.
class GreyingSettings {
public:
    GreyingSettings(bool encryption, bool autoStart)
        : m_Encryption(ConfigManager::Get().GetBoolSetting(SettingKey::EnableEncryption, false)),
          m_AutoStart(ConfigManager::Get().GetBoolSetting(SettingKey::AutoStartMinimized, false))
    {
        ConfigManager::Get().SetSetting(SettingKey::EnableEncryption, encryption);
        ConfigManager::Get().SetSetting(SettingKey::AutoStartMinimized, autoStart);
    }
    ~GreyingSettings()
    {
        ConfigManager::Get().SetSetting(SettingKey::EnableEncryption, m_Encryption);
        ConfigManager::Get().SetSetting(SettingKey::AutoStartMinimized, m_AutoStart);
    }

private:
    bool m_Encryption;
    bool m_AutoStart;
};

void SaveFromBasics(wxDialog* dialog)
{
    for (const char* button : {"buttonBasicsNext", "buttonActivitiesNext", "buttonActionsNext", "buttonFiltersNext",
                               "buttonSave"})
        Click(dialog, button);
}

}  // namespace

// Every stored member away from its default goes through the file, the editor's controls
// and the file again unchanged; the two greyed boxes keep what the job had.
TEST_F(JobDialogTest, EveryFieldSurvivesTheFileAndTheEditorByteForByte)
{
    const GreyingSettings greyed(false, false);
    Job job = JobManager::Get().GetJob(m_Title);
    job.Description = "Every field";
    job.ArchiveCompressionLevel = 8;
    job.JobDataType = 2;
    job.UseVss = false;  // Save sets both: a job saved once in the editor has them so
    job.FileComparisonMode = 0;
    job.EncryptBackups = true;      // greyed: kept
    job.RunOnSystemStartup = true;  // greyed: kept
    job.RunOnPowerResumed = true;
    job.RunOnDeviceConnected = true;
    job.ExcludeFilesGreaterThanFilter = 700;
    job.ExcludeFilesLessThanFilter = 3;
    job.IncludedFileFilter = "*.odt, *.txt";
    job.ExcludedFileFilter = "*.bak";
    for (const JobField& field : JobFieldTable()) {
        if (!field.Control)
            continue;
        EXPECT_NE(field.Write(job), field.Write(Job())) << field.Name << " keeps its default: no test of it";
    }
    ASSERT_TRUE(SettingsFileParser::SaveJob(job));
    JobManager::Get().EraseJob(job.Title);
    ASSERT_EQ(SettingsFileParser::LoadJobFromFile(m_File), JobLoadOutcome::Added);
    const std::string before = ReadText(m_File);

    ASSERT_TRUE(Edit([](wxDialog* dialog) {
        EXPECT_FALSE(Find<wxWindow>(dialog, "checkBoxEncryptBackups")->IsEnabled());
        EXPECT_FALSE(Find<wxWindow>(dialog, "checkBoxRunOnSystemStartup")->IsEnabled());
        SaveFromBasics(dialog);
    }));
    EXPECT_EQ(before, ReadText(m_File));
}

// Each control writes its own member: a value set in one control reaches that member
// and no other. Every control of the job's field table has a row here.
TEST_F(JobDialogTest, EachFieldControlWritesItsOwnMember)
{
    const GreyingSettings enabled(true, true);
    const fs::path elsewhere = gui::GetFixture().Destination.parent_path() / "Elsewhere";
    fs::create_directories(elsewhere);
    const wxString elsewhereText = wxString::FromUTF8(elsewhere.string());
    const auto box = [](const char* name, bool value) {
        return [name, value](wxWindow* dialog) { Find<wxCheckBox>(dialog, name)->SetValue(value); };
    };
    const struct Row {
        const char* controls;  // as the field table names them
        std::function<void(wxWindow*)> set;
        std::function<bool(const Job&)> holds;
    } rows[] = {
        {"textCtrlTitle", [](wxWindow* d) { Find<wxTextCtrl>(d, "textCtrlTitle")->ChangeValue("Editor Job 2"); },
         [](const Job& j) { return j.Title == "Editor Job 2"; }},
        {"stcDescription", [](wxWindow* d) { Find<wxStyledTextCtrl>(d, "stcDescription")->SetText("Said otherwise"); },
         [](const Job& j) { return j.Description == "Said otherwise"; }},
        {"dirPickerLocalFolder",
         [&](wxWindow* d) { Find<wxDirPickerCtrl>(d, "dirPickerLocalFolder")->SetPath(elsewhereText); },
         [&](const Job& j) { return j.BackupLocation == elsewhereText + "/"; }},
        {"sliderCompression", [](wxWindow* d) { Find<wxSlider>(d, "sliderCompression")->SetValue(1); },
         [](const Job& j) { return j.ArchiveCompressionLevel == 1; }},
        {"checkBoxImages checkBoxAudio checkBoxVideo checkBoxDocuments checkBoxOther",
         [](wxWindow* d) {
             Find<wxCheckBox>(d, "checkBoxDocuments")->SetValue(false);
             Find<wxCheckBox>(d, "checkBoxAudio")->SetValue(true);
         },
         [](const Job& j) { return j.JobDataType == 1; }},
        {"checkBoxEncryptBackups", box("checkBoxEncryptBackups", true), [](const Job& j) { return j.EncryptBackups; }},
        {"checkBoxRunOnPowerResumed", box("checkBoxRunOnPowerResumed", true),
         [](const Job& j) { return j.RunOnPowerResumed; }},
        {"checkBoxRunOnSystemStartup", box("checkBoxRunOnSystemStartup", true),
         [](const Job& j) { return j.RunOnSystemStartup; }},
        {"checkBoxRunOnDeviceConnected", box("checkBoxRunOnDeviceConnected", true),
         [](const Job& j) { return j.RunOnDeviceConnected; }},
        {"spinCtrlExcludeGreaterThan",
         [](wxWindow* d) { Find<wxSpinCtrl>(d, "spinCtrlExcludeGreaterThan")->SetValue(900); },
         [](const Job& j) { return j.ExcludeFilesGreaterThanFilter == 900; }},
        {"spinCtrlExcludeLessThan", [](wxWindow* d) { Find<wxSpinCtrl>(d, "spinCtrlExcludeLessThan")->SetValue(4); },
         [](const Job& j) { return j.ExcludeFilesLessThanFilter == 4; }},
        {"textCtrlIncludedFileFilter",
         [](wxWindow* d) { Find<wxTextCtrl>(d, "textCtrlIncludedFileFilter")->ChangeValue("*.odt"); },
         [](const Job& j) { return j.IncludedFileFilter == "*.odt"; }},
        {"textCtrlExcludedFileFilter",
         [](wxWindow* d) { Find<wxTextCtrl>(d, "textCtrlExcludedFileFilter")->ChangeValue("*.tmp"); },
         [](const Job& j) { return j.ExcludedFileFilter == "*.tmp"; }},
    };
    std::set<std::string> tested;
    for (const Row& row : rows)
        tested.insert(row.controls);
    for (const JobField& field : JobFieldTable()) {
        if (!field.Control)
            continue;
        EXPECT_TRUE(tested.count(field.Control)) << field.Name << " has no row";
    }

    const Job original = JobManager::Get().GetJob(m_Title);
    for (const Row& row : rows)
        ASSERT_FALSE(row.holds(original)) << row.controls << ": the row must change its member";
    const auto stored = [] {
        return JobManager::Get().GetJob(JobManager::Get().HasJob("Editor Job 2") ? "Editor Job 2" : "Editor Job");
    };
    for (const Row& changed : rows) {
        SCOPED_TRACE(changed.controls);
        ASSERT_TRUE(Edit([&](wxDialog* dialog) {
            changed.set(dialog);
            SaveFromBasics(dialog);
        }));
        const Job saved = stored();
        for (const Row& row : rows)
            EXPECT_EQ(row.holds(saved), &row == &changed) << row.controls;
        JobManager::Get().DeleteJobFile(saved);
        JobManager::Get().EraseJob(saved.Title);
        ASSERT_TRUE(JobManager::Get().AddJob(original));
    }
}
