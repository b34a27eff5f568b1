#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <wx/string.h>
#include <wx/translation.h>

#include "core/foundation/Notification.h"
#include "core/jobs/Operation.h"
#include "core/jobs/Run.h"


// One run of a full, differential, incremental or mirror backup. Constructed by the
// entry points (it starts the job's run, whose progress window opens then, names the run
// in the status bar and marks the job running); kept by value in BackupEngine's operation list; ended once
// with EndOperation, which produces what is left of the run: status text, summary,
// notification, the failed-run record, and on a detached log thread the task log, the
// recent-logs entry and the result mail.
//
// Copies are the same run (equality is the identifier). EndOperation runs on the thread
// that ends the run; its window work goes through Logger / the GUI dispatcher.
class BackupOperation : public Operation {
public:
    // `activityName`: "Full Backup", "Differential Backup", "Incremental Backup", "Mirror Backup".
    // `run`: the run its caller made and follows; without one the operation makes it.
    BackupOperation(const wxString& activityName, const Job& job, std::shared_ptr<Run> run = nullptr);

    // The operation of `run`, or, with a `refusal`, none: the run then ends with it, never
    // started (no window opens, nothing is listed). The one place where a backup run
    // either begins or is turned away.
    static std::optional<BackupOperation> Open(const wxString& activityName, const Job& job, std::shared_ptr<Run> run,
                                               const std::optional<RunResult>& refusal);

    // Ends the run. `warnings` > 0 with Successful: the run completed but left something
    // out (files that could not be read or copied); it reads "Completed with Warnings",
    // and notifies as a warning.
    void EndOperation(OperationStatus status) override;
    void EndOperation(OperationStatus status, int warnings);
    // As above; `beforeLog` is given the run's summary once its closing texts are out and
    // before the log saver starts, so how the run ended is known before it says it is over.
    void EndOperation(OperationStatus status, int warnings, const std::function<void(const wxString&)>& beforeLog);

    // Computes the task log path, starts the log thread and returns the path.
    wxString SaveLog(const wxString& summary);

    std::int32_t GetStatus() const { return m_Status; }
    int GetWarnings() const { return m_Warnings; }
    const wxString& GetActivityName() const { return m_ActivityName; }
    const std::shared_ptr<Run>& GetRun() const { return m_Run; }

    // "<LogsFolder><title>/<title>_<operation>_<start>.pdf" with blanks and colons of the
    // file name replaced by '_'. Empty for a title that cannot name a folder.
    static wxString GetTaskLogPath(const wxString& jobTitle, const wxString& operationName,
                                   const wxString& startTime);
    // Appends the run's entry to the job's "recent.hbr" in the logs folder.
    static bool SaveLogToFile(const wxString& taskLogPath, const Operation& operation);
    // The result mail of a run (status Successful or Failed, per the mail settings) from
    // every active account; returns a line for the run's log for each message not sent.
    static std::vector<wxString> SendResultMail(OperationStatus status, const wxString& summary,
                                                const wxString& taskLogPath);

    // Runs `task` on a log thread of its own that nothing waits on but tests and the
    // orderly exit, which wait until it has ended as a thread.
    // Throws std::system_error when no thread can be started.
    static void StartLogThread(std::function<void()> task);
    static void WaitForLogThreads();

    static constexpr const char* kCompletedWithWarnings = wxTRANSLATE("Completed with Warnings");

private:
    void StartSaveLogsThread(const wxString& taskLogPath, const wxString& summary);
    static void SaveLogsThread(BackupOperation operation, wxString taskLogPath, wxString operationName,
                               wxString summary);

    std::shared_ptr<Run> m_Run;
    std::int32_t m_Status = 1;
    int m_Warnings = 0;
    wxString m_ActivityName;
};
