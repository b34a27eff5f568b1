#pragma once

#include <memory>

#include <wx/dialog.h>

class wxButton;
class wxDataViewListCtrl;
class wxStaticText;

// The device window's controls: the hint texts and the device list beside Copy from,
// Delete and Delete all, over Save and Cancel.
class ConnectedStorageDevicesDialogBase : public wxDialog {
public:
    ConnectedStorageDevicesDialogBase(wxWindow* parent, const wxString& title, const wxSize& size);
    ~ConnectedStorageDevicesDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnListLeftDown(wxMouseEvent& event) { event.Skip(); }
    virtual void OnCopyFrom(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDelete(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeleteAll(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_staticTextConnect = nullptr;
    wxStaticText* m_staticTextHint = nullptr;
    wxDataViewListCtrl* m_dvListCtrlDevices = nullptr;
    wxButton* m_buttonCopyFrom = nullptr;
    wxButton* m_buttonDelete = nullptr;
    wxButton* m_buttonDeleteAll = nullptr;
    wxButton* m_buttonSave = nullptr;
    wxButton* m_buttonCancel = nullptr;
};
