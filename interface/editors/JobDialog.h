#pragma once

#include <memory>
#include <vector>

#include "core/jobs/JobEditorModel.h"
#include "interface/common/HarbEmptyWindowInfoText.h"
#include "interface/editors/JobDialogBase.h"

class SchedulesDialog;

// The job editor: loads a copy of a job into the form, keeps the working copy in step
// with the controls and checks and writes it back on Save. It never stores the job;
// the caller takes GetJob() after ShowModal returned wxID_OK. GUI thread.
class JobDialog : public JobDialogBase {
public:
    explicit JobDialog(wxWindow* parent);
    ~JobDialog() override;

    // Prepares the editor for `job`; `editing` false for a job that is not stored yet.
    void OpenJob(wxWindow* parent, const Job& job, bool editing);
    const Job& GetJob() const { return m_Model.GetJob(); }
    Job& GetJob() { return m_Model.GetJob(); }

    void UpdateSourcesSummary();
    void SelectPage(EditorPage page);

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnPageChanged(wxBookCtrlEvent& event) override;
    void OnPageChanging(wxBookCtrlEvent& event) override;
    void OnTitleTextChanged(wxCommandEvent& event) override;
    void OnJobTypeCheck1(wxCommandEvent&) override { ChooseJobType(0); }
    void OnJobTypeCheck2(wxCommandEvent&) override { ChooseJobType(1); }
    void OnJobTypeCheck3(wxCommandEvent&) override { ChooseJobType(2); }
    void OnJobTypeCheck4(wxCommandEvent&) override { ChooseJobType(3); }
    void OnJobTypeCheck5(wxCommandEvent&) override { ChooseJobType(4); }
    void OnJobTypeTileClick1(wxMouseEvent&) override { ToggleJobType(0); }
    void OnJobTypeTileClick2(wxMouseEvent&) override { ToggleJobType(1); }
    void OnJobTypeTileClick3(wxMouseEvent&) override { ToggleJobType(2); }
    void OnJobTypeTileClick4(wxMouseEvent&) override { ToggleJobType(3); }
    void OnJobTypeTileClick5(wxMouseEvent&) override { ToggleJobType(4); }
    void OnCancel(wxCommandEvent& event) override;
    void OnValidateBasicsPage(wxCommandEvent& event) override;
    void OnScheduleItemChanged(wxDataViewEvent& event) override;
    void OnMenuDeleteSchedule(wxCommandEvent& event) override;
    void OnMenuAddSchedule(wxCommandEvent& event) override;
    void OnMenuEditSchedule(wxCommandEvent&) override { EditSelectedSchedule(); }
    void OnScheduleActivated(wxDataViewEvent&) override { EditSelectedSchedule(); }
    void OnScheduleContextMenu(wxDataViewEvent& event) override;
    void OnContextDeleteSchedule(wxCommandEvent& event);
    void OnConnectedDevices(wxCommandEvent& event) override;
    void OnActivitiesBack(wxCommandEvent&) override { SelectPage(EditorPage::Basics); }
    void OnActivitiesNext(wxCommandEvent&) override { SelectPage(EditorPage::Actions); }
    void OnAddPreBackupAction(wxCommandEvent&) override { AddAction(false); }
    void OnEditPreBackupAction(wxCommandEvent&) override { EditAction(false); }
    void OnAddPostBackupAction(wxCommandEvent&) override { AddAction(true); }
    void OnEditPostBackupAction(wxCommandEvent&) override { EditAction(true); }
    void OnDeletePreBackupAction(wxCommandEvent&) override { DeleteAction(false); }
    void OnDeletePostBackupAction(wxCommandEvent&) override { DeleteAction(true); }
    void OnActionsBack(wxCommandEvent&) override { SelectPage(EditorPage::Activities); }
    void OnActionsNext(wxCommandEvent&) override { SelectPage(EditorPage::Filters); }
    void OnMenuExcludeFile(wxCommandEvent& event) override;
    void OnMenuDeleteExcludedFile(wxCommandEvent&) override { RemoveExcluded(false, false); }
    void OnMenuDeleteAllExcludedFiles(wxCommandEvent&) override { RemoveExcluded(false, true); }
    void OnMenuExcludeFolder(wxCommandEvent& event) override;
    void OnMenuDeleteExcludedFolder(wxCommandEvent&) override { RemoveExcluded(true, false); }
    void OnMenuDeleteAllExcludedFolders(wxCommandEvent&) override { RemoveExcluded(true, true); }
    void OnFiltersBack(wxCommandEvent&) override { SelectPage(EditorPage::Actions); }
    void OnFiltersNext(wxCommandEvent& event) override;
    void OnManageSources(wxCommandEvent& event) override;
    void OnClearLocalFolder(wxCommandEvent& event) override;
    void OnLocationsBack(wxCommandEvent&) override { SelectPage(EditorPage::Filters); }
    void OnSave(wxCommandEvent& event) override;
    // Remote accounts (JobDialogRemote.cpp).
    void OnSelectDropboxAccount(wxCommandEvent&) override { SelectAccount(StorageService::Dropbox); }
    void OnSelectPCloudAccount(wxCommandEvent&) override { SelectAccount(StorageService::PCloud); }
    void OnSelectGoogleDriveAccount(wxCommandEvent&) override { SelectAccount(StorageService::GoogleDrive); }
    void OnSelectOneDriveAccount(wxCommandEvent&) override { SelectAccount(StorageService::OneDrive); }
    void OnSelectFtpAccount(wxCommandEvent&) override { SelectAccount(StorageService::FTP); }
    void OnDropboxLinkClick(wxMouseEvent&) override { SelectAccount(StorageService::Dropbox); }
    void OnPCloudLinkClick(wxMouseEvent&) override { SelectAccount(StorageService::PCloud); }
    void OnGoogleDriveLinkClick(wxMouseEvent&) override { SelectAccount(StorageService::GoogleDrive); }
    void OnOneDriveLinkClick(wxMouseEvent&) override { SelectAccount(StorageService::OneDrive); }
    void OnFtpLinkClick(wxMouseEvent&) override { SelectAccount(StorageService::FTP); }
    void OnRemoveDropboxAccount(wxCommandEvent&) override { RemoveAccount(StorageService::Dropbox); }
    void OnRemovePCloudAccount(wxCommandEvent&) override { RemoveAccount(StorageService::PCloud); }
    void OnRemoveGoogleDriveAccount(wxCommandEvent&) override { RemoveAccount(StorageService::GoogleDrive); }
    void OnRemoveOneDriveAccount(wxCommandEvent&) override { RemoveAccount(StorageService::OneDrive); }
    void OnRemoveFtpAccount(wxCommandEvent&) override { RemoveAccount(StorageService::FTP); }

private:
    // Grows the window to its pages' heights, within the screen.
    void GrowToPages();
    // The five service boxes: Change Account and a connected mark for a complete account.
    void LoadRemoteAccounts();
    // Asks before replacing a complete account, then copies the one chosen from the stored ones.
    void SelectAccount(StorageService service);
    // Asks, then empties a complete account; an incomplete one is left alone.
    void RemoveAccount(StorageService service);

    void LoadControls();
    void LoadActivities();
    void LoadScheduleRows();
    // The line under the schedules naming those another schedule switched off; hidden otherwise.
    void UpdateScheduleNote();
    void EditSelectedSchedule();
    void LoadActions();
    void LoadExcludedLists();
    JobEditorFields ReadFields() const;
    int ChosenJobType() const;
    void ChooseJobType(int type);
    void ToggleJobType(int type);
    void AddAction(bool post);
    void EditAction(bool post);
    void DeleteAction(bool post);
    // Delete or Delete all of an exclusion list; both need a selected entry.
    void RemoveExcluded(bool folders, bool all);
    // Where the exclusion choosers open: the job's first folder source, else home.
    wxString ExclusionChooserFolder() const;
    void ShowPrompt(const EditorPrompt& prompt);
    wxWindow* TargetWindow(EditorTarget target) const;
    wxCheckBox* TypeBox(int type) const;
    void UpdateWindowTitle();

    // An editor field of the job's field table and the controls that show it.
    struct FieldControls {
        const JobField* Field;
        std::vector<wxWindow*> Controls;
    };

    JobEditorModel m_Model;
    std::vector<FieldControls> m_FieldControls;
    SchedulesDialog* m_pSchedulesDialog = nullptr;  // the schedule editor, reused for every schedule
    bool m_LoadingRows = false;
    // What an empty schedule or action list would hold.
    std::unique_ptr<EmptyListHintKeeper> m_SchedulesHint;
    std::unique_ptr<EmptyListHintKeeper> m_PreActionsHint;
    std::unique_ptr<EmptyListHintKeeper> m_PostActionsHint;
    std::unique_ptr<EmptyListHintKeeper> m_ExcludedFilesHint;
    std::unique_ptr<EmptyListHintKeeper> m_ExcludedFoldersHint;
};
