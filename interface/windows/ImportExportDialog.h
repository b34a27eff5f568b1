#pragma once

#include <vector>

#include <wx/dialog.h>

class wxButton;
class wxDataViewListCtrl;
class wxStaticText;

// The generated layout of the jobs bundle chooser: a header, a list of jobs with a tick
// box each, the action button and "Cancel". Each handler lets the event go on. GUI thread.
class ImportExportDialogBase : public wxDialog {
public:
    ImportExportDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style);
    ~ImportExportDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_Header = nullptr;
    wxDataViewListCtrl* m_Jobs = nullptr;
    wxButton* m_Ok = nullptr;
    wxButton* m_Cancel = nullptr;
};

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
