#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <wx/dialog.h>

class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// The generated layout of the updates window: the program's picture beside the headline,
// the release notes, the question, a gauge and the two buttons. GUI thread.
class UpdatesDialogBase : public wxDialog {
public:
    UpdatesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style);
    ~UpdatesDialogBase() override;

protected:
    virtual void OnDownload(wxCommandEvent& event) { event.Skip(); }
    virtual void OnInstall(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_Headline = nullptr;
    wxTextCtrl* m_Notes = nullptr;
    wxStaticText* m_Question = nullptr;
    wxStaticText* m_Status = nullptr;  // why a download was refused
    wxGauge* m_Gauge = nullptr;
    wxButton* m_Download = nullptr;
    wxButton* m_Install = nullptr;
};
