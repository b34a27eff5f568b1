#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/backup/InfoFileReader.h"
#include "core/backup/ThreadFactory.h"
#include "core/common/zip/ZipReader.h"
#include "core/jobs/Job.h"
#include "core/jobs/Operation.h"
#include "core/restore/RestoreObserver.h"
#include "core/restore/RestoreOperation.h"

using InfoFileEntry = FileRecord;

// A (source, destination) pair of a change list.
struct StringPair {
    StringPair() = default;
    StringPair(const wxString& first, const wxString& second) : first(first), second(second) {}
    wxString first;
    wxString second;
};

struct RestoreVerification;  // RestoreSteps.h

// The process-wide service that restores whole backups of a job into a folder the user
// chooses. It keeps one RestoreOperation per running restore, starts the workers on
// threads of its own ThreadFactory (never joined by the program), lets a worker notice a
// cancel (its operation is no longer listed) and ends each restore with a status.
//
// Engine pattern: an entry point lists the restore's operation and starts its worker; a
// cancel ends the listed operation and removes it; the worker polls IsCanceled and, once
// its operation is gone, stops; every worker's last step is FinishRestore.
//
// Threads: the entry points and CancelOperation run on the GUI thread, the workers and
// FinishRestore on worker threads. One lock guards the operation list; it is held only
// while the list is searched, copied or changed, never while an operation is ended, a
// prompt is shown or Logger is called.
class RestoreEngine {
public:
    // The program's instance, or the one a test installed with ScopedInstance<RestoreEngine>.
    static RestoreEngine& Get();
    RestoreEngine();  // a fresh instance for a test; the program uses Get()

    // ---- Operation list (any thread)
    bool IsOperationRunning(const Run& run) const;  // the run's restore is listed
    bool IsOperationRunning(const Job& job) const;  // a listed operation has the job's exact title
    bool IsCanceled(const Job& job) const { return !IsOperationRunning(job); }
    // The first operation in [first, last) with the operation's identifier, or last.
    static std::list<RestoreOperation>::const_iterator FindOperation(std::list<RestoreOperation>::const_iterator first,
                                                                    std::list<RestoreOperation>::const_iterator last,
                                                                    const RestoreOperation& operation);
    std::vector<RestoreOperation> GetOperations() const;  // copies, in list order
    bool HasOperations() const;                           // the exit check

    // Ends the run's listed restore as canceled (warning "%s: %s canceled.") and unlists
    // it; nothing when none is listed. A run's Cancel comes here.
    void CancelOperation(const Run& run);
    // Cancels the run of the job's first listed restore (its Cancel, as its window does).
    void CancelOperation(const Job& job);
    // The worker's last step: the gauge to its end, "Completion Status: %s.", the typed
    // result to the observer and to the restore's caller, and the job's last listed
    // operation unlisted and ended with the status.
    void FinishRestore(const Job& job, OperationStatus status, RestoreResult result = {});
    // How the job's last finished restore ended; nothing before the first.
    std::optional<RestoreResult> GetLastResult(const wxString& jobTitle) const;

    // ---- Entry points (GUI thread). They do not check for a running restore of the job.
    // The result is ready once the restore has ended (FinishRestore, on its worker).
    // The newest backup of the job's backup map, by its type; nothing for a mirror, and
    // nothing at all while a restore of the job is listed (a failed result at once).
    // `run`: the run the caller made to follow it; the engine reports into it, its Cancel
    // cancels the restore, and a restore refused at its start ends it with the result's
    // message. The forms without one make it and forward.
    std::shared_future<RestoreResult> RestoreLatestBackup(const Job& job);
    std::shared_future<RestoreResult> RestoreLatestBackup(const Job& job, std::shared_ptr<Run> run);
    std::shared_future<RestoreResult> RestoreFullBackup(const Job& job, const wxString& backupPath);
    std::shared_future<RestoreResult> RestoreFullBackup(const Job& job, const wxString& backupPath,
                                                        std::shared_ptr<Run> run);
    std::shared_future<RestoreResult> RestoreDifferentialBackup(const Job& job, const wxString& backupPath);
    std::shared_future<RestoreResult> RestoreDifferentialBackup(const Job& job, const wxString& backupPath,
                                                                std::shared_ptr<Run> run);
    std::shared_future<RestoreResult> RestoreIncrementalBackup(const Job& job, const wxString& backupPath);
    std::shared_future<RestoreResult> RestoreIncrementalBackup(const Job& job, const wxString& backupPath,
                                                               std::shared_ptr<Run> run);
    // A new restore run of the job with its windows asked for (RunWindowSeam), for its maker
    // to hand to an entry point.
    static std::shared_ptr<Run> MakeRun(const Job& job);

    // ---- Workers. Restore mode ends with exactly one FinishRestore; rebuild mode
    // (rebuildOnly) asks nothing, never touches the operation list and reports by its result.
    // A restore holds its destination's TargetLock from the moment it is chosen: a second
    // restore into the same folder fails at once. Entries whose data is damaged cost only
    // their files: the rest is put in place (beside a folder the user chose to replace,
    // which is kept), and the restore ends Failed with the counts.
    void DoRestoreFullBackup(Job job, wxString backupPath);
    // A differential or incremental backup's tree, rebuilt through its whole chain of
    // parents (ChainRebuilder, then the backup's own change list) and checked against its
    // File records. Restore mode builds into a new folder beside the destination and puts
    // it in place only after everything succeeded, so a failure or a cancel leaves an
    // existing folder as it was. Rebuild mode builds into `rebuildFolder` (created when
    // missing; should be empty), writes no line and is true only for a verified tree.
    bool DoRestoreDifferentialBackup(Job job, wxString backupPath, bool rebuildOnly, wxString rebuildFolder);
    bool DoRestoreIncrementalBackup(Job job, wxString backupPath, bool rebuildOnly, wxString rebuildFolder);

    // Turns the parent's tree under restoreRoot into the tree of the (plain zip) backup
    // `archive`: unpacks it into a scratch folder, replays its change list (stopping at the
    // first step that fails, each patched file checked against its record) and checks the
    // tree against the backup's File records: each recorded file present with its
    // checksum, no file that is not recorded. Without rebuildOnly the check is reported
    // line by line with the counts as summary texts. False when the archive or its
    // information file cannot be read, a step fails or the check finds a difference.
    bool AddChanges(const wxString& archive, const wxString& restoreRoot, const Job& job, bool rebuildOnly);

    // Unpacks every entry of the archive below `folder` (created when missing), moving the
    // job's restore gauge per entry. Entries whose names lead outside the folder, clash,
    // are damaged or cannot be written are not written and are listed in the result.
    ZipExtractResult ExtractArchive(const wxString& archive, const wxString& folder, const Job& job);
    // The same with an archive already open.
    ZipExtractResult ExtractArchive(const ZipReader& reader, const wxString& folder, const Job& job);
    // Checks every file record of restoreRoot + ".harbellinfo" against the tree: one
    // task-log line per record (naming the file below shownRoot, when given, where it will
    // be once in place), the counts as summary texts.
    RestoreVerification VerifyFullBackupRestore(const Job& job, const wxString& restoreRoot,
                                                const wxString& shownRoot = wxString());
    // The File records of an information file in document order, a later record replacing
    // an earlier one of the same name; nothing when the file does not load.
    static std::optional<FileRecords> ReadFileRecords(const wxString& infoFilePath);

    // Tests: called on the worker with the path of each file a full restore writes, right
    // after its first data reached it under its temporary name; the restore waits meanwhile.
    static void SetAfterFirstWriteForTesting(std::function<void(const wxString& path)> hook);

    ThreadFactory& GetThreadFactory() { return *m_ThreadFactory; }
    // Tests and the driver: waits for every worker and log thread, then empties the list.
    void ResetForTesting();

private:
    void CancelRun(const wxString& runId);
    RestoreEngine(const RestoreEngine&) = delete;
    RestoreEngine& operator=(const RestoreEngine&) = delete;

    enum class Kind { Full, Differential, Incremental };
    std::shared_future<RestoreResult> StartRestore(const Job& job, const wxString& backupPath, Kind kind,
                                                   std::shared_ptr<Run> run);
    // The listed run of the job counts its time and its start from now: the user has answered
    // its questions (whatever the answer), and its window's elapsed time starts again.
    void StartWorkTime(const Job& job);
    OperationStatus RunFullRestore(const Job& job, const wxString& backupPath, const wxString& password,
                                   RestoreResult& result);
    bool DoRestoreChain(const Job& job, const wxString& backupPath, Kind kind, bool rebuildOnly,
                        const wxString& rebuildFolder);
    OperationStatus RunChainRestore(const Job& job, const wxString& backupPath, Kind kind, const wxString& password,
                                    RestoreResult& result);

    std::shared_ptr<ThreadFactory> m_ThreadFactory;
    mutable std::mutex m_OperationsLock;
    std::list<RestoreOperation> m_Operations;
    std::map<wxString, RestoreResult> m_Results;  // by job title; guarded by m_OperationsLock
};
