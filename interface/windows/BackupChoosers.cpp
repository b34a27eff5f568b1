#include "interface/windows/BackupChoosers.h"

#include "interface/common/ListParts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/common/PathRenderer.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/richmsgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "core/app/AnalyticsManager.h"
#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/common/ShownWords.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

void Paint(wxDialog* dialog, std::initializer_list<wxWindow*> accents)
{
    ApplySchemeBackground(dialog);
    for (wxWindow* window : accents)
        if (window)
            ApplyAccentBackground(window);
    dialog->Refresh();
}

}  // namespace

bool ConfirmUnlessSilenced(wxWindow* parent, const wxString& question, const char* settingKey)
{
    ConfigManager& settings = ConfigManager::Get();
    if (!settings.GetBoolSetting(settingKey, true))
        return true;
    wxRichMessageDialog dialog(parent, question, wxGetTranslation("Confirm Action:"),
                               wxYES_NO | wxYES_DEFAULT | wxICON_INFORMATION | wxCENTRE);
    dialog.ShowCheckBox(wxGetTranslation("Don't show this again."), false);
    TranslateButtons(dialog);
    const bool yes = dialog.ShowModal() == wxID_YES;
    if (dialog.IsCheckBoxChecked())
        settings.SetSetting(settingKey, false);
    return yes;
}

SelectUserBackupDestinationDialog::SelectUserBackupDestinationDialog()
{
    Paint(this, {m_ContinueButton, m_CancelButton, m_BrowseButton});
    DialogParts::KeepChooserAtValue(m_pDestinationPicker);
}

void SelectUserBackupDestinationDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    m_ContinueButton->Enable(!m_pDestinationPicker->GetPath().empty());
}

BackupSelectorDialog::BackupSelectorDialog(const wxString& title, const SnapshotMap& snapshots)
    : m_Snapshots(snapshots)
{
    Paint(this, {m_RestoreButton, m_CancelButton});
    UseReadableListHeaders();
    SetTitle(title);
    FillSnapshotList();
    const std::vector<CellFit> fits = {CellFit::Whole, CellFit::Whole, CellFit::CutEnd, CellFit::CutMiddle};
    // Wide enough for the paths whole where the screen allows it.
    const int most = wxDisplay(this).GetClientArea().width - (GetSize().x - m_SnapshotList->GetSize().x) -
                     FromDIP(40);
    const int whole = WholeListWidth(m_SnapshotList, ListContents(m_SnapshotList, fits));
    if (whole > m_SnapshotList->GetMinSize().x) {
        m_SnapshotList->SetMinSize(wxSize(std::min(whole, most), m_SnapshotList->GetMinSize().y));
        const wxSize before = GetSize();  // as fitted or restored
        GetSizer()->SetSizeHints(this);
        SetSize(std::max(before.x, GetSize().x), std::max(before.y, GetSize().y));
        if (GetSize().x > before.x)
            Centre(wxBOTH);
    }
    FitListToRows(m_SnapshotList, fits);
    ShowCutTextTips(m_SnapshotList, 3);  // the backup's whole path where its cell is cut
    // A list that takes the focus first selects its first row by itself: the user's choice
    // would be made for them.
    m_CancelButton->SetFocus();
}

void BackupSelectorDialog::FillSnapshotList()
{
    m_SnapshotList->DeleteAllItems();
    for (const auto& [created, entry] : m_Snapshots) {
        wxVector<wxVariant> row;
        row.push_back(ShownBackupKind(entry.Type));
        row.push_back(FormatDateTime(created));  // as the backup list shows it
        row.push_back(entry.Notes);
        row.push_back(entry.Path);
        m_SnapshotList->AppendItem(row);
    }
    m_SnapshotList->UnselectAll();
}

void BackupSelectorDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    m_RestoreButton->Enable(m_SnapshotList->GetSelectedRow() != wxNOT_FOUND);
}

void BackupSelectorDialog::OnRestore(wxCommandEvent&)
{
    const int row = m_SnapshotList->GetSelectedRow();
    if (row == wxNOT_FOUND)
        return;
    m_SelectedSnapshotType = m_SnapshotList->GetTextValue(row, 0);
    m_SelectedBackupPath = m_SnapshotList->GetTextValue(row, 3);
    EndModal(wxID_OK);
}

CreateSmartBackupDialog::CreateSmartBackupDialog(Job& job) : m_Job(job)
{
    AnalyticsManager::Get().SendScreenview("CreateSmartBackupDialog\\");
    Paint(this, {m_DifferentialButton, m_IncrementalButton, m_CancelButton});
}

void CreateSmartBackupDialog::StartBackup(bool differential)
{
    const wxString question = differential ? wxGetTranslation("Create differential backup?")
                                           : wxGetTranslation("Create incremental backup?");
    if (!ConfirmUnlessSilenced(this, question, SettingKey::AskBackupCreate))
        return;
    if (differential)
        BackupEngine::Get().CreateDifferentialBackup(m_Job);
    else
        BackupEngine::Get().CreateIncrementalBackup(m_Job);
    EndModal(wxID_CANCEL);
}

BackupNotesDialog::BackupNotesDialog(const wxString& jobTitle, const BackupNote& note)
{
    AnalyticsManager::Get().SendScreenview("EditBackupNotesDialog\\");
    wxDialog::SetTitle(wxGetTranslation("Backup Notes"));
    Paint(this, {m_SaveButton, m_CancelButton});
    m_Editor->SetScrollWidth(1);
    m_Editor->SetScrollWidthTracking(true);
    DialogParts::TrackScrollWidthFromField(m_Editor);
    SetTitle(wxString::Format(wxGetTranslation("Editing backup note for: \"%s\""), jobTitle));
    m_HeadingText->SetLabelText(wxString::Format(wxGetTranslation("Notes on a backup of \"%s\""), jobTitle));
    if (note.Note != wxGetTranslation("No Notes Saved"))
        m_Editor->SetText(note.Note);
    m_LastSavedText->SetLabel(wxString::Format(wxGetTranslation("Last saved on: %s"),
                                               note.LastSaved.IsValid() ? FormatDateTime(note.LastSaved)
                                                                        : wxString("N/A")));
}

wxString BackupNotesDialog::GetLastSavedText() const { return m_LastSavedText->GetLabel(); }
wxString BackupNotesDialog::GetHeadingText() const { return m_HeadingText->GetLabelText(); }

void BackupNotesDialog::OnSave(wxCommandEvent&)
{
    m_NoteText = m_Editor->GetText();
    EndModal(wxID_OK);
}
