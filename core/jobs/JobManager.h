#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/common/UniqueFd.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobBundle.h"
#include "core/jobs/JobPrompts.h"
#include "core/jobs/LockedQueue.h"

// A jobs bundle to import: its path (named in messages) and, for an "/import" of the
// command server, the file as opened and checked when the command came, read in place
// of the path.
struct ImportRequest {
    wxString Path;
    std::shared_ptr<const UniqueFd> File;
};

// The single owner of the backup jobs. Jobs are keyed by their exact title (no two
// listed jobs share one) and kept in the order they were added. Every other holder
// works on a copy: GetJob copies a job out, and changes reach a listed job only
// through the operations below, which apply them to the listed job first and then
// to the caller's copy.
//
// Threads: any thread may look jobs up and hand changes over; m_JobsLock is held
// only for the lookup, the copy or the change, never while a file is written, a
// folder measured, an engine started, a window used or another lock taken. Window
// work goes to JobListView / JobPrompts. The pump steps, timers and the modal
// operations (EditInvalidJob, export and import) run on the GUI thread.
class JobManager {
public:
    // The program's instance, or the one a test installed with ScopedInstance<JobManager>.
    static JobManager& Get();
    JobManager() = default;  // a fresh instance for a test; the program uses Get()
    ~JobManager();           // after the job-info loaders working for it
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // ---- Lookup and list changes
    Job GetJob(const wxString& title) const;  // a default Job when no job has the title
    bool HasJob(const wxString& title) const;
    std::vector<Job> GetJobs() const;  // copies, in list order
    std::vector<wxString> GetJobTitles() const;
    size_t GetJobCount() const;
    bool AddToJobsList(const Job& job);  // false (debug line) when the title is taken
    bool AddJob(const Job& job);         // AddToJobsList, the job's row, a timer-restart request
    // Replaces the listed job of the same title, moving it last: deletes its file, sets the
    // caller's BackupLocation to `destination`, lists it again and saves it.
    void ReplaceJob(Job& job, const wxString& destination);
    // Takes the job out of the list (its file and timer are left alone); false when not listed.
    bool EraseJob(const wxString& title);
    void DeleteJobFile(const Job& job) const;
    void SetJobStatus(Job& job, JobStatus status);

    // ---- Changes handed to the listed job, then to the caller's copy.
    // Nothing at all happens when no job has the caller's title.
    void SetBackupEntry(Job& job, const wxDateTime& created, const wxString& path, const wxString& type,
                        std::uint64_t size, const wxString& syncStatus, const std::vector<bool>& uploadedFlags);
    void DeleteBackup(Job& job, const wxString& path);
    void DeleteAllBackups(Job& job);
    // Drops the records of these backups (their files are the caller's) in the stored job and `job`.
    void RemoveBackupEntries(Job& job, const std::vector<wxString>& paths);
    void SetBackupNote(Job& job, const BackupNote& note);
    void AddRecentLog(Job& job, const wxString& operationName, const wxString& startTime);
    void SetBackupTestRecord(const wxString& title, const BackupTestRecord& record);  // tests loader

    // ---- Test records
    void DeleteBackupTestFiles(const Job& job);
    void DeleteBackupTest(Job& job, const wxString& logFile);

    // ---- Activities
    // Starts the job's next activity now (a mirror backup included); nothing for a manual job.
    void RushJob(const Job& job);
    // Measures the sources of the listed job with the job's title on one of two loader
    // threads shared by all jobs; returns at once.
    void LoadJobInfo(const Job& job);
    // Tests: waits until no loader runs; the most loaders that ever ran at once.
    static void WaitForJobInfoLoaders();
    static int GetJobInfoLoaderPeak();
    // Measures every listed job in list order (body of the backups loader's worker).
    void LoadJobInfoTask();
    // Size and file count of the listed job's sources, stored into it (worker thread).
    void ComputeJobSourceInfo(const wxString& title);

    // ---- List edits (GUI thread). Each finds the listed job by title under the lock,
    // and writes or deletes files after releasing it.
    enum class RenameResult { Renamed, Unchanged, InvalidCharacters, InvalidTitle, Taken, Gone };
    // What a rename to `newTitle` would do, without doing it.
    RenameResult CheckRename(const wxString& oldTitle, const wxString& newTitle) const;
    // Renames the listed job and its file, and moves its per-job folders (notes, failed
    // backups, backup catalogue, test records, logs) and recent-logs lists with it, so
    // its backups, notes and tests stay with it. The job is listed last afterwards. Runs of
    // the job that are under way follow it (RunTitle): what they store at their end goes
    // to the job under its new title; its backup folder at the destination stays where
    // they write until none runs.
    RenameResult RenameJob(const wxString& oldTitle, const wxString& newTitle);
    // Stores a new description (an empty or unchanged one changes nothing); the job is
    // listed last afterwards. False when nothing changed.
    bool SetJobDescription(const wxString& title, const wxString& description);
    // Adds a copy of `job` titled "<title> - Duplicate" without backups, notes or timer,
    // and saves it. False when that title is taken.
    bool DuplicateJob(const Job& job);
    // Stores the id of the job's own pCloud folder in the listed job and its file. False
    // when no job has the title.
    bool SetPCloudFolderId(const wxString& title, std::int32_t folderId);
    // Switches the listed job off (schedules and events disabled, timer stopped, Manual)
    // and saves it. False when no job has the title.
    bool MakeJobManual(const wxString& title);
    // A manual job with exactly one schedule: enables it and marks the job Scheduled
    // (true). False, changing nothing, when the job has no schedule or several.
    bool EnableOnlySchedule(const wxString& title);
    // Switches the listed job off, removes its row and file and takes it out of the list;
    // its backups and per-job folders stay. False when no job has the title.
    bool DeleteJob(const wxString& title);
    // DeleteJob for every listed job, in list order.
    void DeleteAllJobs();

    // ---- Job editor (GUI thread)
    void ResetAccountSetupPage(int provider);
    // Opens the editor on an invalid job; on OK the job holds the edited job, and a listed
    // job with the old title is taken out of the list (true).
    bool EditInvalidJob(Job& job);
    // Opens the editor on a stored job; on OK the listed job is replaced by the edited one
    // (listed last, its row and timer renewed) and `job` holds it. A changed title renames
    // the job first, so its file, notes, catalogue, tests and logs follow it. What runs of
    // the job stored meanwhile (its backup records, its status when a run ended) is kept
    // from the listed job. Writes no
    // file for an unchanged title: the caller saves. False when cancelled or no longer listed.
    bool OpenJobEditor(Job& job, EditorStart start = EditorStart::Stored);
    // A new job whose only source is the file or folder at `path` (none when neither exists)
    // and whose title is `title` (when not empty), opened in the editor; on OK it is added,
    // measured and saved (true).
    bool CreateJobForPath(const wxString& path, const wxString& title);
    // Opens the editor on a job that is not stored yet; on OK it is stored (true).
    bool CreateJob(Job job);
    // Adds a new job to the list, starts measuring it and writes its file.
    bool StoreNewJob(const Job& job);

    // ---- Loading (GUI thread, start-up): every file below `folder`, sub-folders and
    // hidden files included, whatever the extension, in path order; files set aside as
    // damaged ("<name>.damaged-<n>") are left alone.
    void LoadJobFiles(const wxString& folder);
    void LoadJobFiles();  // the jobs folder

    // ---- Bundle commands (GUI thread)
    void ExportJobs();
    // Asks for a bundle and reads it off the GUI thread (BeginImport).
    void ImportJobs();
    // Reads the bundle on the caller's thread, then offers its jobs.
    void ImportJobsFromPath(const wxString& path);
    // "/import" while the program runs: the bundle is read on a thread of its own, so that
    // the window keeps serving through a large read; the choice and the outcome follow on
    // the GUI thread (GuiDispatcher), as in ImportJobsFromPath. One bundle at a time: false,
    // with nothing started, while one is being read.
    bool StartImportFromPath(const wxString& path);
    // The same for a queued request: its file when it has one, else its path.
    bool StartImport(const ImportRequest& request);
    // StartImport for a command of the user's (the window's Import, "/import" at start-up):
    // while another bundle is being read the user is told so and this one is not read.
    void BeginImport(const ImportRequest& request);
    bool IsImportReading() const { return m_ImportReading; }

    // ---- Queues and the main-thread pump's steps (one element per tick)
    void QueueImport(ImportRequest request);  // command server, any thread
    void ServeRushJobQueue();                // BackupRequestQueues' rush titles
    void ServeImportQueue();
    void ServeTimerRestartQueue();
    // Restarts the timer of every timer-driven listed job (also after a resume).
    void RestartTimers();

    LockedQueue<ImportRequest> m_ImportQueue;
    LockedQueue<bool> m_TimerRestartQueue;

    // Tests: stops every timer and empties the list and both queues.
    void Reset();

private:
    // RenameJob with RunTitle::Lock() held exclusively by the caller.
    RenameResult RenameListedJob(const wxString& oldTitle, const wxString& newTitle);
    // Applies `change` to the first listed job with the title, then to `job`.
    template <class Change>
    void ForwardChange(Job& job, Change change);
    // Switches the listed job off under the lock and returns a copy; nothing when not listed.
    std::optional<Job> SwitchOff(const wxString& title);

    void FinishImport(const wxString& path, BundleContents contents);

    std::atomic<bool> m_ImportReading{false};
    mutable std::mutex m_JobsLock;
    std::list<Job> m_Jobs;
};
