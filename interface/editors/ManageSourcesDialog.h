#pragma once

#include "interface/editors/ManageSourcesDialogBase.h"

class Job;

// The sources editor: edits the sources of the job editor's working job in place, so
// every change stays in that job however the editor closes. Save needs one source.
class ManageSourcesDialog : public ManageSourcesDialogBase {
public:
    ManageSourcesDialog(wxWindow* parent, Job* job);

protected:
    void OnOk(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    Job* m_pJob;
};
