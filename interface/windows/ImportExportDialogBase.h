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
