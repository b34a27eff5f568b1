#pragma once

#include <vector>

#include <wx/dialog.h>

class Job;
class wxButton;
class wxPGProperty;
class wxPropertyGridManager;
class wxStaticBitmap;
class wxStaticText;

// The generated layout of the job properties window: the job's category picture and title
// over a property grid of fifteen rows under "Job Properties", "Ok" and "Cancel" below.
// Each handler lets the event go on. GUI thread.
class JobPropertiesDialogBase : public wxDialog {
public:
    JobPropertiesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                            const wxSize& size, long style);
    ~JobPropertiesDialogBase() override;

protected:
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_bitmapJobType = nullptr;
    wxStaticText* m_labelJobTitle = nullptr;
    wxPropertyGridManager* m_propertyGrid = nullptr;
    wxPGProperty* m_propJob = nullptr;
    std::vector<wxPGProperty*> m_Rows;  // the fifteen rows in their order
    wxButton* m_buttonOk = nullptr;
    wxButton* m_buttonCancel = nullptr;
};
