#pragma once

#include "core/jobs/Job.h"
#include "core/restore/SnapshotPrompts.h"
#include "interface/windows/BackupChoosersBase.h"

class wxButton;
class wxDataViewListCtrl;
class wxStyledTextCtrl;

// The small modal windows of a backup's life: where to put a backup of a job without a
// destination, which stored version of a file to restore, which kind of change backup to
// make, and the note kept on one backup. Each is built without a parent (centred on the
// screen), keeps its geometry under its window name and takes the colour scheme. GUI thread.

class SelectUserBackupDestinationDialog : public SelectUserBackupDestinationDialogBase {
public:
    SelectUserBackupDestinationDialog();
    wxButton* GetContinueButton() const { return m_ContinueButton; }
    wxButton* GetCancelButton() const { return m_CancelButton; }

private:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnContinue(wxCommandEvent& event) override { EndModal(wxID_OK); }
    void OnCancel(wxCommandEvent& event) override { EndModal(wxID_CANCEL); }
};

class BackupSelectorDialog : public BackupSelectorDialogBase {
public:
    BackupSelectorDialog(const wxString& title, const SnapshotMap& snapshots);

    wxString m_SelectedBackupPath;
    wxString m_SelectedSnapshotType;

    wxDataViewListCtrl* GetSnapshotList() const { return m_SnapshotList; }
    wxButton* GetRestoreButton() const { return m_RestoreButton; }
    void FillSnapshotList();

private:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnRestore(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override { EndModal(wxID_CANCEL); }

    SnapshotMap m_Snapshots;
};

class CreateSmartBackupDialog : public CreateSmartBackupDialogBase {
public:
    explicit CreateSmartBackupDialog(Job& job);
    wxButton* GetDifferentialButton() const { return m_DifferentialButton; }
    wxButton* GetIncrementalButton() const { return m_IncrementalButton; }

private:
    void OnCreateDifferential(wxCommandEvent& event) override { StartBackup(true); }
    void OnCreateIncremental(wxCommandEvent& event) override { StartBackup(false); }
    void OnCancel(wxCommandEvent& event) override { EndModal(wxID_CANCEL); }
    void StartBackup(bool differential);

    Job& m_Job;
};

class BackupNotesDialog : public BackupNotesDialogBase {
public:
    BackupNotesDialog(const wxString& jobTitle, const BackupNote& note);

    wxString m_NoteText;

    wxStyledTextCtrl* GetEditor() const { return m_Editor; }
    wxString GetLastSavedText() const;
    wxString GetHeadingText() const;

private:
    void OnSave(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override { EndModal(wxID_CANCEL); }
};

// The "Confirm Action:" question (Yes/No, information icon) with "Don't show this again.",
// asked only while the bool setting `settingKey` holds (default true); ticking the box
// clears the setting whatever the answer. True for Yes, or when not asked.
bool ConfirmUnlessSilenced(wxWindow* parent, const wxString& question, const char* settingKey);
