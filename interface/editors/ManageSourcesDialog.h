#pragma once

#include <memory>

#include <wx/dialog.h>

class Job;
class SourcesListControls;
class wxButton;
class wxPanel;

// The sources editor's controls: the file and folder boxes over Save and Close.
class ManageSourcesDialogBase : public wxDialog {
public:
    ManageSourcesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                            const wxSize& size, long style);
    ~ManageSourcesDialogBase() override;

protected:
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxPanel* m_pPanel = nullptr;
    std::unique_ptr<SourcesListControls> m_pSources;
    wxButton* m_pSaveButton = nullptr;
    wxButton* m_pCloseButton = nullptr;
};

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
