#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/backup/ThreadFactory.h"
#include "core/jobs/Job.h"
#include "core/jobs/LockedQueue.h"
#include "core/jobs/Operation.h"
#include "core/restore/SnapshotOperation.h"
#include "core/restore/SnapshotPrompts.h"
#include "core/settings/SavedBackupPassword.h"

// One snapshot restore, as the worker runs it.
struct SnapshotRequest {
    wxString Type;         // "Full", "Differential" or "Incremental"
    wxString FilePath;     // the file the user asked about
    wxString ArchivePath;  // the chosen backup as the catalogue records it (".zip" or ".aes")
    ::Job Job;             // the worker's own copy
    SavedBackupPassword Password;  // read once when the worker started; wiped with the request
};

// The process-wide service that restores one earlier version of a single file (a
// snapshot) from a job's backups. It finds the job whose sources hold the file, lets the
// user pick one of the job's backups, creates a SnapshotOperation and starts a worker on
// a thread of its own ThreadFactory (never joined by the program). The worker rebuilds
// the file as that backup holds it, under the exact name the backup writer gave it, asks
// where to save it and copies it there. A full backup gives the file straight from its
// archive; a differential or incremental one is rebuilt through its whole chain of
// parents (ChainRebuilder), decrypting every encrypted link. Any failing step fails the
// snapshot. When the worker ends, FinishOperation ends and drops the operation.
//
// Threads: ViewSnapshots, DetermineJobFromPath and the pump's step on the GUI thread;
// the command server appends to m_ViewSnapshotsQueue from its own thread; the worker and
// FinishOperation on the worker thread. The operation list has a lock of its own, held
// only while it is searched, copied or changed, never while a prompt is shown, a thread
// started or an operation ended.
class SnapshotEngine {
public:
    // The program's instance, or the one a test installed with ScopedInstance<SnapshotEngine>.
    static SnapshotEngine& Get();
    SnapshotEngine();  // a fresh instance for a test; the program uses Get()

    // Makes the run of a snapshot restore of `job`, called once the job and the version are
    // chosen: a run's title is its job's from the start.
    using RunMaker = std::function<std::shared_ptr<Run>(const Job& job)>;
    // The entry point for one file path: job, version, then the run from `makeRun`, the
    // operation and the worker. Nothing chosen: no run is made. GUI thread.
    void ViewSnapshots(const wxString& filePath, const RunMaker& makeRun);
    // The same with a run from MakeRun.
    void ViewSnapshots(const wxString& filePath);
    // A new snapshot run of the job with its windows asked for (RunWindowSeam): the main
    // window follows it.
    static std::shared_ptr<Run> MakeRun(const Job& job);
    // Finds the job, asks for the version; true when the user picked one (job, type and
    // archive set). GUI thread (it shows dialogs).
    bool DetermineJobFromPath(const wxString& filePath, Job& job, wxString& type, wxString& archivePath);
    // Ends and drops the job's snapshot operation. Worker thread.
    void FinishOperation(const Job& job, OperationStatus status);

    // The worker body.
    void RestoreSnapshotThread(wxString filePath, wxString archivePath, wxString type, Job job);
    // Rebuilds, asks, saves. True when the version was saved; otherwise `problem` says why
    // (empty when the user gave up or was told already).
    bool RestoreSnapshot(const SnapshotRequest& request, wxString& problem);
    // The save dialog for the file; the empty text when cancelled.
    wxString AskSaveLocation(const wxString& filePath);

    // The name under which the job's backups store the file ('/' between components):
    // the path below the folder of a single-folder job, else the source's name followed
    // by the path below it. Nothing when no source of the job holds the file.
    static std::optional<wxString> StoredNameOf(const Job& job, const wxString& filePath);
    // "DOCX files (*.docx)|*.docx" for report.docx.
    static wxString SaveDialogWildcard(const wxString& filePath);

    // "/viewsnapshots" paths from the command server; the pump takes one per tick.
    LockedQueue<wxString> m_ViewSnapshotsQueue;
    void ServeViewSnapshotsQueue();  // GUI thread

    bool IsOperationRunning(const Job& job) const;  // a listed operation has the job's exact title
    std::vector<SnapshotOperation> GetOperations() const;
    bool HasOperations() const;  // the close-window check

    ThreadFactory& GetThreadFactory() { return *m_ThreadFactory; }
    // Tests: waits for every worker, then empties the list and the queue.
    void ResetForTesting();

private:
    SnapshotEngine(const SnapshotEngine&) = delete;
    SnapshotEngine& operator=(const SnapshotEngine&) = delete;

    // Puts the version of the file into `folder` under its stored name; false with the
    // problem, or with `missing` set when the backup does not hold the file.
    bool RebuildFile(const SnapshotRequest& request, const wxString& storedName, const wxString& folder,
                     bool& missing, wxString& problem);
    bool ReadFullBackup(const SnapshotRequest& request, const wxString& storedName, const wxString& folder,
                        bool& missing, wxString& problem);
    // The job's listed run waits for the user (`waiting`), or goes on: that time is not
    // part of its duration.
    void WaitForUser(const Job& job, bool waiting);

    std::shared_ptr<ThreadFactory> m_ThreadFactory;
    mutable std::mutex m_OperationsLock;
    std::list<SnapshotOperation> m_Operations;
};
