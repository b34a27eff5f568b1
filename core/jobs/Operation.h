#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/foundation/Notification.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/Job.h"
#include "core/jobs/RunTitle.h"

// How a run ended. Other values are a programming error.
enum class OperationStatus : std::int32_t { Successful = 0, Failed = 1, Canceled = 2 };

// Measures a run in milliseconds. Reads the platform clock (Clock::Get()), so a
// test can move time; a clock set back reads as no time passed.
class OperationStopWatch {
public:
    void Start();
    // The time from Pause to Resume is not counted; a second Pause before a Resume changes
    // nothing.
    void Pause();
    void Resume();
    long Time() const;  // milliseconds since Start(), less the pauses

private:
    wxDateTime m_Start;
    wxDateTime m_Paused;  // valid while paused
};

// The job whose status an operation shows while it runs, and the status to give back.
//
// Runs of one job may overlap (a test during a backup, an upload after it). Every
// run registers itself; while any run of the job is still going the job stays
// Running, and the last run to end gives back the status the job had before the
// first one began. A run whose every copy is gone without publishing drops out.
//
// A run follows its job's renames (RunTitle): its status goes to the job under its title now.
class OperationJobState {
public:
    void SetJob(const Job& job);  // m_Job := copy, m_Status := the job's status
    // Registers the run `runId` of m_Job as going (shared by copies of this state), under
    // the title `title` follows.
    void BeginRun(const wxString& runId, std::shared_ptr<const RunTitle> title);
    // Publishes the job's status (JobManager::SetJobStatus) to the job under its title now.
    void PublishStatus();

    Job m_Job;
    JobStatus m_Status = JobStatus::Manual;

private:
    struct Run;
    std::shared_ptr<Run> m_Run;  // null: not registered, or already published
};

// The base of every long-running task (backup, restore, snapshot restore, backup
// test, cloud upload): a copy of the job, the run's identity, name, stopwatch and the
// texts that end up in the run's log and the recent-logs list.
//
// Constructed on the thread that starts the task (usually the GUI thread), ended on
// the task's worker thread. The job's row follows through the job list's view; the
// status bar's gauge follows the run (RunLogWindows::FollowInMainWindow). Copies are the same run: equality looks at m_Id.
class Operation {
public:
    // Marks the job Running in the job list.
    Operation(const wxString& name, const Job& job);
    Operation(const Operation&) = default;
    Operation& operator=(const Operation&) = default;
    virtual ~Operation() = default;

    // Path of the run's log document; the base has none.
    virtual wxString SaveLog();
    // Ends the run. Every kind overrides it and begins with FinishRun(status), then does
    // its own reporting and finally removes its BackgroundOperation entry.
    virtual void EndOperation(OperationStatus status);
    // Ignores both arguments; the given copy is simply released.
    virtual void TakeOperation(Operation operation, std::int32_t value);

    bool operator==(const Operation& other) const { return m_Id == other.m_Id; }

    // The job as the run started; its title is the one the run started with, which the
    // engines' own lists know it by.
    const Job& GetJob() const { return m_Job; }
    // The job's title now: a job renamed while it runs keeps its run (RunTitle).
    wxString JobTitle() const { return m_Title->Get(); }
    const RunTitle& Title() const { return *m_Title; }
    // A copy of the job under its title now, for what the run stores; the caller holds
    // RunTitle::Lock() shared until it is stored.
    Job CurrentJob() const;
    const wxString& GetId() const { return m_Id; }
    const wxString& GetName() const { return m_Name; }
    const wxString& GetStatusText() const { return m_StatusText; }
    const wxString& GetStartTime() const { return m_StartTime; }
    wxDateTime GetStartDateTime() const;  // m_StartTime read back; invalid when it cannot be read
    std::int32_t GetDuration() const { return m_Duration; }
    std::thread* GetThread() const { return m_pThread; }
    void SetThread(std::thread* thread) { m_pThread = thread; }  // not owned
    // Starts the run's time and its start time again: called when the work begins after
    // the run has waited for the user's answers, which are not part of it.
    void StartWork();
    // The run waits for the user's answer meanwhile: that time is not part of its duration.
    void PauseWork() { m_StopWatch.Pause(); }
    void ResumeWork() { m_StopWatch.Resume(); }

    // The run's recent-logs entry; read once EndOperation has fixed the duration and
    // status text. `backupFile` is for test runs.
    RecentLogEntry GetRecentLogEntry(const wxString& logDocument, const wxString& backupFile = {}) const;
    // "Job: "<title>" <name> <status text>. Time taken: <duration>.", translated; read once
    // EndOperation has fixed the duration and status text.
    wxString GetSummaryText() const;
    // Writes an empty recent-logs list at the path.
    static bool CreateRecentLogsFile(const wxString& path);
    // "Completed Successfully", "Failed", "Canceled", translated; empty for other values.
    static wxString GetCompletionText(OperationStatus status);
    // A recorded run's name ("Full Backup Creation", "Mirror Backup Restore", ...) and
    // completion text as lists show them: written in English or in the interface language,
    // in the interface language; any other text as stored.
    static wxString ShownName(const wxString& stored);
    // A run's task-log file name: the job title, the run's name in English whatever the
    // interface language named the run in ("Full Backup Creation", "Full Backup Test"; any
    // other name as it is) and the start time, each blank and colon an underscore and no
    // underscore doubled: "My_Docs_Full_Backup_Creation_2026-12-15-19_53_13.pdf".
    static wxString TaskLogFileName(const wxString& jobTitle, const wxString& operationName,
                                    const wxString& startTime);
    static wxString ShownCompletionText(const wxString& stored);
    // A run's summary (GetSummaryText's form) written in English or in the interface
    // language, in the interface language; nothing for any other text.
    static std::optional<wxString> ShownSummaryText(const wxString& stored);
    // The notification a run's end shows: Success, Error when failed, Warning when
    // canceled; nothing for other values.
    static std::optional<NotificationType> GetNotificationType(OperationStatus status);

protected:
    // The first steps of every EndOperation, in this order: publish the job state,
    // m_Duration := whole seconds run, m_StatusText := the completion text.
    void FinishRun(OperationStatus status);

    // How a kind names its task log; empty for a title that cannot name a folder.
    using TaskLogNaming = wxString (*)(const wxString& jobTitle, const wxString& operationName,
                                       const wxString& startTime);
    // The task log's path under the job's title now, with its folder made; holds
    // RunTitle::Lock() shared meanwhile.
    wxString MakeTaskLogPath(TaskLogNaming naming) const;
    // For the log thread, which holds RunTitle::Lock() shared: true when the job was renamed
    // since `path` was named, `path` then being the one under its title now, with its folder
    // made. An empty path stays empty.
    bool FollowTaskLogPath(TaskLogNaming naming, wxString& path) const;

    Job m_Job;
    std::shared_ptr<RunTitle> m_Title;  // shared by the copies
    wxString m_Id;    // 10 random letters a-z
    wxString m_Name;  // kinds may rewrite it after construction
    std::thread* m_pThread = nullptr;
    OperationStopWatch m_StopWatch;
    OperationJobState m_JobState;
    wxString m_StatusText;
    wxString m_StartTime;  // local start time, 2024-03-05-14:07:09
    std::int32_t m_Duration = 0;  // seconds
};
