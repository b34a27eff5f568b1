#pragma once

#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/foundation/Notification.h"
#include "core/jobs/Job.h"

// One cell of a Dashboard list: a picture name (empty for none) and a text.
struct DashboardCell {
    wxString Icon;
    wxString Text;
    bool operator==(const DashboardCell&) const = default;
};
using DashboardRow = std::vector<DashboardCell>;

// The picture of a job by its data type: "ImageJob", "AudioJob", "VideoJob", "DocumentsJob",
// "OtherJob"; empty for any other value.
wxString JobIconName(int jobDataType);

// The rows of the Dashboard's four lists, built from snapshots: copies of the jobs in list
// order, the notifications oldest first and the time of the refresh. Pure: any thread.
struct DashboardRows {
    std::vector<DashboardRow> UpcomingBackups;  // Type, Job, When
    std::vector<DashboardRow> UpcomingTests;    // Type, Job, When
    std::vector<DashboardRow> BackupHistory;    // Type, Job, Performed On (the last 24 hours)
    std::vector<DashboardRow> Notifications;    // Status, Message
};
DashboardRows BuildDashboardRows(const std::vector<Job>& jobs, const std::vector<Notification>& notifications,
                                 const wxDateTime& now);
