#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

// The rows of the device window: a job's storage-device registrations as the user edits
// them, one row per serial (the only key: never label or drive). Arrivals and copies
// change the rows only; Delete and Delete all change the job at once, Save hands every
// row to it. Plain value, GUI thread.
class StorageDeviceRows {
public:
    static constexpr const char* kNoLabel = "NO LABEL";  // stored as is, never translated

    explicit StorageDeviceRows(const Job& job);

    const std::vector<StorageDevice>& GetRows() const { return m_Rows; }

    // The row of `serial` takes the label and drive as given and keeps its tick; without
    // one a row is appended unticked, "NO LABEL" standing for an empty label. Returns the
    // row's index.
    size_t AddOrUpdateDeviceRow(const wxString& label, const wxString& drive, const wxString& serial);
    void SetBackupToDevice(size_t row, bool backup);
    void DeleteRow(size_t row, Job& job);
    void DeleteAll(Job& job);
    void Save(Job& job) const;

    // The jobs a copy can come from: those set to run on device connection, in list order.
    static std::vector<wxString> CopySourceTitles(const std::vector<Job>& jobs);
    // Every registration of the jobs titled `title` as if it had arrived: ticks are not copied.
    void CopyFrom(const std::vector<Job>& jobs, const wxString& title);

private:
    std::vector<StorageDevice> m_Rows;
};
