#pragma once

#include "interface/editors/JobPropertiesDialogBase.h"

class Job;

// A read-only summary of one job, filled once from the job it is given; it changes
// nothing. GUI thread, modal.
class JobPropertiesDialog final : public JobPropertiesDialogBase {
public:
    JobPropertiesDialog(wxWindow* parent, const Job& job);

protected:
    void OnOk(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    void FillFromJob(const Job& job);
};
