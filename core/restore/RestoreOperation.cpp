#include "core/restore/RestoreOperation.h"

#include <shared_mutex>
#include <utility>
#include <system_error>

#include <wx/intl.h>

#include "core/backup/BackupOperation.h"
#include "core/backup/RunLog.h"
#include "core/backup/TaskReports.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RecentLogs.h"
#include "core/restore/RestoreObserver.h"

namespace {

void RestoreLine(const Job& job, const wxString& text, bool show)
{
    RestoreObserver::Get().OnLine(job, text, show);
}

}  // namespace

RestoreOperation::RestoreOperation(const wxString& activityName, const Job& job, std::shared_ptr<Run> run)
    : Operation(wxString::Format(wxGetTranslation("%s Restore"), activityName), job), m_Run(std::move(run))
{
    const wxString windowTitle = wxString::Format(wxGetTranslation("%s: %s Restore"), job.Title, wxGetTranslation(activityName));
    if (m_Run)
        RunLog::Get().Adopt(m_Run, job.Title);
    else
        m_Run = RunLog::Get().Begin(RunKind::Restore, job.Title);
    m_Run->Start(windowTitle);
    m_ActivityText = job.Title + ": " + m_Name;
    BackgroundOperation::Get().Add(m_ActivityText);
}

wxString RestoreOperation::GetTaskLogPath(const wxString& jobTitle, const wxString& operationName,
                                          const wxString& startTime)
{
    // The recent-logs list and the task logs share the job's folder below LogsFolder.
    const wxString recentLogs = RecentLogs::GetBackupsFilePath(jobTitle);
    if (recentLogs.empty())
        return wxString();
    return GetFolderOfFile(recentLogs) + TaskLogFileName(jobTitle, operationName, startTime);
}

void RestoreOperation::EndOperation(OperationStatus status)
{
    FinishRun(status);
    const std::optional<NotificationType> notification = GetNotificationType(status);
    if (!notification)
        LogDebugLine(wxString::Format("[RestoreOperation::End]: Uh oh!! Something weird is going on! Given status: %d",
                                      static_cast<int>(status)),
                     "RestoreOperation::EndOperation", __LINE__);

    const wxString summary = GetSummaryText();
    const wxDateTime started = GetStartDateTime();
    RestoreObserver& observer = RestoreObserver::Get();
    observer.OnSummaryText(m_Job,
                           wxString::Format(wxGetTranslation("Start Time: %s."),
                                            started.IsValid() ? FormatDateTime(started) : m_StartTime),
                           SummaryKind::Time);
    observer.OnSummaryText(m_Job, wxString::Format(wxGetTranslation("Time Taken: %s."), ShownDuration(m_Duration)),
                           SummaryKind::Time);
    Logger::Get().AddNotification(notification.value_or(NotificationType::Success), summary);
    RestoreLine(m_Job, summary, false);

    SaveLog();
    BackgroundOperation::Get().Remove(m_ActivityText);
}

wxString RestoreOperation::SaveLog()
{
    RestoreLine(m_Job, wxGetTranslation("Saving log."), true);
    const wxString taskLog = MakeTaskLogPath(&GetTaskLogPath);
    // Before the log thread starts: it moves the path along when the job is renamed meanwhile.
    m_Run->SetTaskLog(taskLog);
    if (taskLog.empty()) {
        HB_LOG_DEBUG(wxString::Format("No log folder for the job \"%s\"", m_Job.Title));
        return wxString();
    }
    try {
        BackupOperation::StartLogThread([operation = *this, taskLog, name = m_Name]() {
            SaveLogsThread(operation, taskLog, name);
        });
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("No thread to save the restore log: %s", wxString::FromUTF8(error.what())));
    }
    return taskLog;
}

void RestoreOperation::SaveLogsThread(RestoreOperation operation, wxString taskLogPath, wxString operationName)
{
    const Job& job = operation.GetJob();
    const wxString activity = wxString::Format("Saving restore log for: %s", job.Title);
    BackgroundOperation::Get().Add(activity);

    const RunLog::Lists lists = RunLog::ListsOf(*operation.GetRun());
    {
        // The log and its history entry go to the job under its title now, and no rename
        // moves its folders away meanwhile.
        std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
        const wxString title = operation.JobTitle();
        if (operation.FollowTaskLogPath(&GetTaskLogPath, taskLogPath))
            operation.GetRun()->SetTaskLog(taskLogPath);
        const wxString heading = wxString::Format(wxGetTranslation("Job: \"%s\" %s."), title, operationName);
        // A log that was not written is not recorded; the writer told the user.
        const bool written =
            !taskLogPath.empty() &&
            TaskReports::Get().PrintLogToPdf(SummaryTexts(lists.Summary), lists.Lines, heading, taskLogPath);
        RecentLogs::AppendBackupEntry(operation.GetRecentLogEntry(written ? taskLogPath : wxString()));
    }

    RestoreLine(job, wxGetTranslation("Log Saved."), true);
    operation.m_Run->Cue(RunCue::LogSaved);
    BackgroundOperation::Get().Remove(activity);
}
