#pragma once

#include "core/jobs/AddJobWizardModel.h"
#include "core/jobs/Job.h"
#include "interface/editors/AddJobWizardDialogBase.h"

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
    // Finish needs a destination: it is enabled only once one is given; Next on the other
    // pages always is. Asked when idle, so a folder the program puts in the field counts too.
    bool NextAllowed() const override;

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
