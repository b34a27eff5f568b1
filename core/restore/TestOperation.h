#pragma once

#include <memory>

#include <wx/string.h>

#include "core/jobs/Operation.h"
#include "core/restore/TestRunLog.h"


// One backup test: a run that checks one backup archive of one job. Built by the test
// factories of TestEngine (it starts the test run its caller made, whose window opens then, lists the run
// as a background activity and marks the job running); kept by value in TestEngine's list while the
// worker runs; ended once with EndOperation, which writes the closing texts and hands
// the rest to a log thread: the task log, the entry of the job's tests "recent.hbr",
// the result mail and the test record on the stored job.
//
// Copies are the same run (equality is the identifier). EndOperation runs on the thread
// that ends the test; its window follows the test's run.
class TestOperation : public Operation {
public:
    // A blank to assign into: no name, a default job, no window, no backup file.
    TestOperation();
    // `name`: "Full Backup Test", "Differential Backup Test" or "Incremental Backup Test";
    // `caption`: the test window's title; `run`: the test's run, made by the caller
    // (TestEngine::MakeRun), kept as the job's last test (TestRunLog::Adopt) and started.
    TestOperation(const wxString& name, const wxString& caption, const Job& job, const wxString& backupFile,
                  std::shared_ptr<Run> run);

    // Status Successful, Failed or Canceled. Starts the log thread and returns.
    void EndOperation(OperationStatus status) override;
    // Computes the task log's path and starts the log thread with copies of the test's
    // lists; returns the path (empty for a title that cannot name a folder).
    wxString SaveLog(const wxString& summary);

    const std::shared_ptr<Run>& GetRun() const { return m_Run; }  // null for a blank
    const wxString& GetBackupFile() const { return m_BackupFile; }
    OperationStatus GetStatus() const { return m_Status; }
    const wxString& GetActivityText() const { return m_ActivityText; }

    // "<tests folder><title>/<title>_<operation>_<start>.pdf", the blanks and colons of the
    // file name replaced by '_'; empty for a title that cannot name a folder.
    static wxString GetTaskLogPath(const wxString& jobTitle, const wxString& operationName,
                                   const wxString& startTime);
    // Appends the run's entry, with BackupFile, to the job's tests "recent.hbr".
    static bool SaveLogToFile(const TestOperation& operation, const wxString& taskLogPath);

private:
    static void SaveLogsThread(TestOperation operation, wxString taskLogPath, wxString summary,
                               TestRunLog::Lists lists);

    std::shared_ptr<Run> m_Run;
    wxString m_BackupFile;
    OperationStatus m_Status = OperationStatus::Failed;
    wxString m_ActivityText;  // "<title>: <operation name>"
};
