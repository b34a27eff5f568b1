#pragma once

#include "interface/editors/ColumnSettingsDialogBase.h"

// Which job-list columns show: one check per column, read from the six visibility
// settings; OK stores them (at least one stays checked), Cancel changes nothing.
// GUI thread, modal.
class ColumnSettingsDialog final : public ColumnSettingsDialogBase {
public:
    ColumnSettingsDialog();

private:
    void OnIdleFit(wxIdleEvent& event);
    bool FitListToRows();  // false while the list's rows are not laid out

    int m_FitTries = 0;

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnShowColumn(wxCommandEvent& event) override;
    void OnHideColumn(wxCommandEvent& event) override;
    void OnResetColumns(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
};
