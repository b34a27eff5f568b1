#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/backup/BackupOperation.h"
#include "core/backup/BackupOutcome.h"
#include "core/backup/ThreadFactory.h"
#include "core/backup/UpdateInfo.h"
#include "core/common/zip/ZipReader.h"
#include "core/crypto/AesCryptStatus.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/Job.h"
#include "core/jobs/LockedQueue.h"
#include "core/jobs/Run.h"

class ShadowCopyCreateProcess;
class wxXmlDocument;

// A shadow copy waiting to be made for a run; the front request is the one whose helper runs.
struct ShadowCopyRequest {
    wxString JobTitle;
    wxString ActivityName;  // "Full Backup", "Differential Backup" or "Incremental Backup"
    std::shared_ptr<ShadowCopyCreateProcess> Process;
    std::shared_ptr<BackupResult> Result;  // the run's outcome, for its caller
};

// What became of a catalogue update.
struct CatalogueResult {
    bool ok = false;
    wxString reason;  // why nothing was recorded, for the user
    wxDateTime date;  // the date the record carries
};

// The process-wide object every backup run passes through: the list of running backup
// operations, the worker threads (started through m_ThreadFactory, never joined), the
// end (FinishBackup) and cancellation (CancelOperation) of runs, the request queues that
// other threads fill for the GUI thread, the job's catalogue files and the readers of a
// backup's information file.
//
// Engine pattern: an entry point lists the run's BackupOperation and starts its worker;
// a cancel ends the listed operation and removes it; the worker polls IsOperationRunning
// and, once its operation is gone, stops; every worker's last step is FinishBackup.
//
// Locks: the operation list, each queue and the catalogue files have a lock of their own,
// held only while the list, queue or file is searched, copied or changed; never while an
// operation is ended, Logger or a prompt is called, or another engine lock is held.
class BackupEngine {
public:
    // The program's instance, or the one a test installed with ScopedInstance<BackupEngine>.
    static BackupEngine& Get();
    BackupEngine();  // a fresh instance for a test; the program uses Get()

    // ---- Entry points (GUI thread). They may change the caller's job for the run (its
    // one-time destination). Refused (debug line, a failed outcome that was not started)
    // while the job is running. The result is ready once the run has ended: its worker
    // has published its archive, recorded it and cleaned up.
    // `run`: the run the caller made to follow it (its window, its text reporter); the
    // engine holds it from then on: starts it once admitted, hands it to the worker that
    // serves it (every line and gauge step goes into it), records its task log, ends it
    // with the run's outcome, and its Cancel cancels the run. The forms without one make
    // it as the job's last backup run in RunLog (for those who know only the title) and
    // forward.
    std::shared_future<BackupOutcome> CreateFullBackup(Job& job);
    std::shared_future<BackupOutcome> CreateFullBackup(Job& job, std::shared_ptr<Run> run);
    std::shared_future<BackupOutcome> CreateDifferentialBackup(Job& job);
    std::shared_future<BackupOutcome> CreateDifferentialBackup(Job& job, std::shared_ptr<Run> run);
    std::shared_future<BackupOutcome> CreateIncrementalBackup(Job& job);
    std::shared_future<BackupOutcome> CreateIncrementalBackup(Job& job, std::shared_ptr<Run> run);
    std::shared_future<BackupOutcome> CreateMirrorBackup(Job& job);
    std::shared_future<BackupOutcome> CreateMirrorBackup(Job& job, std::shared_ptr<Run> run);

    // ---- Worker bodies (a thread of m_ThreadFactory, with the run's own job copy and the
    // run it serves, which every line, summary text and gauge step of the body goes to).
    // Each ends with exactly one FinishBackup. Full and mirror live in their own files.
    void CreateFullBackupImpl(Job job, Run& run);
    void CreateDifferentialBackupImpl(Job job, Run& run);
    void CreateIncrementalBackupImpl(Job job, Run& run);
    void CreateMirrorBackupImpl(Job job, Run& run);

    // ---- Operation list (any thread)
    bool IsOperationRunning(const Run& run) const;  // the run's operation is listed
    // A listed operation's job has the title now or started with it (a job renamed while
    // its backup runs is running under both).
    bool IsOperationRunning(const Job& job) const;
    bool IsOperationRunning(const wxString& jobTitle) const;
    // The first operation in [first, last) with the operation's identifier, or last.
    // The caller holds the list lock or works on a copy.
    static std::list<BackupOperation>::const_iterator FindOperation(std::list<BackupOperation>::const_iterator first,
                                                                   std::list<BackupOperation>::const_iterator last,
                                                                   const BackupOperation& operation);
    void SetOperationThread(const BackupOperation& operation, std::thread* handle);
    void SetOperationThreadForJob(const Job& job, std::thread* handle);
    std::vector<BackupOperation> GetOperations() const;  // copies, in list order
    // The run the listed operation stands for; null when it is not listed.
    std::shared_ptr<Run> RunOf(const BackupOperation& operation) const;
    bool HasOperations() const;                          // the close-window check

    // Ends the run's listed operation as canceled (warning notification "%s: %s canceled.")
    // and removes it; nothing when none is listed. GUI thread or a worker. A run's Cancel
    // comes here.
    void CancelOperation(const Run& run);
    // Cancels the run of the job's listed operation (its Cancel, as its window does).
    void CancelOperation(const Job& job);
    // The worker's last step: gauge to the end, "Completion Status: %s.", the operation
    // ended and removed, then on success the post-backup steps. `warnings`: items the run
    // had to leave out (see BackupOperation::EndOperation).
    // On a worker thread it also records the run's outcome (the status, and on success
    // `job.LastBackupFile` as the run's archive) and reports it to the observer before the
    // operation's log saver starts. Its lines go to the run the calling worker serves;
    // called on another thread, to the run of the job's listed operation.
    void FinishBackup(Job& job, OperationStatus status, int warnings = 0);
    // Ends `operation` and the run it stands for, in this order: the operation's closing
    // texts (BackupOperation::CloseRun), `closed` given the summary (may be empty), the task
    // log named and recorded on the run, then on a log thread the log saver, after which
    // the run's task log is where the saver left it and the run is cued LogSaved. Any
    // thread, no engine lock held.
    static void EndWithRun(BackupOperation operation, const std::shared_ptr<Run>& run, OperationStatus status,
                           int warnings, const std::function<void(const wxString&)>& closed);
    // Worker thread: the files the run's backup holds and those it met but could not
    // store, for the run's outcome. Nothing on any other thread.
    void CountFiles(std::uint64_t stored, std::uint64_t failed);
    // Worker thread: records the run's new local backup (SaveBackupInfo, then the listed
    // job and `job`) under the job's title now, so a job renamed while its backup runs
    // gets it. The result as SaveBackupInfo's; nothing is recorded in the job when it failed.
    CatalogueResult RecordBackup(Job& job, const wxDateTime& created, const wxString& path, const wxString& type,
                                 std::uint64_t size);
    // A copy of `job` under the title the calling worker's run has now (a rename moves it);
    // `job` itself on any other thread. The caller holds RunTitle::Lock() shared while it
    // stores under that title.
    Job CurrentJob(const Job& job) const;

    // "Full Backup", "Differential Backup", "Incremental Backup", "Test Backup", "Manual",
    // "Mirror Backup"; empty for None and other values.
    static wxString ActivityTypeName(ActivityType type);

    // Unpacks a zip archive below `folder` (created when missing), moving the run's gauge
    // per entry. Entries that would land outside the folder, clash or are damaged are
    // not written and are listed in the result. Any thread.
    ZipExtractResult ExtractArchiveToFolder(const wxString& archive, const wxString& folder, Run& run);
    // The same with the gauge of the job's last backup run (RunLog).
    ZipExtractResult ExtractArchiveToFolder(const wxString& archive, const wxString& folder, const Job& job);

    // ---- The backup's information file ".harbellinfo" (any thread; defined with the
    // archive builder). An archive that cannot be read gives the empty text / false /
    // the current local time.
    // Copies the information entry of a plain zip archive into `targetFolder`; true and
    // `extractedPath` set when found.
    static bool ExtractFileFromBackup(const wxString& archive, const wxString& targetFolder, wxString& extractedPath);
    static wxString BackupTypeFromBackup(const wxString& archive);
    static wxString ParentBackup(const wxString& archive);
    static wxDateTime CreationDateFromBackup(const wxString& archive);

    // ---- Catalogues: "Backups.hbpb", "FailedBackups.hfb", "BackupNotes.hbn" in the job's
    // data folders (any thread). Every load-change-save holds m_CatalogueLock and, against
    // other processes, an flock on "<catalogue file>.lock" beside the file. Saves are
    // atomic. A file that does not parse is reported (error notification), kept beside
    // under a new name, and its readable records are carried into a fresh file.
    void LoadBackupsAsync();   // the loader on a detached thread; returns at once
    void LoadBackupsThread();  // loads every listed job's three files into the stored jobs
    void LoadFailedBackups(Job& job);
    void LoadBackupNotes(Job& job);
    void LoadBackupInfo(Job& job);
    // Appends a Backup record. It is recorded under `created`, or the next second free in
    // the file when a record of that second is there already (a run of the same second,
    // perhaps in another process); the result tells the date used, or why nothing was
    // recorded ("No space left on device").
    CatalogueResult SaveBackupInfo(const Job& job, const wxDateTime& created, const wxString& path,
                                   const wxString& type, std::uint64_t size, const wxString& syncStatus,
                                   bool uploadedToDropbox, bool uploadedToPCloud, bool uploadedToGoogleDrive,
                                   bool uploadedToOneDrive, bool uploadedToFTP);
    // Marks an upload (service codes of StorageService) in the file and in the stored job and `job`.
    void UpdateBackupSyncStatus(Job& job, const wxString& path, StorageService service);
    void SaveFailedBackup(const Job& job, const wxString& type, const wxString& time);
    void SaveBackupNote(const Job& job, BackupNote note);
    // The first Backup whose Path equals oldPath gets newPath and newSize. False only when
    // the catalogue exists but cannot be read or rewritten; it is then left as it was.
    bool RenameBackupInCatalogue(const Job& job, const wxString& oldPath, const wxString& newPath,
                                 std::uint64_t newSize);
    // Drops every Backup whose Path is one of `paths`. False only when the catalogue exists
    // but cannot be read or rewritten; it is then left as it was.
    bool RemoveBackupsFromCatalogue(const Job& job, const std::vector<wxString>& paths);
    // After the job's backup folder was moved: every backup and note path below `oldFolder`
    // (with its trailing separator) moves below `newFolder`. False when a catalogue exists
    // but cannot be read or rewritten; the other one may then be rewritten already.
    bool MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder);
    static bool CreateBackupsFile(const wxString& path);
    static bool CreateFailedBackupsFile(const wxString& path);
    static bool CreateBackupNotesFile(const wxString& path);
    static wxString GetBackupsFilePath(const Job& job);        // <data>Backups/<title>/Backups.hbpb
    static wxString GetFailedBackupsFilePath(const Job& job);  // <data>FailedBackups/<title>/FailedBackups.hfb
    static wxString GetBackupNotesFilePath(const Job& job);    // <data>Notes/<title>/BackupNotes.hbn

    // The path of the job's newest backup in its backup map: with `any`, of every type but
    // "Mirror" (a mirror folder is never the parent of a change archive); otherwise of
    // exactly `type`. Empty when there is none.
    static wxString FindLastBackup(const Job& job, const wxString& type, bool any);
    static wxString FindLastFullBackup(const Job& job) { return FindLastBackup(job, "Full", false); }
    static wxString FindNewestParentBackup(const Job& job) { return FindLastBackup(job, wxString(), true); }

    // ---- Stored backups turned into AES Crypt files and back (StoredBackupEncryption.cpp).
    // The caller's thread, blocked for the whole run. The new file, "<name>.aes" or the
    // name without ".aes", is written under a hidden name beside the backup and
    // moved to its name there only once complete (and, when decrypting, authenticated);
    // then the records follow it (MoveBackupRecords). Any failure leaves the backup folder,
    // the catalogue and the jobs as they were. The source file is never touched: deleting
    // it is the caller's choice, and children that still name it find the new file
    // through ResolveParentBackup. A wrong password also raises the error notification.
    static bool IsEncryptedBackup(const wxString& path);  // the last four characters are ".aes"
    bool EncryptBackup(const wxString& backupPath, Job& job);  // with the saved backup password
    bool DecryptBackup(const wxString& backupPath, Job& job);
    // With the caller's password. Fails with InputError (no such file), NotEncrypted,
    // EmptyPassword, OutputError (backup folder, a target recorded as another backup, the
    // catalogue) or the encryption's own error.
    AesCryptStatus EncryptBackup(const wxString& backupPath, Job& job, const wxString& password);
    AesCryptStatus DecryptBackup(const wxString& backupPath, Job& job, const wxString& password);
    // The catalogue first (RenameBackupInCatalogue), then the stored job of the same title
    // and `job`; false, with nothing changed, when the catalogue could not be rewritten.
    bool MoveBackupRecords(Job& job, const wxString& oldPath, const wxString& newPath);

    // ---- Folder-to-job lookups (GUI thread)
    void ShowAvailableBackups(const wxString& folder);
    void CreateJobFromPath(const wxString& path);

    // ---- Shadow copies (see ShadowCopyHelper.h)
    // Appends a create request; true when no helper runs, so that the caller starts the
    // queue's runner (RunShadowCopyQueue on a factory thread). One helper runs at a time.
    bool AddShadowCopyToCreate(const wxString& jobTitle, const wxString& activityName,
                               std::shared_ptr<ShadowCopyCreateProcess> process,
                               std::shared_ptr<BackupResult> result = nullptr);
    std::vector<ShadowCopyRequest> GetShadowCopyRequests() const;  // copies, front first
    // The 30-second tick: runs the delete command for the front identifier and drops it
    // (one attempt each). GUI thread.
    void DeletePendingShadowCopy();
    // Starts the helper's delete command for the identifier; false when it did not start
    // (the debug line is written). Any thread.
    static bool StartShadowCopyDelete(const wxString& id);

    // ---- The main-thread pump's steps for this engine's queues (GUI thread, one element each)
    void ServeShowBackupsQueue();
    void ServeCreateJobQueue();

    // ---- Queues. Producers append at the back; consumers take the front in one step.
    LockedQueue<wxString> m_ShadowCopyDeleteQueue;           // identifiers; never empty texts
    LockedQueue<wxString> m_CreateJobQueue;                  // paths ("/createbackupjob")
    LockedQueue<wxString> m_ShowBackupsQueue;                // paths ("/showavailablebackups")
    LockedQueue<UpdateInfo> m_UpdateQueue;
    // Shared with the job actions, which fill them without knowing this engine.
    LockedQueue<PowerRequest>& m_ShutdownQueue;
    LockedQueue<PowerRequest>& m_SuspendQueue;
    LockedQueue<PowerRequest>& m_LogoffQueue;
    LockedQueue<wxString>& m_RushJobQueue;

    ThreadFactory& GetThreadFactory() { return *m_ThreadFactory; }

    // Tests: waits for every worker and log thread, then empties the list and the queues.
    void ResetForTesting();

private:
    BackupEngine(const BackupEngine&) = delete;
    BackupEngine& operator=(const BackupEngine&) = delete;

    std::shared_future<BackupOutcome> StartBackup(Job& job, ActivityType type, std::shared_ptr<Run> run);
    // The forms without a run: it is made, started, and once started kept as the job's last
    // backup run in RunLog, for those who know only the title.
    std::shared_future<BackupOutcome> StartStoredBackup(Job& job, ActivityType type);
    // Why the job's run cannot start now (one is going, or no destination was chosen); none
    // when it can. A differential or incremental backup without its parent becomes a full
    // one; a destination asked for is set on `job`.
    std::optional<RunResult> Admit(Job& job, ActivityType& type);
    // A listed operation with the run it stands for.
    struct ListedBackup {
        BackupOperation Operation;
        std::shared_ptr<Run> HeldRun;
    };
    // Lists the operation of `run`; from then on the run's Cancel cancels it.
    void ListOperation(const BackupOperation& operation, const std::shared_ptr<Run>& run);
    // Takes the job's first listed operation out of the list, with its run.
    std::optional<ListedBackup> TakeOperation(const wxString& jobTitle);
    std::optional<ListedBackup> TakeOperation(const Run& run);
    // Takes the job's listed operations (at most `most`), in list order.
    std::vector<ListedBackup> TakeOperations(const wxString& jobTitle,
                                             std::size_t most = std::numeric_limits<std::size_t>::max());
    // Runs the worker body with `result` as the thread's run outcome and publishes it.
    std::thread* StartWorker(ActivityType type, const Job& job, std::shared_ptr<BackupResult> result,
                             std::shared_ptr<Run> run);
    // The run of the job's listed operation (by the title it started with); null when none is listed.
    std::shared_ptr<Run> ListedRun(const wxString& jobTitle) const;
    // A listed run that never got its worker: the shown line, then ended as failed.
    void FailListedRun(const wxString& jobTitle, const wxString& line, BackupResult* result);

    // The shadow-copy runner: runs the front request's helper, starts its worker or
    // fails its run, drops it, and goes on while requests wait.
    void RunShadowCopyQueue();
    void HandleShadowCopyRequest(const ShadowCopyRequest& request);
    void QueueShadowCopyDelete(const wxString& id);
    wxString TakeShadowCopyId(const wxString& jobTitle);

    std::shared_ptr<ThreadFactory> m_ThreadFactory;
    mutable std::mutex m_OperationsLock;
    std::list<BackupOperation> m_Operations;
    // The run of each listed operation, by the operation's identifier; listed and taken with it.
    std::map<wxString, std::shared_ptr<Run>> m_Runs;
    std::mutex m_CatalogueLock;
    // Runs `edit` on the backups catalogue under its locks and saves the document when the
    // edit says it changed it. True when the file is missing or was saved; false when it
    // could not be read or rewritten.
    bool EditBackupsCatalogue(const Job& job, const std::function<bool(wxXmlDocument&)>& edit);
    bool EditNotesCatalogue(const Job& job, const std::function<bool(wxXmlDocument&)>& edit);
    mutable std::mutex m_ShadowCopyCreateLock;
    std::deque<ShadowCopyRequest> m_ShadowCopyCreateQueue;  // the front one is running
    bool m_ShadowCopyRunnerActive = false;
    std::mutex m_ShadowCopyIdsLock;
    // The shadow copy each running shadow-copy run reads from, by job title. The job record
    // has no field for it; FinishBackup queues it for deletion.
    std::vector<std::pair<wxString, wxString>> m_ShadowCopyIds;
};
