#pragma once

#include <memory>

#include <wx/string.h>

#include "core/jobs/Operation.h"
#include "core/jobs/Run.h"


// One restore of a full, differential or incremental backup. Built by RestoreEngine when a
// restore starts (it starts the job's run, whose restore progress window opens then, names
// the run in the status bar and marks the job running), kept by value in the engine's list while the worker
// runs, and ended once with EndOperation, which produces what is left of the run: status
// text, summary, notification, and on a detached log thread the task log and the job's
// recent-logs entry. A restore records no failed run and sends no mail.
//
// Copies are the same run (equality is the identifier). EndOperation runs on the thread
// that ends the restore; its window follows the restore's run.
class RestoreOperation : public Operation {
public:
    // `activityName`: "Full Backup", "Differential Backup" or "Incremental Backup".
    // `run`: the run its caller made and follows; without one the operation makes it.
    RestoreOperation(const wxString& activityName, const Job& job, std::shared_ptr<Run> run = nullptr);

    // Computes the task log path, starts the log thread and returns the path (empty when
    // the job's title cannot name a log folder; no log is written then).
    wxString SaveLog() override;
    // Status Successful, Failed or Canceled; notifies as information, error or warning.
    void EndOperation(OperationStatus status) override;

    const std::shared_ptr<Run>& GetRun() const { return m_Run; }
    const wxString& GetActivityText() const { return m_ActivityText; }

    // "<LogsFolder><title>/<title>_<operation>_<start>.pdf" with the blanks and colons of
    // the file name replaced by '_'; empty for a title that cannot name a folder.
    static wxString GetTaskLogPath(const wxString& jobTitle, const wxString& operationName,
                                   const wxString& startTime);

private:
    static void SaveLogsThread(RestoreOperation operation, wxString taskLogPath, wxString operationName);

    std::shared_ptr<Run> m_Run;
    wxString m_ActivityText;                 // the status bar's "<title>: <operation name>"
};
