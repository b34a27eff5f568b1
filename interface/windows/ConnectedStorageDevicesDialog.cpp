#include "interface/windows/ConnectedStorageDevicesDialog.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "core/common/Paths.h"
#include "core/jobs/DeviceArrival.h"
#include "core/jobs/JobManager.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"
#include "interface/windows/ConnectedStorageDevicesCopyFromDialog.h"

namespace {

// The serial number tells devices apart: it stays whole; a mount point is cut in its middle.
const std::vector<CellFit> kDeviceColumnFits = {CellFit::Whole, CellFit::CutEnd, CellFit::CutMiddle, CellFit::Whole};

}  // namespace

using DialogParts::T;

ConnectedStorageDevicesDialog::ConnectedStorageDevicesDialog(wxWindow* parent, Job* job)
    : ConnectedStorageDevicesDialogBase(parent, T("View / Add Storage Device"), wxSize(570, 500)),
      m_pJob(job),
      m_Rows(*job)
{
    ApplySchemeBackground(this);
    for (wxButton* button : {m_buttonSave, m_buttonCancel, m_buttonCopyFrom, m_buttonDelete, m_buttonDeleteAll})
        ApplyAccentBackground(button);
    LoadRows();
    FitListToRows(m_dvListCtrlDevices, kDeviceColumnFits);
    m_pArrivals = std::make_unique<VolumeArrivalSubscription>(
        [this](const ArrivedVolume& volume) { OnVolumeArrived(volume); });
}

ConnectedStorageDevicesDialog::~ConnectedStorageDevicesDialog() = default;

void ConnectedStorageDevicesDialog::OnVolumeArrived(const ArrivedVolume& volume)
{
    // A volume without a serial cannot be told apart from another: it is not listed.
    if (volume.Serial.empty() || volume.MountPath.empty())
        return;
    AddOrUpdateDeviceRow(wxString::FromUTF8(volume.Label), WithTrailingSeparator(wxString::FromUTF8(volume.MountPath)),
                         wxString::FromUTF8(volume.Serial));
}

void ConnectedStorageDevicesDialog::AddOrUpdateDeviceRow(const wxString& label, const wxString& drive,
                                                         const wxString& serial)
{
    ReadTicks();
    m_Rows.AddOrUpdateDeviceRow(label, drive, serial);
    LoadRows();
}

void ConnectedStorageDevicesDialog::ReadTicks()
{
    const unsigned count = static_cast<unsigned>(m_dvListCtrlDevices->GetItemCount());
    for (unsigned row = 0; row < count && row < m_Rows.GetRows().size(); ++row)
        m_Rows.SetBackupToDevice(row, m_dvListCtrlDevices->GetToggleValue(row, 0));
}

void ConnectedStorageDevicesDialog::LoadRows()
{
    const int selected = m_dvListCtrlDevices->GetSelectedRow();
    m_dvListCtrlDevices->DeleteAllItems();
    for (const StorageDevice& device : m_Rows.GetRows()) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(device.BackupToDevice));
        values.push_back(wxVariant(device.DeviceLabel));
        values.push_back(wxVariant(device.DeviceDrive));
        values.push_back(wxVariant(device.DeviceSerial));
        m_dvListCtrlDevices->AppendItem(values);
    }
    if (selected != wxNOT_FOUND && selected < m_dvListCtrlDevices->GetItemCount())
        m_dvListCtrlDevices->SelectRow(static_cast<unsigned>(selected));
    RefitListToRows(m_dvListCtrlDevices, kDeviceColumnFits);
}

void ConnectedStorageDevicesDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    const bool selected = m_dvListCtrlDevices->GetSelectedRow() != wxNOT_FOUND;
    m_buttonDelete->Enable(selected);
    m_buttonDeleteAll->Enable(selected);
}

void ConnectedStorageDevicesDialog::OnListLeftDown(wxMouseEvent& event)
{
    event.Skip();
}

void ConnectedStorageDevicesDialog::OnCopyFrom(wxCommandEvent&)
{
    wxString title;
    {
        ConnectedStorageDevicesCopyFromDialog dialog(this);
        if (dialog.ShowModal() == wxID_CANCEL)
            return;
        title = dialog.GetSelectedJobTitle();
    }
    ReadTicks();
    m_Rows.CopyFrom(JobManager::Get().GetJobs(), title);
    LoadRows();
}

void ConnectedStorageDevicesDialog::OnDelete(wxCommandEvent&)
{
    const int selected = m_dvListCtrlDevices->GetSelectedRow();
    if (selected == wxNOT_FOUND)
        return;
    ReadTicks();
    m_Rows.DeleteRow(static_cast<size_t>(selected), *m_pJob);
    m_dvListCtrlDevices->UnselectAll();
    LoadRows();
}

void ConnectedStorageDevicesDialog::OnDeleteAll(wxCommandEvent&)
{
    if (m_dvListCtrlDevices->GetSelectedRow() == wxNOT_FOUND)
        return;
    m_Rows.DeleteAll(*m_pJob);
    LoadRows();
}

void ConnectedStorageDevicesDialog::OnSave(wxCommandEvent&)
{
    ReadTicks();
    m_Rows.Save(*m_pJob);
    EndModal(wxID_OK);
}

void ConnectedStorageDevicesDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
