#pragma once

#include <wx/dialog.h>

#include "core/jobs/Job.h"
#include "core/restore/SnapshotPrompts.h"

class wxButton;
class wxCheckBox;
class wxDataViewListCtrl;
class wxDirPickerCtrl;
class wxStaticText;
class wxStyledTextCtrl;

// The small modal windows of a backup's life: where to put a backup of a job without a
// destination, which stored version of a file to restore, which kind of change backup to
// make, and the note kept on one backup. Each is built without a parent (centred on the
// screen), keeps its geometry under its window name and takes the colour scheme. GUI thread.

// "Select Backup Destination": a folder for this backup, optionally kept as the job's
// destination. Continue is enabled while the folder field is not empty.
class SelectUserBackupDestinationDialogBase : public wxDialog {
public:
    SelectUserBackupDestinationDialogBase();
    ~SelectUserBackupDestinationDialogBase() override;

    wxDirPickerCtrl* m_pDestinationPicker = nullptr;
    wxButton* m_BrowseButton = nullptr;  // in place of the picker's own
    wxCheckBox* m_pPermanentCheckBox = nullptr;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnContinue(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxButton* m_ContinueButton = nullptr;
    wxButton* m_CancelButton = nullptr;
};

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

// The stored versions of one file, oldest first: Restore hands the chosen row's backup
// path and type to the caller.
class BackupSelectorDialogBase : public wxDialog {
public:
    BackupSelectorDialogBase();
    ~BackupSelectorDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnRestore(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxDataViewListCtrl* m_SnapshotList = nullptr;
    wxButton* m_RestoreButton = nullptr;
    wxButton* m_CancelButton = nullptr;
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

// "Create Smart Backup": a differential or an incremental backup of the job, after the
// "Create ... backup?" question while AskBackupCreate holds. Ends with wxID_CANCEL always.
class CreateSmartBackupDialogBase : public wxDialog {
public:
    CreateSmartBackupDialogBase();
    ~CreateSmartBackupDialogBase() override;

protected:
    virtual void OnCreateDifferential(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCreateIncremental(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxButton* m_DifferentialButton = nullptr;
    wxButton* m_IncrementalButton = nullptr;
    wxButton* m_CancelButton = nullptr;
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

// "Backup Notes": the note kept on one backup, with when it was last saved. After Save
// the caller reads m_NoteText (possibly empty).
class BackupNotesDialogBase : public wxDialog {
public:
    BackupNotesDialogBase();
    ~BackupNotesDialogBase() override;

protected:
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStyledTextCtrl* m_Editor = nullptr;
    wxStaticText* m_LastSavedText = nullptr;
    wxButton* m_SaveButton = nullptr;
    wxButton* m_CancelButton = nullptr;
};

class BackupNotesDialog : public BackupNotesDialogBase {
public:
    BackupNotesDialog(const wxString& jobTitle, const BackupNote& note);

    wxString m_NoteText;

    wxStyledTextCtrl* GetEditor() const { return m_Editor; }
    wxString GetLastSavedText() const;

private:
    void OnSave(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override { EndModal(wxID_CANCEL); }
};

// The "Confirm Action:" question (Yes/No, information icon) with "Don't show this again.",
// asked only while the bool setting `settingKey` holds (default true); ticking the box
// clears the setting whatever the answer. True for Yes, or when not asked.
bool ConfirmUnlessSilenced(wxWindow* parent, const wxString& question, const char* settingKey);
