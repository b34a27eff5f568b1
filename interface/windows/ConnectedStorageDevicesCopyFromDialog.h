#pragma once

#include "interface/windows/ConnectedStorageDevicesCopyFromDialogBase.h"

class HarbEmptyWindowInfoText;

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
