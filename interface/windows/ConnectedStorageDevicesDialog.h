#pragma once

#include <memory>

#include <wx/dialog.h>

#include "core/jobs/StorageDeviceRows.h"

class Job;
class VolumeArrivalSubscription;
class wxButton;
class wxDataViewEvent;
class wxDataViewListCtrl;
class wxStaticText;
struct ArrivedVolume;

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

// "View / Add Storage Device": the devices registered in the job editor's working job,
// and every volume mounted while the window is open. Delete and Delete all change the
// job at once; rows that arrived or were copied, and ticks, reach it only on Save.
class ConnectedStorageDevicesDialog : public ConnectedStorageDevicesDialogBase {
public:
    ConnectedStorageDevicesDialog(wxWindow* parent, Job* job);
    ~ConnectedStorageDevicesDialog() override;

    // The row of `serial` takes label and drive (its tick kept), or a new unticked row.
    void AddOrUpdateDeviceRow(const wxString& label, const wxString& drive, const wxString& serial);

protected:
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    void OnListLeftDown(wxMouseEvent& event) override;
    void OnCopyFrom(wxCommandEvent& event) override;
    void OnDelete(wxCommandEvent& event) override;
    void OnDeleteAll(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    void OnVolumeArrived(const ArrivedVolume& volume);
    void ReadTicks();  // the list's check boxes into the rows
    void LoadRows();

    Job* m_pJob;  // the job editor's; not owned
    StorageDeviceRows m_Rows;
    std::unique_ptr<VolumeArrivalSubscription> m_pArrivals;
};
