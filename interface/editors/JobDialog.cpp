#include "interface/editors/JobDialog.h"

#include <algorithm>
#include <stdexcept>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/filepicker.h>
#include <wx/listbook.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/richtooltip.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/arrstr.h>

#include "core/app/AnalyticsManager.h"
#include "core/common/ChooserDefaults.h"
#include "core/jobs/DestinationAccess.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/ListEntryMarks.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/editors/BackupActionDialog.h"
#include "interface/editors/ManageSourcesDialog.h"
#include "interface/editors/SchedulesDialog.h"
#include "interface/windows/ConnectedStorageDevicesDialog.h"

namespace {

// A field's value into its control or controls (a group of boxes checks the one at the
// value's index), and back. A control of a kind not handled here is a programming error.
void ShowValue(const std::vector<wxWindow*>& controls, const EditorValue& value)
{
    if (controls.size() > 1) {
        const long chosen = std::get<long>(value);
        for (size_t i = 0; i < controls.size(); ++i)
            dynamic_cast<wxCheckBox&>(*controls[i]).SetValue(static_cast<long>(i) == chosen);
        return;
    }
    wxWindow* control = controls.front();
    if (auto* stc = dynamic_cast<wxStyledTextCtrl*>(control))
        stc->SetText(std::get<wxString>(value));
    else if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        text->ChangeValue(std::get<wxString>(value));
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
        spin->SetValue(static_cast<int>(std::get<long>(value)));
    else if (auto* slider = dynamic_cast<wxSlider*>(control))
        slider->SetValue(static_cast<int>(std::get<long>(value)));
    else if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(std::get<bool>(value));
    else if (auto* picker = dynamic_cast<wxDirPickerCtrl*>(control)) {
        picker->SetPath(std::get<wxString>(value));
        DialogParts::AimChooserAtValue(picker);
    } else
        throw std::logic_error("no editor value for the control " + control->GetName().utf8_string());
}

EditorValue ReadValue(const std::vector<wxWindow*>& controls)
{
    if (controls.size() > 1) {
        long chosen = 0;
        while (chosen < static_cast<long>(controls.size()) &&
               !dynamic_cast<wxCheckBox&>(*controls[static_cast<size_t>(chosen)]).GetValue())
            ++chosen;
        return chosen;
    }
    wxWindow* control = controls.front();
    if (auto* stc = dynamic_cast<wxStyledTextCtrl*>(control))
        return stc->GetText();
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        return text->GetValue();
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
        return static_cast<long>(spin->GetValue());
    if (auto* slider = dynamic_cast<wxSlider*>(control))
        return static_cast<long>(slider->GetValue());
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        return box->GetValue();
    if (auto* picker = dynamic_cast<wxDirPickerCtrl*>(control))
        return picker->GetPath();
    throw std::logic_error("no editor value for the control " + control->GetName().utf8_string());
}

}  // namespace

JobDialog::JobDialog(wxWindow* parent)
    : JobDialogBase(parent, wxID_ANY, wxGetTranslation("New job"), wxPoint(500, 500), wxSize(970, 650))
{
    // Each editor field of the job's field table to its controls, found by their names.
    for (const JobField& field : JobFieldTable()) {
        if (!field.Control)
            continue;
        FieldControls link{&field, {}};
        for (const wxString& name : wxSplit(field.Control, ' ')) {
            wxWindow* control = m_listbook->FindWindow(name);
            if (!control)
                throw std::logic_error("the job editor has no control " + name.utf8_string());
            link.Controls.push_back(control);
        }
        m_FieldControls.push_back(std::move(link));
    }
    m_dvListCtrlSchedules->SetRowHeight(35);
    m_stcDescription->SetScrollWidth(1);
    m_stcDescription->SetScrollWidthTracking(true);
    const int widths[] = {75, 150, 150, 150};
    for (unsigned column = 0; column < 4; ++column) {
        wxDataViewColumn* col = m_dvListCtrlSchedules->GetColumn(column);
        col->SetWidth(widths[column]);
        col->SetSortable(true);
        col->SetReorderable(false);
    }
    for (wxWindow* control : std::initializer_list<wxWindow*>{
             m_checkBoxImages, m_checkBoxAudio, m_checkBoxVideo, m_checkBoxDocuments, m_checkBoxOther,
             m_staticBitmapImages, m_staticBitmapAudio, m_staticBitmapVideo, m_staticBitmapDocuments,
             m_staticBitmapOther, m_sliderCompression, m_staticBitmapDropbox, m_staticBitmapPCloud,
             m_staticBitmapGoogleDrive, m_staticBitmapOneDrive, m_staticBitmapFtp, m_buttonSelectDropboxAccount,
             m_buttonSelectPCloudAccount, m_buttonSelectGoogleDriveAccount, m_buttonSelectOneDriveAccount,
             m_buttonSelectFtpAccount, m_bmpButtonRemoveDropboxAccount, m_bmpButtonRemovePCloudAccount,
             m_bmpButtonRemoveGoogleDriveAccount, m_bmpButtonRemoveOneDriveAccount, m_bmpButtonRemoveFtpAccount})
        control->SetCursor(wxCursor(wxCURSOR_HAND));
    DialogParts::FollowPageSizes(this, m_scrollWinFilters, m_listbook, [this] { GrowToPages(); });
    // Events run beside the job's active schedule; say so where they are chosen.
    auto* scheduleNote = new wxStaticText(
        m_panelEvents, wxID_ANY,
        wxGetTranslation("An active schedule keeps running: these events start extra full backups."));
    scheduleNote->SetName("staticTextEventsKeepSchedules");
    scheduleNote->SetFont(UiFont(11));
    // First, in the page's own type: it is said of all three events below.
    m_panelEvents->GetSizer()->Insert(0, scheduleNote, 0, wxALL, 5);
    m_panelEvents->GetSizer()->InsertSpacer(1, FromDIP(8));  // set apart from the first event's heading
    m_panelEvents->Layout();
    m_SchedulesHint = std::make_unique<EmptyListHintKeeper>(
        m_dvListCtrlSchedules, wxGetTranslation("No schedules yet. Add one to back up this job at set times."),
        [this] { return m_dvListCtrlSchedules->GetItemCount() == 0; });
    m_PreActionsHint = std::make_unique<EmptyListHintKeeper>(
        m_listBoxPreActions, wxGetTranslation("No actions yet."),
        [this] { return m_listBoxPreActions->IsEmpty(); });
    m_PostActionsHint = std::make_unique<EmptyListHintKeeper>(
        m_listBoxPostActions, wxGetTranslation("No actions yet."),
        [this] { return m_listBoxPostActions->IsEmpty(); });
    m_ExcludedFilesHint = std::make_unique<EmptyListHintKeeper>(
        m_listBoxExcludedFiles, wxGetTranslation("No files are excluded."),
        [this] { return m_listBoxExcludedFiles->IsEmpty(); });
    m_ExcludedFoldersHint = std::make_unique<EmptyListHintKeeper>(
        m_listBoxExcludedFolders, wxGetTranslation("No folders are excluded."),
        [this] { return m_listBoxExcludedFolders->IsEmpty(); });
    m_pSchedulesDialog = new SchedulesDialog(this);
    Bind(wxEVT_MENU, &JobDialog::OnContextDeleteSchedule, this, 0);
    DialogParts::KeepChooserAtValue(m_dirPickerLocalFolder);
    AnalyticsManager::Get().SendScreenview("JobDialog\\");
}

void JobDialog::GrowToPages()
{
    if (!IsShown())
        return;
    // The services' row is the widest: the window takes its width where the screen has it.
    // Its buttons are measured again in the fonts they are drawn in now.
    LoadRemoteAccounts();
    DialogParts::GrowToContentWidth(this, m_scrollWinLocations);
    DialogParts::GrowToContentHeight(this,
                                     {m_scrollWinBasics, m_scrollWinActions, m_scrollWinFilters, m_scrollWinLocations});
}

JobDialog::~JobDialog()
{
    Unbind(wxEVT_MENU, &JobDialog::OnContextDeleteSchedule, this, 0);
    m_pSchedulesDialog->Destroy();
}

void JobDialog::OpenJob(wxWindow* parent, const Job& job, bool editing)
{
    AnalyticsManager::Get().SendScreenview("JobDialog\\");
    m_Model.Open(job, editing);
    for (wxButton* button :
         {m_buttonBasicsCancel, m_buttonBasicsNext, m_buttonActivitiesCancel, m_buttonActivitiesBack,
          m_buttonActivitiesNext, m_buttonActionsCancel, m_buttonActionsBack, m_buttonActionsNext,
          m_buttonFiltersCancel, m_buttonFiltersBack, m_buttonFiltersNext, m_buttonLocationsCancel,
          m_buttonLocationsBack, m_buttonSave, m_buttonConfigureDevices, m_buttonManageSources, m_BrowseLocalFolderButton, m_buttonClearLocalFolder, m_buttonSelectDropboxAccount, m_buttonSelectPCloudAccount,
          m_buttonSelectGoogleDriveAccount, m_buttonSelectOneDriveAccount, m_buttonSelectFtpAccount,
          m_bmpButtonRemoveDropboxAccount, m_bmpButtonRemovePCloudAccount, m_bmpButtonRemoveGoogleDriveAccount,
          m_bmpButtonRemoveOneDriveAccount, m_bmpButtonRemoveFtpAccount})
        ApplyAccentBackground(button);
    if (parent && parent != GetParent())
        Reparent(parent);
    CentreOnParent(wxBOTH);
    LoadControls();
    SelectPage(EditorPage::Basics);
    UpdateWindowTitle();
    const bool startsWithSession = ConfigManager::Get().GetBoolSetting(SettingKey::AutoStartMinimized, false);
    m_checkBoxRunOnSystemStartup->Enable(startsWithSession);
    m_StartupHint->Show(!startsWithSession);
    m_panelEvents->Layout();
}

void JobDialog::LoadControls()
{
    const JobEditorFields fields = m_Model.LoadFields();
    // Without encryption available the box keeps showing the job's choice, disabled.
    const bool encryption = ConfigManager::Get().GetBoolSetting(SettingKey::EnableEncryption, false);
    m_checkBoxEncryptBackups->Enable(encryption);
    m_EncryptionHint->Show(!encryption);
    for (const FieldControls& link : m_FieldControls)
        if (const EditorValue* value = fields.Find(link.Field->Name))
            ShowValue(link.Controls, *value);
    LoadExcludedLists();
    LoadActivities();
    LoadActions();
    LoadRemoteAccounts();
}

void JobDialog::LoadExcludedLists()
{
    m_listBoxExcludedFiles->Clear();
    for (const wxString& path : m_Model.GetJob().ExcludedFiles)
        m_listBoxExcludedFiles->Append(path);
    m_listBoxExcludedFolders->Clear();
    for (const wxString& path : m_Model.GetJob().ExcludedFolders)
        m_listBoxExcludedFolders->Append(path);
    m_ExcludedFilesHint->Update();
    m_ExcludedFoldersHint->Update();
}

void JobDialog::LoadActivities()
{
    LoadScheduleRows();
    for (wxCheckBox* box : {m_checkBoxRunOnSystemStartup, m_checkBoxRunOnPowerResumed, m_checkBoxRunOnDeviceConnected})
        box->Enable();
}

void JobDialog::LoadScheduleRows()
{
    m_LoadingRows = true;
    m_dvListCtrlSchedules->DeleteAllItems();
    for (const ScheduleRow& row : m_Model.GetScheduleRows()) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(row.Active));
        values.push_back(wxVariant(row.Title));
        values.push_back(wxVariant(row.TypeWord));
        values.push_back(wxVariant(row.Description));
        m_dvListCtrlSchedules->AppendItem(values);
    }
    m_LoadingRows = false;
    m_SchedulesHint->Update();
    UpdateScheduleNote();
}

void JobDialog::UpdateScheduleNote()
{
    const std::vector<wxString>& switchedOff = m_Model.GetSwitchedOff();
    const bool shown = !switchedOff.empty();
    if (shown)
        m_ScheduleNote->SetLabel(JobEditorModel::SwitchedOffNote(switchedOff));
    if (shown || m_ScheduleNote->IsShown()) {
        m_ScheduleNote->Show(shown);
        m_panelSchedules->Layout();
    }
}

void JobDialog::LoadActions()
{
    m_listBoxPreActions->Clear();
    for (const BackupAction& action : m_Model.GetJob().PreBackupActions)
        m_listBoxPreActions->Append(action.DisplayText);
    m_listBoxPostActions->Clear();
    for (const BackupAction& action : m_Model.GetJob().PostBackupActions)
        m_listBoxPostActions->Append(action.DisplayText);
    m_PreActionsHint->Update();
    m_PostActionsHint->Update();
}

JobEditorFields JobDialog::ReadFields() const
{
    // A greyed control is left out: the job keeps what it shows.
    JobEditorFields fields;
    for (const FieldControls& link : m_FieldControls)
        if (std::all_of(link.Controls.begin(), link.Controls.end(),
                        [](const wxWindow* control) { return control->IsThisEnabled(); }))
            fields.Values.emplace(link.Field->Name, ReadValue(link.Controls));
    return fields;
}

wxCheckBox* JobDialog::TypeBox(int type) const
{
    wxCheckBox* const boxes[] = {m_checkBoxImages, m_checkBoxAudio, m_checkBoxVideo, m_checkBoxDocuments,
                                 m_checkBoxOther};
    return boxes[type];
}

int JobDialog::ChosenJobType() const
{
    for (int type = 0; type < 5; ++type)
        if (TypeBox(type)->GetValue())
            return type;
    return 5;
}

void JobDialog::ChooseJobType(int type)
{
    for (int other = 0; other < 5; ++other)
        if (other != type)
            TypeBox(other)->SetValue(false);
}

void JobDialog::ToggleJobType(int type)
{
    TypeBox(type)->SetValue(!TypeBox(type)->GetValue());
    ChooseJobType(type);
}

void JobDialog::SelectPage(EditorPage page)
{
    m_listbook->ChangeSelection(static_cast<size_t>(page));
    CallAfter([this] { GrowToPages(); });  // no page-change event for this
}

void JobDialog::UpdateWindowTitle()
{
    SetTitle(JobEditorModel::WindowTitle(m_Model.IsEditing(), m_textCtrlTitle->GetValue()));
}

void JobDialog::UpdateSourcesSummary()
{
    if (m_listbook->GetSelection() != static_cast<int>(EditorPage::Locations))
        return;
    m_staticTextSourcesSummary->SetLabel(m_Model.SourcesSummary());
    m_scrollWinLocations->Layout();
}

void JobDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    const wxString preview =
        JobEditorModel::DestinationPreview(m_dirPickerLocalFolder->GetPath(), m_textCtrlTitle->GetValue());
    if (m_textCtrlDestinationFolder->GetValue() != preview)
        m_textCtrlDestinationFolder->ChangeValue(preview);

    // The commands on a list's entry are offered only while an entry is picked: they do
    // nothing without one.
    const auto enableTool = [](wxToolBar* bar, int id, bool enable) {
        if (bar->GetToolEnabled(id) != enable)
            bar->EnableTool(id, enable);
    };
    const bool schedule = m_dvListCtrlSchedules->GetSelectedRow() != wxNOT_FOUND;
    enableTool(m_toolbarSchedules, ID_EDIT_SCHEDULE, schedule);
    enableTool(m_toolbarSchedules, ID_DELETE_SCHEDULE, schedule);
    const bool file = m_listBoxExcludedFiles->GetSelection() != wxNOT_FOUND;
    enableTool(m_toolbarExcludedFiles, ID_DELETE_FILE, file);
    enableTool(m_toolbarExcludedFiles, ID_DELETE_ALL_FILES, file);
    const bool folder = m_listBoxExcludedFolders->GetSelection() != wxNOT_FOUND;
    enableTool(m_toolbarExcludedFolders, ID_DELETE_FOLDER, folder);
    enableTool(m_toolbarExcludedFolders, ID_DELETE_ALL_FOLDERS, folder);
    const bool pre = m_listBoxPreActions->GetSelection() != wxNOT_FOUND;
    m_buttonEditPreAction->Enable(pre);
    m_buttonDeletePreAction->Enable(pre);
    const bool post = m_listBoxPostActions->GetSelection() != wxNOT_FOUND;
    m_buttonEditPostAction->Enable(post);
    m_buttonDeletePostAction->Enable(post);
}

void JobDialog::OnPageChanged(wxBookCtrlEvent&)
{
    UpdateSourcesSummary();
}

void JobDialog::OnPageChanging(wxBookCtrlEvent&) {}

void JobDialog::OnTitleTextChanged(wxCommandEvent&)
{
    UpdateWindowTitle();
}

void JobDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

wxWindow* JobDialog::TargetWindow(EditorTarget target) const
{
    switch (target) {
    case EditorTarget::Title:
        return m_textCtrlTitle;
    case EditorTarget::JobType:
        return m_checkBoxImages;
    case EditorTarget::ManageSources:
        return m_buttonManageSources;
    case EditorTarget::ScheduleList:
        return m_dvListCtrlSchedules;
    case EditorTarget::PreActions:
        return m_listBoxPreActions;
    case EditorTarget::PostActions:
        return m_listBoxPostActions;
    }
    return m_textCtrlTitle;
}

void JobDialog::ShowPrompt(const EditorPrompt& prompt)
{
    if (prompt.MessageBox) {
        TranslatedMessageDialog box(this, prompt.Message, " ", wxOK | wxCENTRE);
        box.SetExtendedMessage(prompt.Extended);
        box.ShowModal();
        return;
    }
    SelectPage(prompt.Page);
    if (prompt.Page == EditorPage::Locations)
        UpdateSourcesSummary();
    DialogParts::ShowTip(prompt.TipTitle, prompt.Message, TargetWindow(prompt.Target), wxICON_WARNING);
}

void JobDialog::OnValidateBasicsPage(wxCommandEvent&)
{
    const auto prompt = m_Model.CheckBasics(m_textCtrlTitle->GetValue(), ChosenJobType(),
                                            JobManager::Get().GetJobTitles());
    if (prompt) {
        ShowPrompt(*prompt);
        return;
    }
    SelectPage(EditorPage::Activities);
}

void JobDialog::OnScheduleItemChanged(wxDataViewEvent& event)
{
    if (m_LoadingRows)
        return;
    const int row = m_dvListCtrlSchedules->ItemToRow(event.GetItem());
    if (row < 0 || event.GetColumn() != 0)
        return;
    m_Model.SetRowActive(static_cast<size_t>(row), m_dvListCtrlSchedules->GetToggleValue(row, 0));
    m_LoadingRows = true;
    const auto rows = m_Model.GetScheduleRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (m_dvListCtrlSchedules->GetToggleValue(static_cast<unsigned>(i), 0) != rows[i].Active)
            m_dvListCtrlSchedules->SetToggleValue(rows[i].Active, static_cast<unsigned>(i), 0);
    m_LoadingRows = false;
    UpdateScheduleNote();
}

void JobDialog::OnMenuDeleteSchedule(wxCommandEvent&)
{
    const int row = m_dvListCtrlSchedules->GetSelectedRow();
    if (row == wxNOT_FOUND)
        return;
    if (m_Model.DeleteSchedule(static_cast<size_t>(row)))
        LoadScheduleRows();
}

void JobDialog::OnMenuAddSchedule(wxCommandEvent&)
{
    const Job& job = m_Model.GetJob();
    m_pSchedulesDialog->NewSchedule(this, job.BackupSchedules, job.TestSchedules);
    if (m_pSchedulesDialog->ShowModal() == wxID_CANCEL)
        return;
    std::optional<EditorPrompt> prompt;
    if (m_pSchedulesDialog->IsBackupTypeChosen())
        prompt = m_Model.AddBackupSchedule(m_pSchedulesDialog->GetBackupSchedule());
    else if (m_pSchedulesDialog->IsTestChosen())
        prompt = m_Model.AddTestSchedule(m_pSchedulesDialog->GetTestSchedule());
    LoadScheduleRows();
    if (prompt)
        ShowPrompt(*prompt);
}

void JobDialog::EditSelectedSchedule()
{
    const int selected = m_dvListCtrlSchedules->GetSelectedRow();
    if (selected == wxNOT_FOUND)
        return;
    const size_t row = static_cast<size_t>(selected);
    const Job& job = m_Model.GetJob();
    m_pSchedulesDialog->PrepareEdit(this, job.BackupSchedules, job.TestSchedules);
    if (m_Model.IsTestRow(row))
        m_pSchedulesDialog->LoadTestSchedule(job.TestSchedules[row - job.BackupSchedules.size()]);
    else
        m_pSchedulesDialog->LoadBackupSchedule(job.BackupSchedules[row]);
    if (m_pSchedulesDialog->ShowModal() == wxID_CANCEL)
        return;
    std::optional<EditorPrompt> prompt;
    if (m_pSchedulesDialog->IsBackupTypeChosen())
        prompt = m_Model.ReplaceSchedule(row, &m_pSchedulesDialog->GetBackupSchedule(), nullptr);
    else if (m_pSchedulesDialog->IsTestChosen())
        prompt = m_Model.ReplaceSchedule(row, nullptr, &m_pSchedulesDialog->GetTestSchedule());
    LoadScheduleRows();
    if (prompt)
        ShowPrompt(*prompt);
}

void JobDialog::OnScheduleContextMenu(wxDataViewEvent& event)
{
    if (!event.GetItem().IsOk())
        return;
    wxMenu menu;
    auto* item = new wxMenuItem(&menu, 0, wxGetTranslation("Delete schedule"));
    item->SetBitmap(ListEntryMark(ListEntryCommand::RemoveOne, 16));
    menu.Append(item);
    PopupMenu(&menu);
}

void JobDialog::OnContextDeleteSchedule(wxCommandEvent& event)
{
    TranslatedMessageDialog question(nullptr, wxGetTranslation("Delete selected schedule?"),
                             wxGetTranslation("Confirm Action:"), wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    if (question.ShowModal() != wxID_NO)
        OnMenuDeleteSchedule(event);
}

void JobDialog::OnConnectedDevices(wxCommandEvent&)
{
    // Whatever the device window changed in the working job stays, however it closed.
    ConnectedStorageDevicesDialog dialog(this, &m_Model.GetJob());
    dialog.ShowModal();
}

void JobDialog::AddAction(bool post)
{
    BackupActionDialog dialog(
        this, wxGetTranslation(post ? wxTRANSLATE("Add post backup action:") : wxTRANSLATE("Add pre backup action:")),
        &m_Model.GetJob(), post ? 1 : 0, BackupAction());
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    const auto prompt = m_Model.AddAction(post, dialog.GetAction());
    LoadActions();
    if (prompt)
        ShowPrompt(*prompt);
}

void JobDialog::EditAction(bool post)
{
    wxListBox* list = post ? m_listBoxPostActions : m_listBoxPreActions;
    const int selected = list->GetSelection();
    const std::vector<BackupAction>& actions =
        post ? m_Model.GetJob().PostBackupActions : m_Model.GetJob().PreBackupActions;
    if (selected == wxNOT_FOUND || static_cast<size_t>(selected) >= actions.size())
        return;
    BackupActionDialog dialog(
        this, wxGetTranslation(post ? wxTRANSLATE("Edit post backup action:") : wxTRANSLATE("Edit pre backup action:")),
        &m_Model.GetJob(), post ? 1 : 0, actions[static_cast<size_t>(selected)]);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    const auto prompt = m_Model.ReplaceAction(post, static_cast<size_t>(selected), dialog.GetAction());
    LoadActions();
    if (prompt)
        ShowPrompt(*prompt);
}

void JobDialog::DeleteAction(bool post)
{
    wxListBox* list = post ? m_listBoxPostActions : m_listBoxPreActions;
    const int selected = list->GetSelection();
    if (selected != wxNOT_FOUND && m_Model.DeleteAction(post, static_cast<size_t>(selected)))
        LoadActions();
}

wxString JobDialog::ExclusionChooserFolder() const
{
    // What is left out lies in what is backed up: the first folder source, when there is one.
    for (const SourceEntry& source : m_Model.GetJob().BackupSources)
        if (source.Type == SourceKind::Folder)
            return ChooserFolder(source.Path);
    return ChooserFolder();
}

void JobDialog::OnMenuExcludeFile(wxCommandEvent&)
{
    wxFileDialog dialog(this, wxGetTranslation("Select a file to exclude."), ExclusionChooserFolder(), wxEmptyString,
                        AllFilesWildcard(), wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK && m_Model.ExcludeFile(dialog.GetPath()))
        LoadExcludedLists();
}

void JobDialog::OnMenuExcludeFolder(wxCommandEvent&)
{
    wxDirDialog dialog(nullptr, wxGetTranslation("Select a folder to exclude."), ExclusionChooserFolder(),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    if (dialog.ShowModal() == wxID_OK && m_Model.ExcludeFolder(dialog.GetPath()))
        LoadExcludedLists();
}

void JobDialog::RemoveExcluded(bool folders, bool all)
{
    wxListBox* list = folders ? m_listBoxExcludedFolders : m_listBoxExcludedFiles;
    const int selected = list->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    if (all)
        m_Model.RemoveAllExcluded(folders);
    else
        m_Model.RemoveExcluded(folders, static_cast<size_t>(selected));
    LoadExcludedLists();
}

void JobDialog::OnFiltersNext(wxCommandEvent&)
{
    SelectPage(EditorPage::Locations);
    UpdateSourcesSummary();
}

void JobDialog::OnManageSources(wxCommandEvent&)
{
    {
        ManageSourcesDialog dialog(this, &m_Model.GetJob());
        dialog.ShowModal();
    }
    UpdateSourcesSummary();
}

void JobDialog::OnClearLocalFolder(wxCommandEvent&)
{
    m_dirPickerLocalFolder->SetPath(wxEmptyString);
}

void JobDialog::OnSave(wxCommandEvent&)
{
    const auto prompt = m_Model.Save(ReadFields(), JobManager::Get().GetJobTitles());
    if (prompt) {
        ShowPrompt(*prompt);
        return;
    }
    if (const std::optional<wxString> warning = ReadOnlyDestinationWarning(m_Model.GetJob())) {
        TranslatedMessageDialog ask(this, *warning, " ", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE);
        if (ask.ShowModal() != wxID_YES)
            return;
    }
    for (const wxString& usage : m_Model.SaveUsageTexts())
        AnalyticsManager::Get().SendEvent(usage, "Usage");
    EndModal(wxID_OK);
}
