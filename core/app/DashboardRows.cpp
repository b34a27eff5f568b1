#include "core/app/DashboardRows.h"

#include <wx/translation.h>

#include "core/app/ShownNotification.h"
#include "core/common/Formatting.h"
#include "core/common/ShownWords.h"

namespace {

const wxString kBlanks = "   ";

DashboardCell KindCell(const wxString& activityName)
{
    struct Kind {
        const char* name;
        const char* icon;
        const char* text;
    };
    static const Kind kKinds[] = {{"Full Backup", "CreateBackup", "Full"},
                                  {"Differential Backup", "CreateSmartBackup", "Differential"},
                                  {"Incremental Backup", "CreateSmartBackup", "Incremental"},
                                  {"Mirror Backup", "CreateMirrorBackup", "Mirror"}};
    for (const Kind& kind : kKinds)
        if (activityName == kind.name)
            return {kind.icon, kBlanks + ShownBackupKind(kind.text)};
    return {wxString(), kBlanks + wxGetTranslation(activityName)};
}

wxString TypeIconName(const wxString& type)
{
    if (type == "Full")
        return "CreateBackup";
    if (type == "Differential" || type == "Incremental")
        return "CreateSmartBackup";
    if (type == "Mirror")
        return "CreateMirrorBackup";
    return {};
}

// When the job's next activity comes: a date by the clock's picture, an event (power
// resuming, the system's start) by the events' picture, as the job list marks such jobs.
DashboardCell WhenCell(const Job& job, const wxDateTime& now)
{
    const wxString text = job.GetNextActivityText(now);
    const wxDateTime next = job.GetNextActivityTime(now);
    const bool dated = next.IsValid() && text == FormatDateTime(next);
    return {dated ? "Time" : "TimeEvent", kBlanks + text};
}

DashboardCell JobCell(const Job& job)
{
    return {JobIconName(job.JobDataType), kBlanks + job.Title};
}

}  // namespace

wxString JobIconName(int jobDataType)
{
    static const char* const kIcons[] = {"ImageJob", "AudioJob", "VideoJob", "DocumentsJob", "OtherJob"};
    return jobDataType >= 0 && jobDataType <= 4 ? wxString(kIcons[jobDataType]) : wxString();
}

DashboardRows BuildDashboardRows(const std::vector<Job>& jobs, const std::vector<Notification>& notifications,
                                 const wxDateTime& now)
{
    DashboardRows rows;
    const wxDateTime dayBefore = now - wxTimeSpan::Hours(24);
    for (const Job& job : jobs) {
        // A job that will start nothing on its own (its schedules' runs all past) is not upcoming.
        if (job.GetLoadedStatus(now) != JobStatus::Manual) {
            const ActivityType next = job.GetUpcomingActivityType(now);
            const DashboardCell when = WhenCell(job, now);
            if (next == ActivityType::Test) {
                const wxString test = job.GetActiveTestSchedule().TestAllAvailable ? "Test All" : "Test Last";
                rows.UpcomingTests.push_back({{"TestBackup", test}, JobCell(job), when});
            } else {
                rows.UpcomingBackups.push_back({KindCell(ActivityTypeName(next)), JobCell(job), when});
            }
        }
    }
    for (const Job& job : jobs) {
        for (const auto& [created, entry] : job.Backups) {
            if (!created.IsValid() || created.IsEarlierThan(dayBefore) || created.IsLaterThan(now))
                continue;
            rows.BackupHistory.push_back({{TypeIconName(entry.Type), kBlanks + ShownBackupKind(entry.Type)},
                                          JobCell(job),
                                          {"Time", kBlanks + FormatDateTime(created)}});
        }
    }
    for (const Notification& notification : notifications) {
        DashboardCell status;
        switch (notification.Kind) {
        case NotificationType::Success: status = {"NotificationSuccess", _("Success")}; break;
        case NotificationType::Warning: status = {"NotificationWarning", _("Warning")}; break;
        case NotificationType::Error: status = {"NotificationError", _("Error")}; break;
        case NotificationType::CloudUpload: status = {"NotificationCloudUpload", _("Success")}; break;
        default: continue;  // kinds 3 to 5 are not shown
        }
        rows.Notifications.push_back({status, {wxString(), ShownNotificationText(notification.Message)}});
    }
    return rows;
}
