#pragma once

#include "interface/windows/ImportExportDialogBase.h"

// Picks the jobs that take part in a bundle export or import: one ticked row per title.
// After the action button, Titles() holds the ticked rows' titles from the top down and
// CheckedRows() their row numbers; after Cancel Titles() is the caller's list. GUI thread, modal.
class ImportExportDialog final : public ImportExportDialogBase {
public:
    ImportExportDialog(const std::vector<wxString>& titles, bool import);

    const std::vector<wxString>& Titles() const { return m_Titles; }
    const std::vector<size_t>& CheckedRows() const { return m_CheckedRows; }

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnOk(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    size_t CountChecked() const;

    std::vector<wxString> m_Titles;
    std::vector<size_t> m_CheckedRows;
};
