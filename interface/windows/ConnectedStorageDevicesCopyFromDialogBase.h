#pragma once

#include <wx/dialog.h>

class wxButton;
class wxDataViewListCtrl;
class wxStaticText;

// The copy window's controls: the job list over Cancel and "Copy devices".
class ConnectedStorageDevicesCopyFromDialogBase : public wxDialog {
public:
    ConnectedStorageDevicesCopyFromDialogBase(wxWindow* parent, const wxString& title, const wxSize& size);
    ~ConnectedStorageDevicesCopyFromDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnCopyDevices(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_staticTextJobs = nullptr;
    wxDataViewListCtrl* m_dvListCtrlJobs = nullptr;
    wxButton* m_buttonCancel = nullptr;
    wxButton* m_buttonCopyDevices = nullptr;
};
