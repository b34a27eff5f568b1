#include "core/backup/BackupOperation.h"

#include <exception>
#include <filesystem>
#include <shared_mutex>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/TaskReports.h"
#include "core/backup/ThreadFactory.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/HeapArenas.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/settings/AccountFiles.h"
#include "core/settings/ConfigManager.h"

namespace {

// The log threads. Their handles are kept (and collected as later ones start) so that
// tests and the program's exit can wait until each has ended as a thread, per-thread
// toolkit data included; nothing else ever waits on one.
ThreadFactory& LogThreads()
{
    static ThreadFactory* threads = new ThreadFactory();
    return *threads;
}

wxString ActivityText(const Operation& operation)
{
    return operation.GetJob().Title + ": " + operation.GetName();
}

}  // namespace

BackupOperation::BackupOperation(const wxString& activityName, const Job& job)
    : Operation(activityName, job), m_ActivityName(activityName)
{
    m_Caption = wxString::Format(wxGetTranslation("%s: %s Creation"), m_Job.Title, wxGetTranslation(activityName));
    m_Name = wxString::Format(wxGetTranslation("%s Creation"), activityName);
    BackgroundOperation::Get().Add(ActivityText(*this));
}

void BackupOperation::EndOperation(OperationStatus status)
{
    EndOperation(status, 0);
}

void BackupOperation::EndOperation(OperationStatus status, int warnings)
{
    std::shared_ptr<Run> run = BackupEngine::Get().RunOf(*this);
    if (!run)
        run = std::make_shared<Run>(RunKind::Backup, m_Job.Title);
    BackupEngine::EndWithRun(*this, run, status, warnings, nullptr);
}

BackupOperation::Closing BackupOperation::CloseRun(OperationStatus status, int warnings)
{
    FinishRun(status);
    m_Status = static_cast<std::int32_t>(status);
    m_Warnings = warnings;

    NotificationType type = NotificationType::Success;
    switch (status) {
    case OperationStatus::Successful:
        if (warnings > 0) {
            m_StatusText = wxGetTranslation(kCompletedWithWarnings);
            type = NotificationType::Warning;
        }
        break;
    case OperationStatus::Failed: {
        type = NotificationType::Error;
        std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
        Job current = CurrentJob();
        JobManager::Get().AddRecentLog(current, m_Name, m_StartTime);
        BackupEngine::Get().SaveFailedBackup(current, m_Name, m_StartTime);
        break;
    }
    case OperationStatus::Canceled:
        type = NotificationType::Warning;
        break;
    default:
        LogDebugLine(wxString::Format("[Operation::End]: Uh oh!! Something weird is going on! Given status: %d",
                                      static_cast<int>(status)),
                     "BackupOperation::EndOperation", __LINE__);
        break;
    }

    Closing closing;
    closing.Summary = GetSummaryText();
    const wxDateTime started = GetStartDateTime();
    closing.StartTime = wxString::Format(wxGetTranslation("Start Time: %s."),
                                         started.IsValid() ? FormatDateTime(started) : m_StartTime);
    closing.TimeTaken = wxString::Format(wxGetTranslation("Time Taken: %s."), ShownDuration(m_Duration));
    Logger::Get().AddNotification(type, closing.Summary);
    return closing;
}

void BackupOperation::LeaveBackground() const
{
    BackgroundOperation::Get().Remove(ActivityText(*this));
}

wxString BackupOperation::GetTaskLogPath(const wxString& jobTitle, const wxString& operationName,
                                         const wxString& startTime)
{
    const wxString list = RecentLogs::GetBackupsFilePath(jobTitle);
    if (list.empty())
        return wxString();
    return GetFolderOfFile(list) + TaskLogFileName(jobTitle, operationName, startTime);
}

wxString BackupOperation::SaveLog()
{
    return MakeTaskLogPath(&GetTaskLogPath);
}

wxString BackupOperation::SaveLogsThread(BackupOperation operation, wxString taskLogPath, wxString summary,
                                         Run::Record contents, Run& run)
{
    const Job& job = operation.GetJob();
    const wxString activity = wxString::Format("Saving backup log for: %s", job.Title);
    BackgroundOperation::Get().Add(activity);

    wxString heading;
    bool written = false;
    {
        // The log and its history entry go to the job under its title now, and no rename
        // moves its folders away meanwhile.
        std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
        const wxString title = operation.JobTitle();
        operation.FollowTaskLogPath(&GetTaskLogPath, taskLogPath);
        heading = wxString::Format(wxGetTranslation("Job: \"%s\" %s."), title, operation.GetName());
        // The run's threads are done and freed their blocks: handed back, so that the
        // log's own do not come on top of them.
        ReturnFreedHeap();
        // A log that was not written is neither recorded nor attached; the writer told the user.
        written = !taskLogPath.empty() &&
                  TaskReports::Get().PrintLogToPdf(SummaryTexts(contents.Summary), contents.Lines, heading, taskLogPath);
        SaveLogToFile(written ? taskLogPath : wxString(), operation);
    }
    const wxString logFile = written ? taskLogPath : wxString();
    // The mail may carry the log, so it goes after it; a mail not sent is a line of the
    // window and of the log, written again.
    const std::vector<wxString> mailProblems =
        SendResultMail(static_cast<OperationStatus>(operation.GetStatus()), summary, logFile);
    for (const wxString& line : mailProblems) {
        BackupLine(run, line);
        contents.Lines.push_back(line);
    }
    if (written && !mailProblems.empty())
        TaskReports::Get().PrintLogToPdf(SummaryTexts(contents.Summary), contents.Lines, heading, taskLogPath);
    BackupLine(run, wxGetTranslation("Log Saved."));
    BackgroundOperation::Get().Remove(activity);
    return taskLogPath;
}

bool BackupOperation::SaveLogToFile(const wxString& taskLogPath, const Operation& operation)
{
    return RecentLogs::AppendBackupEntry(operation.GetRecentLogEntry(taskLogPath));
}

std::vector<wxString> BackupOperation::SendResultMail(OperationStatus status, const wxString& summary,
                                                     const wxString& taskLogPath)
{
    ConfigManager& config = ConfigManager::Get();
    const bool onSuccess = config.GetBoolSetting(SettingKey::SendEmailForSuccessfulJobs, false);
    const bool onFailure = config.GetBoolSetting(SettingKey::SendEmailForFailedJobs, false);
    if (!((onSuccess && status == OperationStatus::Successful) || (onFailure && status == OperationStatus::Failed)))
        return {};
    const wxString subject = status == OperationStatus::Successful
                                 ? wxGetTranslation("Harbell Notification | Task Completed Successfully")
                                 : wxGetTranslation("Harbell Notification | Task Failed");
    const wxString text = wxString::Format(
        wxGetTranslation("Hi there,\n\nHere is a brief overview of the task status:\n\n%s\n\nThe Harbell Team"),
        summary);
    std::vector<wxString> attachments;
    std::error_code error;
    if (config.GetBoolSetting(SettingKey::AttachDetailedReportLogToEmail, false) && !taskLogPath.empty() &&
        std::filesystem::is_regular_file(ToFsPath(taskLogPath), error))
        attachments.push_back(taskLogPath);
    std::vector<wxString> problems;
    for (const EmailAccount& account : LoadEmailAccounts()) {
        if (!account.Active)
            continue;
        const MailResult result = TaskReports::Get().SendMail(account, subject, text, attachments);
        if (result)
            Logger::Get().AddNotification(NotificationType::Success,
                                          wxGetTranslation("Email notification sent succesfully!"));
        else
            problems.push_back(wxString::Format(wxGetTranslation("Email notification to %s not sent: %s"),
                                                account.Email, result.Problem));
    }
    return problems;
}

void BackupOperation::StartLogThread(std::function<void()> task)
{
    LogThreads().Start(std::move(task));
}

void BackupOperation::WaitForLogThreads()
{
    LogThreads().WaitForAll();
}
