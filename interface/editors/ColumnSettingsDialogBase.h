#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckListBox;

// The generated layout of "Manage Columns": the check list of the job list's six columns
// with Show, Hide and Reset beside it, OK and Cancel below. Each handler lets the event go
// on. GUI thread.
class ColumnSettingsDialogBase : public wxDialog {
public:
    ColumnSettingsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style);
    ~ColumnSettingsDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnShowColumn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnHideColumn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetColumns(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxCheckListBox* m_Columns = nullptr;
    wxButton* m_Show = nullptr;
    wxButton* m_Hide = nullptr;
    wxButton* m_Reset = nullptr;
    wxButton* m_Ok = nullptr;
    wxButton* m_Cancel = nullptr;
};
