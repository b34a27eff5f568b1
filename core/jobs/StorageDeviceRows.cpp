#include "core/jobs/StorageDeviceRows.h"

StorageDeviceRows::StorageDeviceRows(const Job& job) : m_Rows(job.StorageDevices)
{
    for (StorageDevice& row : m_Rows)
        if (row.DeviceLabel.empty())
            row.DeviceLabel = kNoLabel;
}

size_t StorageDeviceRows::AddOrUpdateDeviceRow(const wxString& label, const wxString& drive, const wxString& serial)
{
    for (size_t row = 0; row < m_Rows.size(); ++row) {
        if (m_Rows[row].DeviceSerial == serial) {
            m_Rows[row].DeviceLabel = label;
            m_Rows[row].DeviceDrive = drive;
            return row;
        }
    }
    StorageDevice device;
    device.DeviceLabel = label.empty() ? wxString(kNoLabel) : label;
    device.DeviceDrive = drive;
    device.DeviceSerial = serial;
    m_Rows.push_back(device);
    return m_Rows.size() - 1;
}

void StorageDeviceRows::SetBackupToDevice(size_t row, bool backup)
{
    if (row < m_Rows.size())
        m_Rows[row].BackupToDevice = backup;
}

void StorageDeviceRows::DeleteRow(size_t row, Job& job)
{
    if (row >= m_Rows.size())
        return;
    job.RemoveStorageDevice(m_Rows[row]);
    m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(row));
}

void StorageDeviceRows::DeleteAll(Job& job)
{
    job.StorageDevices.clear();
    m_Rows.clear();
}

void StorageDeviceRows::Save(Job& job) const
{
    for (const StorageDevice& row : m_Rows)
        job.AddStorageDevice(row);
}

std::vector<wxString> StorageDeviceRows::CopySourceTitles(const std::vector<Job>& jobs)
{
    std::vector<wxString> titles;
    for (const Job& job : jobs)
        if (job.RunOnDeviceConnected)
            titles.push_back(job.Title);
    return titles;
}

void StorageDeviceRows::CopyFrom(const std::vector<Job>& jobs, const wxString& title)
{
    for (const Job& job : jobs)
        if (job.Title == title)
            for (const StorageDevice& device : job.StorageDevices)
                AddOrUpdateDeviceRow(device.DeviceLabel, device.DeviceDrive, device.DeviceSerial);
}
