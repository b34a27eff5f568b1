#pragma once

#include <memory>
#include <vector>

#include <wx/wizard.h>

#include "core/jobs/AddJobWizardModel.h"
#include "core/jobs/Job.h"

class SourcesListControls;
class wxButton;
class wxCheckBox;
class wxDirPickerCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxStyledTextCtrl;
class wxTextCtrl;

// The add-job wizard's pages and controls: Basics (title, description, job type),
// Sources (files and folders) and Destinations (the local backup folder), each with an
// "Advanced" button at its foot.
class AddJobWizardDialogBase : public wxWizard {
public:
    AddJobWizardDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, long style);
    ~AddJobWizardDialogBase() override;

    std::vector<wxWizardPageSimple*> m_Pages;

protected:
    virtual void OnPageChanging(wxWizardEvent& event) { event.Skip(); }
    virtual void OnFinished(wxWizardEvent& event) { event.Skip(); }
    virtual void OnJobTypeCheck(int type) {}
    virtual void OnJobTypeTileClick(int type) {}
    virtual void OnAdvanced(wxCommandEvent& event) { event.Skip(); }
    // Grows the page size and the wizard (never shrinks them) to what the pages need now.
    void FitToShownPages();

    wxWizardPageSimple* m_pBasicsPage = nullptr;
    wxWizardPageSimple* m_pSourcesPage = nullptr;
    wxWizardPageSimple* m_pDestinationsPage = nullptr;
    wxTextCtrl* m_pTitleText = nullptr;
    wxStyledTextCtrl* m_pDescriptionText = nullptr;
    wxCheckBox* m_pTypeChecks[5] = {};
    wxStaticBitmap* m_pTypeBitmaps[5] = {};
    std::unique_ptr<SourcesListControls> m_pSources;
    wxDirPickerCtrl* m_pBackupFolderPicker = nullptr;
    wxStaticText* m_pDestinationNote = nullptr;  // shown while the typed folder does not exist
    wxButton* m_pAdvancedButtons[3] = {};
};

// The add-job wizard. It builds a job of its own and never stores it: the opener reads
// the job and how the run ended (AddJobWizardModel::ShouldStore). GUI thread.
class AddJobWizardDialog : public AddJobWizardDialogBase {
public:
    explicit AddJobWizardDialog(wxWindow* parent);

    void AddDefaultSchedule();
    bool ValidateBasicsPage();
    // Runs the wizard from its first page.
    WizardEnd Run();
    const Job& GetJob() const { return m_Job; }

protected:
    void OnPageChanging(wxWizardEvent& event) override;
    void OnFinished(wxWizardEvent& event) override;
    void OnJobTypeCheck(int type) override;
    void OnJobTypeTileClick(int type) override;
    void OnAdvanced(wxCommandEvent& event) override;

private:
    int ChosenType() const;
    wxString DestinationText() const;
    // Shows the note when the folder is missing; points the chooser at the folder (or the one
    // that would hold it), else home.
    void UpdateDestination();
    // Makes a missing destination folder; false (and a tip) when it cannot be made.
    bool MakeDestination();

    Job m_Job;
};
