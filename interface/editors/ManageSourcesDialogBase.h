#pragma once

#include <memory>

#include <wx/dialog.h>

class SourcesListControls;
class wxButton;
class wxPanel;
class wxStaticText;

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
    wxStaticText* m_pHeading = nullptr;  // whose sources these are
    std::unique_ptr<SourcesListControls> m_pSources;
    wxButton* m_pSaveButton = nullptr;
    wxButton* m_pCloseButton = nullptr;
};
