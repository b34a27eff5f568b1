#pragma once

#include "core/jobs/Job.h"
#include "interface/editors/BackupActionDialogBase.h"

// Edits one pre- (kind 0) or post-backup (kind 1) action of the job editor's working
// job. The caller reads GetAction() after any result but wxID_CANCEL.
class BackupActionDialog : public BackupActionDialogBase {
public:
    BackupActionDialog(wxWindow* parent, const wxString& title, Job* job, int kind, BackupAction action);

    const BackupAction& GetAction() const { return m_Action; }

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnOk(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    void LoadAction();
    BackupActionType ChosenType() const;

    Job* m_pJob;
    BackupAction m_Action;
};
