// The small modal windows of a backup's life, each in a real modal loop or answered through
// the toolkit's dialog hook while the real program runs: the text entry, the destination
// chooser (a backup of a job without a destination goes where the user chose), the snapshot
// chooser, the smart-backup chooser and the notes editor.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/dataview.h>
#include <wx/filepicker.h>
#include <wx/richmsgdlg.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "core/backup/BackupEngine.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/RunningActivity.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/common/PathRenderer.h"
#include "interface/windows/BackupChoosers.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"

using namespace std::chrono_literals;

namespace {

void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Runs the dialog's real modal loop; `act` runs inside it.
int RunModal(wxDialog& dialog, std::function<void()> act)
{
    dialog.CallAfter([act = std::move(act)] { act(); });
    return dialog.ShowModal();
}

size_t CountArchives(const fs::path& folder)
{
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        count += entry.path().extension() == ".zip";
    return count;
}

TEST(TextEntryDialogTest, OpensSelectedOkTakesTheTextCancelKeepsTheValue)
{
    {
        HarbTextEntryDialog dialog(nullptr, "Enter a new title: ", "Edit title", "Old title");
        EXPECT_EQ(dialog.GetTitle(), "Edit title");
        EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
        long from = -1, to = -1;
        dialog.GetTextCtrl()->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 9) << "typing replaces the whole value";
        const int result = RunModal(dialog, [&] {
            dialog.GetTextCtrl()->SetValue("Typed but cancelled");
            Click(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL)));
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(dialog.GetValue(), "Old title");
    }
    for (const wxString& typed : {wxString("Neuer Titel ä"), wxString()}) {
        HarbTextEntryDialog dialog(nullptr, "Enter a new description: ", "Edit description", "Old");
        const int result = RunModal(dialog, [&] {
            dialog.GetTextCtrl()->SetValue(typed);
            Click(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.GetValue(), typed) << "an empty text is accepted too";
    }
}

TEST(DestinationChooserTest, ContinueFollowsTheFolderFieldAndTheCloseBoxCancels)
{
    SelectUserBackupDestinationDialog dialog;
    EXPECT_EQ(dialog.GetTitle(), "Select Backup Destination");
    EXPECT_FALSE(dialog.m_pPermanentCheckBox->GetValue());
    const int result = RunModal(dialog, [&] {
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.GetContinueButton()->IsEnabled());
        dialog.m_pDestinationPicker->SetPath("x");
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(dialog.GetContinueButton()->IsEnabled()) << "any text, existing or not";
        dialog.m_pDestinationPicker->SetPath("");
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.GetContinueButton()->IsEnabled());
        dialog.m_pPermanentCheckBox->SetValue(true);
        dialog.Close();
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// The destination chooser, answered: `permanent` ticks the box.
class ChooseDestination : public wxExpectModalBase<SelectUserBackupDestinationDialog> {
public:
    ChooseDestination(const fs::path& folder, bool permanent, int result = wxID_OK)
        : m_Folder(folder), m_Permanent(permanent), m_Result(result)
    {
    }

protected:
    int OnInvoked(SelectUserBackupDestinationDialog* dialog) const override
    {
        dialog->m_pDestinationPicker->SetPath(wxString::FromUTF8(m_Folder.string()));
        dialog->m_pPermanentCheckBox->SetValue(m_Permanent);
        return m_Result;
    }

private:
    fs::path m_Folder;
    bool m_Permanent;
    int m_Result;
};

TEST(DestinationChooserTest, ABackupWithoutDestinationGoesWhereTheUserChose)
{
    ASSERT_NE(gui::Frame(), nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ConfigManager::Get().SetSetting(SettingKey::AskBackupCreate, false);
    const gui::Fixture& fixture = gui::GetFixture();
    const fs::path source = fixture.Root / "no-destination-source";
    WriteFile(source / "a.txt", "alpha");
    const wxString title = "No Destination Job";
    Job job = gui::MakeManualJob(title.utf8_string(), source, fixture.Root);
    job.BackupLocation.clear();
    ASSERT_TRUE(JobManager::Get().AddJob(job));

    const fs::path once = fixture.Root / "chosen-once";
    const fs::path kept = fixture.Root / "chosen-kept";
    fs::create_directories(once);
    fs::create_directories(kept);
    job = JobManager::Get().GetJob(title);
    wxTEST_DIALOG(BackupEngine::Get().CreateFullBackup(job), ChooseDestination(once, false));
    ASSERT_TRUE(gui::PumpUntil([&] { return CountArchives(once) == 1 && !FindRunningActivity(); }, 120s));
    EXPECT_TRUE(JobManager::Get().GetJob(title).BackupLocation.empty()) << "used for this backup only";

    // Asked again; kept this time, in the job and its file.
    job = JobManager::Get().GetJob(title);
    wxTEST_DIALOG(BackupEngine::Get().CreateFullBackup(job), ChooseDestination(kept, true));
    ASSERT_TRUE(gui::PumpUntil([&] { return CountArchives(kept) == 1 && !FindRunningActivity(); }, 120s));
    EXPECT_FALSE(JobManager::Get().GetJob(title).BackupLocation.empty());
    EXPECT_NE(ReadFile(fs::path(SettingsFileParser::GetJobFilePath(title).utf8_string())).find(kept.string()),
              std::string::npos)
        << "the job file keeps the destination";

    // Cancelled: nothing starts.
    Job other = gui::MakeManualJob("No Destination Either", source, fixture.Root);
    other.BackupLocation.clear();
    ASSERT_TRUE(JobManager::Get().AddJob(other));
    other = JobManager::Get().GetJob("No Destination Either");
    wxTEST_DIALOG(BackupEngine::Get().CreateFullBackup(other),
                  ChooseDestination(kept, true, wxID_CANCEL));
    EXPECT_FALSE(BackupEngine::Get().IsOperationRunning("No Destination Either"));
    ConfigManager::Get().SetSetting(SettingKey::AskBackupCreate, true);
}

SnapshotMap ThreeVersions()
{
    SnapshotMap versions;
    versions[wxDateTime(5, wxDateTime::Mar, 2020, 14, 7, 9)] = {"/b/_i2.zip", "Incremental", "No Notes Saved"};
    versions[wxDateTime(1, wxDateTime::Jan, 2020, 8, 0, 0)] = {"/b/_f1.zip", "Full", "first"};
    versions[wxDateTime(2, wxDateTime::Feb, 2020, 9, 30, 0)] = {"/b/_d1.zip", "Differential", "No Notes Saved"};
    return versions;
}

TEST(SnapshotChooserTest, ListsOldestFirstAndRestoresOnlyASelectedRow)
{
    BackupSelectorDialog dialog("Restore Snapshot of: \"/home/a.txt\"", ThreeVersions());
    EXPECT_EQ(dialog.GetTitle(), "Restore Snapshot of: \"/home/a.txt\"");
    EXPECT_TRUE(dialog.HasFlag(wxSTAY_ON_TOP));
    wxDataViewListCtrl* list = dialog.GetSnapshotList();
    ASSERT_EQ(list->GetItemCount(), 3);
    const char* expected[3][4] = {{"Full", "01/01/2020 - 08:00 AM", "first", "/b/_f1.zip"},
                                  {"Differential", "02/02/2020 - 09:30 AM", "No Notes Saved", "/b/_d1.zip"},
                                  {"Incremental", "05/03/2020 - 02:07 PM", "No Notes Saved", "/b/_i2.zip"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(list->GetTextValue(row, column), expected[row][column]) << row << "," << column;
    EXPECT_EQ(list->GetSelectedRow(), wxNOT_FOUND);
    for (unsigned column = 0; column < list->GetColumnCount(); ++column)
        EXPECT_EQ(list->GetColumn(column)->GetAlignment(), wxALIGN_LEFT) << "cells start where their headers do";

    const int result = RunModal(dialog, [&] {
        gui::PumpUntil([&] { return dialog.IsShownOnScreen(); }, 10s);
        gui::Settle();  // shown and focused
        EXPECT_EQ(list->GetSelectedRow(), wxNOT_FOUND) << "nothing chosen for the user";
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.GetRestoreButton()->IsEnabled());
        Click(dialog.GetRestoreButton());  // nothing selected: nothing happens
        list->SelectRow(1);
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(dialog.GetRestoreButton()->IsEnabled());
        Click(dialog.GetRestoreButton());
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.m_SelectedSnapshotType, "Differential");
    EXPECT_EQ(dialog.m_SelectedBackupPath, "/b/_d1.zip");

    BackupSelectorDialog closed("t", ThreeVersions());
    EXPECT_EQ(RunModal(closed, [&] { closed.Close(); }), wxID_CANCEL);
    EXPECT_TRUE(closed.m_SelectedBackupPath.empty());
    EXPECT_TRUE(closed.m_SelectedSnapshotType.empty());
}

// Backups of one job made in one minute read alike in the date column: their files' own
// names tell them apart. The column shows where each is stored, its whole path where the
// screen has room for it, and the chosen row's path is the stored one.
TEST(SnapshotChooserTest, BackupsMadeInOneMinuteReadApartByTheirStoredPaths)
{
    const wxString folder = "/media/ann/Backup Disk of the Family/Harbell/Family Photos of the Summer/";
    SnapshotMap versions;
    versions[wxDateTime(25, wxDateTime::Dec, 2026, 14, 21, 4)] = {folder + "_fPhotos_25-12-2026-14-21-04.zip", "Full",
                                                                  "No Notes Saved"};
    versions[wxDateTime(25, wxDateTime::Dec, 2026, 14, 21, 40)] = {folder + "_fPhotos_25-12-2026-14-21-40.zip", "Full",
                                                                   "No Notes Saved"};
    versions[wxDateTime(25, wxDateTime::Dec, 2026, 14, 30, 0)] = {folder + "_iPhotos_25-12-2026-14-30-00.zip",
                                                                  "Incremental", "No Notes Saved"};
    BackupSelectorDialog dialog("t", versions);
    wxDataViewListCtrl* list = dialog.GetSnapshotList();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_NE(dynamic_cast<WholePathRenderer*>(list->GetColumn(3)->GetRenderer()), nullptr);
    const int result = RunModal(dialog, [&] {
        gui::PumpUntil([&] { return dialog.IsShownOnScreen(); }, 10s);
        gui::Settle();
        wxClientDC dc(list->GetMainWindow());
        dc.SetFont(list->GetFont());
        const int room = list->GetColumn(3)->GetWidth() - list->FromDIP(PathRenderer::kMargin);
        for (int row = 0; row < 3; ++row) {
            const wxString path = list->GetTextValue(row, 3);
            EXPECT_EQ(PathRenderer::MiddleCutPath(path, dc, room), path) << "whole on a wide screen: " << row;
        }
        list->SelectRow(1);
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        Click(dialog.GetRestoreButton());
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.m_SelectedBackupPath, folder + "_fPhotos_25-12-2026-14-21-40.zip");
}

// The "Create ... backup?" question: ticks "Don't show this again." when asked to.
class AnswerQuestion : public wxExpectModalBase<wxRichMessageDialog> {
public:
    AnswerQuestion(int answer, bool tick, wxString* question) : m_Answer(answer), m_Tick(tick), m_Question(question) {}

protected:
    int OnInvoked(wxRichMessageDialog* dialog) const override
    {
        *m_Question = dialog->GetMessage();
        if (m_Tick)
            dialog->ShowCheckBox(dialog->GetCheckBoxText(), true);
        return m_Answer;
    }

private:
    int m_Answer;
    bool m_Tick;
    wxString* m_Question;
};

TEST(SmartBackupChooserTest, AskedOrNotTheChosenBackupStartsAndTheWindowCloses)
{
    ASSERT_NE(gui::Frame(), nullptr);
    ASSERT_TRUE(gui::WaitForStartupBackup());
    ASSERT_TRUE(gui::PumpUntil([] { return !FindRunningActivity(); }, 120s));
    const gui::Fixture& fixture = gui::GetFixture();
    const fs::path source = fixture.Root / "smart-source";
    const fs::path destination = fixture.Root / "smart-destination";
    WriteFile(source / "a.txt", "alpha");
    const wxString title = "Smart Job";
    ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(title.utf8_string(), source, destination)));
    ConfigManager& settings = ConfigManager::Get();
    settings.SetSetting(SettingKey::AskBackupCreate, true);
    Job job = JobManager::Get().GetJob(title);

    // "No" with the box ticked: nothing starts, the window stays, the question is off.
    {
        CreateSmartBackupDialog dialog(job);
        EXPECT_EQ(dialog.GetTitle(), "Create Smart Backup");
        wxString question;
        bool openAfterNo = false;
        const int result = RunModal(dialog, [&] {
            wxTEST_DIALOG(Click(dialog.GetDifferentialButton()), AnswerQuestion(wxID_NO, true, &question));
            openAfterNo = dialog.IsModal();
            // Now without a question: the differential starts (a full one, as the job has
            // none yet) and the window closes.
            Click(dialog.GetDifferentialButton());
        });
        EXPECT_EQ(question, "Create differential backup?");
        EXPECT_TRUE(openAfterNo);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_FALSE(settings.GetBoolSetting(SettingKey::AskBackupCreate, true));
    }
    ASSERT_TRUE(gui::PumpUntil([&] { return CountArchives(destination) == 1 && !FindRunningActivity(); }, 120s));

    // "Yes" with the box left alone: the incremental starts, the question stays on.
    settings.SetSetting(SettingKey::AskBackupCreate, true);
    WriteFile(source / "b.txt", "beta");
    job = JobManager::Get().GetJob(title);
    {
        CreateSmartBackupDialog dialog(job);
        wxString question;
        const int result = RunModal(dialog, [&] {
            wxTEST_DIALOG(Click(dialog.GetIncrementalButton()), AnswerQuestion(wxID_YES, false, &question));
        });
        EXPECT_EQ(question, "Create incremental backup?");
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(settings.GetBoolSetting(SettingKey::AskBackupCreate, false));
    }
    ASSERT_TRUE(gui::PumpUntil([&] { return CountArchives(destination) == 2 && !FindRunningActivity(); }, 120s));
    const Job done = JobManager::Get().GetJob(title);
    std::vector<wxString> types;
    for (const auto& [created, backup] : done.Backups)
        types.push_back(backup.Type);
    EXPECT_EQ(types, (std::vector<wxString>{"Full", "Incremental"}));
}

TEST(NotesEditorTest, ShowsTheNoteAndWhenSavedAndReturnsTheEditedText)
{
    struct Case {
        const char* name;
        wxString note;
        wxDateTime saved;
        wxString editor;
        wxString lastSaved;
    };
    const Case cases[] = {
        {"no note yet", wxString(), wxDateTime(), wxString(), "Last saved on: N/A"},
        {"placeholder", "No Notes Saved", wxDateTime(), wxString(), "Last saved on: N/A"},
        {"kept note", "Before the move\nsecond line", wxDateTime(5, wxDateTime::Mar, 2020, 14, 7, 9),
         "Before the move\nsecond line", "Last saved on: 05/03/2020 - 02:07 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupNote note;
        note.Note = c.note;
        note.LastSaved = c.saved;
        BackupNotesDialog dialog("Family Photos", note);
        EXPECT_EQ(dialog.GetTitle(), "Editing backup note for: \"Family Photos\"");
        // The window's own heading names the job too, for a title bar the desktop may cut.
        EXPECT_EQ(dialog.GetHeadingText(), "Notes on a backup of \"Family Photos\"");
        EXPECT_EQ(dialog.GetEditor()->GetText(), c.editor);
        EXPECT_EQ(dialog.GetLastSavedText(), c.lastSaved);
        EXPECT_EQ(dialog.GetEditor()->GetWrapMode(), wxSTC_WRAP_NONE);
    }
    {
        // The time of the last save in the interface language's form, as the lists show times.
        gui::ScopedGermanCatalogue german;
        ASSERT_TRUE(german.Loaded());
        BackupNote kept;
        kept.Note = "Vor dem Umzug";
        kept.LastSaved = wxDateTime(5, wxDateTime::Mar, 2020, 14, 7, 9);
        BackupNotesDialog dialog("Family Photos", kept);
        EXPECT_EQ(dialog.GetLastSavedText(), "Zuletzt gespeichert am: 05.03.2020, 14:07");
        SnapshotMap one;
        one[kept.LastSaved] = {"/b/_f1.zip", "Full", "first"};
        BackupSelectorDialog chooser("t", one);
        EXPECT_EQ(chooser.GetSnapshotList()->GetTextValue(0, 1), "05.03.2020, 14:07");
    }
    BackupNote note;
    note.Note = "old";
    BackupNotesDialog saved("Job", note);
    const int result = RunModal(saved, [&] {
        saved.GetEditor()->SetText(wxString(400, 'x') + "\nä");
        Click(dynamic_cast<wxButton*>(saved.GetDefaultItem()));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(saved.m_NoteText, wxString(400, 'x') + "\nä");

    BackupNotesDialog emptied("Job", note);
    EXPECT_EQ(RunModal(emptied, [&] {
                  emptied.GetEditor()->ClearAll();
                  Click(dynamic_cast<wxButton*>(emptied.GetDefaultItem()));
              }),
              wxID_OK);
    EXPECT_TRUE(emptied.m_NoteText.empty());

    BackupNotesDialog cancelled("Job", note);
    EXPECT_EQ(RunModal(cancelled, [&] {
                  cancelled.GetEditor()->SetText("changed");
                  cancelled.Close();
              }),
              wxID_CANCEL);
    EXPECT_TRUE(cancelled.m_NoteText.empty());
}

// Lines narrower than the editor leave nothing to scroll to its right: no horizontal range
// beyond the field, and nothing drawn over its right end (the toolkit shades a scrolled
// area's edge when it takes the content for scrolled past it).
TEST(NotesEditorTest, ShortLinesLeaveNothingToScrollSideways)
{
    BackupNote note;
    note.Note = "Before moving the photos to the new disk.\nThe 2024 folder is complete.";
    auto* dialog = new BackupNotesDialog("Family Photos", note);
    dialog->Show();
    gui::Settle();
    wxStyledTextCtrl* editor = dialog->GetEditor();
    const int range = editor->GetScrollRange(wxHORIZONTAL);
    const int page = editor->GetScrollThumb(wxHORIZONTAL);
    EXPECT_EQ(range, page) << "editor " << editor->GetClientSize().x << " wide";
    const wxRect area = editor->GetScreenRect();
    wxBitmap picture(area.width, area.height, 24);
    {
        wxMemoryDC memory(picture);
        wxScreenDC screen;
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    const wxImage image = picture.ConvertToImage();
    const std::string background = gui::Rgb(editor->StyleGetBackground(wxSTC_STYLE_DEFAULT));
    for (int x = area.width * 3 / 4; x < area.width - 2; x += 4)
        EXPECT_EQ(gui::At(image, x, area.height - 4), background) << "at " << x;
    dialog->Destroy();
    gui::Settle();
}

}  // namespace
