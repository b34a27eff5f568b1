#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxDataViewListCtrl;
class wxDirPickerCtrl;
class wxStaticText;
class wxStyledTextCtrl;

// The layouts of the four small windows of a backup's life; BackupChoosers.h derives
// their behaviour. Each handler lets the event go on. GUI thread.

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

// "Backup Notes": the note kept on one backup, with when it was last saved. After Save
// the caller reads m_NoteText (possibly empty).
class BackupNotesDialogBase : public wxDialog {
public:
    BackupNotesDialogBase();
    ~BackupNotesDialogBase() override;

protected:
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_HeadingText = nullptr;  // whose backup the note is on
    wxStyledTextCtrl* m_Editor = nullptr;
    wxStaticText* m_LastSavedText = nullptr;
    wxButton* m_SaveButton = nullptr;
    wxButton* m_CancelButton = nullptr;
};
