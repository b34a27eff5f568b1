#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>
#include <wx/translation.h>

#include "core/foundation/Notification.h"
#include "core/jobs/Operation.h"
#include "core/jobs/Run.h"

// One run of a full, differential, incremental or mirror backup. Constructed by the
// entry points once the run is admitted (it names the run's window and the run in the
// status bar and marks the job running); kept by value in BackupEngine's operation list;
// ended once, producing what is left of the run: status text, summary, notification, the
// failed-run record, and on a detached log thread the task log, the recent-logs entry and
// the result mail. The run itself is its engine's (BackupEngine::EndWithRun): the
// operation hands back what the run needs (its summary, the task log's path) and reports
// its lines into the run it is given, through BackupObserver. Its log saver writes the
// run's lists, copied when the saver starts, as the task log.
//
// Copies are the same run (equality is the identifier).
class BackupOperation : public Operation {
public:
    // `activityName`: "Full Backup", "Differential Backup", "Incremental Backup", "Mirror Backup".
    BackupOperation(const wxString& activityName, const Job& job);

    // "<title>: <activity> Creation", translated: what the run's window is titled.
    const wxString& GetCaption() const { return m_Caption; }

    // Ends the run the operation stands for (BackupEngine::RunOf; a run of its own when
    // it is not listed) through BackupEngine::EndWithRun. `warnings` > 0 with Successful: the run completed but left
    // something out (files that could not be read or copied); it reads "Completed with
    // Warnings", and notifies as a warning.
    void EndOperation(OperationStatus status) override;
    void EndOperation(OperationStatus status, int warnings);

    // What a closed run adds to its record: the summary texts "Start Time: %s." and
    // "Time Taken: %s.", then the summary as a line of the log.
    struct Closing {
        wxString StartTime;
        wxString TimeTaken;
        wxString Summary;
    };
    // The steps of an end, in this order (BackupEngine::EndWithRun takes them and puts
    // their texts into the run): Publishes the job state, fixes duration and status text,
    // records a failed run, gives the notification; returns the run's closing texts.
    Closing CloseRun(OperationStatus status, int warnings);
    // The task log's path, its folder made; empty when the title cannot name a folder.
    // The run says "Saving log." first.
    wxString SaveLog();
    // The log saver's work, on a log thread (StartLogThread): writes the run's `contents`
    // as the task log at `taskLogPath` (moved along when the job was renamed meanwhile),
    // records it in the job's recent logs, sends the result mail and adds "Log Saved." to
    // `run`. Returns the task log's path now.
    static wxString SaveLogsThread(BackupOperation operation, wxString taskLogPath, wxString summary,
                                   Run::Record contents, Run& run);
    // The run's end is handed over: its entry leaves BackgroundOperation.
    void LeaveBackground() const;

    std::int32_t GetStatus() const { return m_Status; }
    int GetWarnings() const { return m_Warnings; }
    const wxString& GetActivityName() const { return m_ActivityName; }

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
    wxString m_Caption;
    std::int32_t m_Status = 1;
    int m_Warnings = 0;
    wxString m_ActivityName;
};
