#pragma once

#include <wx/dialog.h>

class wxButton;
class wxDataViewListCtrl;
class wxStaticText;

// The copy window's controls: the job list over "Copy devices".
class ConnectedStorageDevicesCopyFromDialogBase : public wxDialog {
public:
    ConnectedStorageDevicesCopyFromDialogBase(wxWindow* parent, const wxString& title, const wxSize& size);
    ~ConnectedStorageDevicesCopyFromDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnCopyDevices(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_staticTextJobs = nullptr;
    wxDataViewListCtrl* m_dvListCtrlJobs = nullptr;
    wxButton* m_buttonCopyDevices = nullptr;
};

// "Copy Storage Devices": picks a job set to run on device connection. Ends with OK once
// one is chosen (GetSelectedJobTitle); closed from its title bar it ends with Cancel.
class ConnectedStorageDevicesCopyFromDialog : public ConnectedStorageDevicesCopyFromDialogBase {
public:
    explicit ConnectedStorageDevicesCopyFromDialog(wxWindow* parent);

    const wxString& GetSelectedJobTitle() const { return m_SelectedJobTitle; }

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnCopyDevices(wxCommandEvent& event) override;

private:
    wxString m_SelectedJobTitle;
};
