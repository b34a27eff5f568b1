#pragma once

#include <wx/dialog.h>

class HarbEmptyWindowInfoText;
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

// "Copy Storage Devices": picks a job set to run on device connection. Ends with OK once
// one is chosen (GetSelectedJobTitle); Cancel, Escape or its title bar end it with Cancel.
// With no such job its list says why it is empty.
class ConnectedStorageDevicesCopyFromDialog : public ConnectedStorageDevicesCopyFromDialogBase {
public:
    explicit ConnectedStorageDevicesCopyFromDialog(wxWindow* parent);

    const wxString& GetSelectedJobTitle() const { return m_SelectedJobTitle; }
    wxString GetEmptyHint() const;  // the hint as shown over the empty list, or nothing

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnCopyDevices(wxCommandEvent& event) override;

private:
    void ShowEmptyHint();

    wxString m_SelectedJobTitle;
    HarbEmptyWindowInfoText* m_EmptyHint = nullptr;
};
