#include "core/restore/TestOperation.h"

#include <shared_mutex>
#include <system_error>

#include <wx/debug.h>
#include <wx/intl.h>

#include "core/backup/BackupOperation.h"
#include "core/backup/TaskReports.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/restore/TestObserver.h"

TestOperation::TestOperation() : Operation(wxString(), Job()) {}

TestOperation::TestOperation(const wxString& name, const wxString& caption, const Job& job,
                             const wxString& backupFile, std::shared_ptr<Run> run)
    : Operation(name, job), m_Run(std::move(run)), m_BackupFile(backupFile)
{
    wxASSERT_MSG(m_Run, "a test operation needs its caller's run");
    TestRunLog::Get().Adopt(m_Run);
    m_Run->Start(caption, backupFile);
    m_ActivityText = job.Title + ": " + m_Name;
    BackgroundOperation::Get().Add(m_ActivityText);
}

wxString TestOperation::GetTaskLogPath(const wxString& jobTitle, const wxString& operationName,
                                       const wxString& startTime)
{
    // The test list and the test logs share the job's folder below the tests folder.
    const wxString recentLogs = RecentLogs::GetTestsFilePath(jobTitle);
    if (recentLogs.empty())
        return wxString();
    return GetFolderOfFile(recentLogs) + TaskLogFileName(jobTitle, operationName, startTime);
}

void TestOperation::EndOperation(OperationStatus status)
{
    FinishRun(status);
    m_Status = status;
    if (status != OperationStatus::Successful && status != OperationStatus::Failed &&
        status != OperationStatus::Canceled)
        wxFAIL_MSG(wxString::Format("[TestOperation::End]: Uh oh!! Something weird is going on! Given status: %d",
                                    static_cast<int>(status)));

    const wxString summary = GetSummaryText();
    const wxDateTime started = GetStartDateTime();
    TestObserver& observer = TestObserver::Get();
    observer.OnSummaryText(m_Job,
                           wxString::Format(wxGetTranslation("Start Time: %s."),
                                            started.IsValid() ? FormatDateTime(started) : m_StartTime),
                           SummaryKind::Time);
    observer.OnSummaryText(m_Job, wxString::Format(wxGetTranslation("Time Taken: %s."), ShownDuration(m_Duration)),
                           SummaryKind::Time);
    TestHeaderLine(m_Job, summary, false);
    // A test that did not pass is told like a failed backup; a passed one only in its window.
    if (status != OperationStatus::Successful)
        if (const std::optional<NotificationType> kind = GetNotificationType(status))
            Logger::Get().AddNotification(*kind, summary);

    SaveLog(summary);
    BackgroundOperation::Get().Remove(m_ActivityText);
}

wxString TestOperation::SaveLog(const wxString& summary)
{
    const wxString& title = m_Job.Title;
    TestResultLine(m_Job, wxGetTranslation("Saving log."), true);
    const wxString taskLog = MakeTaskLogPath(&GetTaskLogPath);
    if (taskLog.empty())
        HB_LOG_DEBUG(wxString::Format("No tests folder for the job \"%s\"", title));
    // Before the log thread starts: it moves the path along when the job is renamed meanwhile.
    TestRunLog::Get().SetFinished(title, taskLog);
    // The lists are copied here, before a next test of the job can begin a new run.
    TestRunLog::Lists lists = TestRunLog::Get().Copy(title);
    try {
        BackupOperation::StartLogThread([operation = *this, taskLog, summary, lists = std::move(lists)]() {
            SaveLogsThread(operation, taskLog, summary, lists);
        });
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("No thread to save the test log: %s", wxString::FromUTF8(error.what())));
    }
    return taskLog;
}

void TestOperation::SaveLogsThread(TestOperation operation, wxString taskLogPath, wxString summary,
                                   TestRunLog::Lists lists)
{
    const wxString activity = wxString::Format("Saving test log for: %s", operation.GetJob().Title);
    BackgroundOperation::Get().Add(activity);

    wxString heading;
    bool written = false;
    {
        // The log and its history entry go to the job under its title now, and no rename
        // moves its folders away meanwhile.
        std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
        const wxString title = operation.JobTitle();
        if (operation.FollowTaskLogPath(&GetTaskLogPath, taskLogPath))
            TestRunLog::Get().SetFinished(operation.GetJob().Title, taskLogPath);
        heading = wxString::Format(wxGetTranslation("Job: \"%s\" %s."), title, operation.GetName());
        // A log that was not written is neither recorded nor attached; the writer told the user.
        written = !taskLogPath.empty() && TaskReports::Get().PrintLogToPdf(SummaryTexts(lists.Summary),
                                                                            lists.LineTexts(), heading, taskLogPath);
        if (!taskLogPath.empty())
            SaveLogToFile(operation, written ? taskLogPath : wxString());
    }
    const wxString logFile = written ? taskLogPath : wxString();
    // The mail may carry the log, so it goes after it; a mail not sent is a line of the
    // window and of the log, written again.
    const std::vector<wxString> mailProblems = BackupOperation::SendResultMail(operation.m_Status, summary, logFile);
    for (const wxString& line : mailProblems) {
        TestResultLine(operation.GetJob(), line, false);
        lists.Lines.push_back({TestLineKind::Bad, line});
    }
    if (written && !mailProblems.empty())
        TaskReports::Get().PrintLogToPdf(SummaryTexts(lists.Summary), lists.LineTexts(), heading, taskLogPath);

    BackupTestRecord record;
    record.Began = operation.GetStartDateTime();
    record.Execution = operation.GetName();
    record.Duration = FormatDuration(operation.GetDuration());
    record.Status = operation.GetStatusText();
    record.File = logFile;
    record.BackupFile = operation.m_BackupFile;
    {
        std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
        JobManager::Get().SetBackupTestRecord(operation.JobTitle(), record);
    }
    operation.m_Job.SetBackupTestRecord(record);

    TestResultLine(operation.GetJob(), wxGetTranslation("Log Saved."), true);
    if (operation.m_Run)
        operation.m_Run->Cue(RunCue::LogSaved);
    BackgroundOperation::Get().Remove(activity);
}

bool TestOperation::SaveLogToFile(const TestOperation& operation, const wxString& taskLogPath)
{
    return RecentLogs::AppendTestEntry(operation.GetRecentLogEntry(taskLogPath, operation.m_BackupFile));
}
