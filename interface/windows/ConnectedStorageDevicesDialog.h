#pragma once

#include "core/jobs/StorageDeviceRows.h"
#include "interface/windows/ConnectedStorageDevicesDialogBase.h"

class Job;
class VolumeArrivalSubscription;
struct ArrivedVolume;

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
