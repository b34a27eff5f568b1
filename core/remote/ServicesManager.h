#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include <wx/string.h>

#include "core/backup/ThreadFactory.h"
#include "core/jobs/Job.h"
#include "core/jobs/Run.h"
#include "core/remote/UploadRun.h"

class OAuth2Session;

// A routed cloud upload that waits until the session of its service has signed in.
struct UploadRequest {
    Job RequestJob;
    wxString File;
    wxString Title;
    StorageService Service = StorageService::Dropbox;  // Local: every service, once online
    int Attempts = 0;
    std::shared_ptr<UploadRun> Upload;  // the upload's run; none for Local (its uploads get theirs when routed)
};

// Routes each finished backup to the remote storage of its job, and carries out the
// manual uploads of the backups list. FTP: a job whose FTP account is set gets the
// backup copied to its server by an upload worker on a thread of its own. Cloud: one
// session per service and job title, created on first use; a signed-in session gets the
// file at once, otherwise the upload waits on the paused-upload queue for that service
// alone, and the main-thread pump routes one waiting upload again per tick.
//
// Sessions linking a new account live under the empty title; each new link replaces the
// one there. Sessions are otherwise kept until the process ends.
//
// Every upload has a run (RunKind::Upload) made by its caller: the backups list's
// commands make theirs, the routing of a finished backup makes one per service. The
// upload reports its lines, bytes and end into it and gives its typed result through a
// future; an upload that is dropped (no session yet, given up, a copy of one under way)
// ends Failed. The Dropbox and OneDrive uploads, which have an upload operation, ask
// UploadWindows for a window that follows their run.
//
// Threads: UploadBackup runs on the backup worker thread (after a successful backup)
// and on the GUI thread; each upload runs on a thread of m_Threads. Workers report
// into their runs and through UploadObserver (notices and each upload's end); nothing
// waits for them but tests and the headless driver.
class ServicesManager {
public:
    // The program's instance, or the one a test installed with ScopedInstance<ServicesManager>.
    static ServicesManager& Get();
    ServicesManager() = default;  // a fresh instance for a test; the program uses Get()

    // A finished backup: starts the FTP upload when the job's FTP account is set, and
    // hands the file to every cloud service whose account in the job is complete.
    void UploadBackup(const Job& job, const wxString& file, const wxString& title);
    // The backups list's upload to every service the job uses (FTP when set, clouds
    // whose account is complete); services without a session start one and upload later.
    void UploadBackupToAllServices(const Job& job, const wxString& file, const wxString& title);
    // The backups list's upload to one cloud service: through the job's signed-in session of
    // that service, else a session is started (its sign-in asks the user) and the user uploads again.
    std::shared_future<UploadResult> UploadToService(const Job& job, const wxString& file, const wxString& title,
                                                     StorageService service, std::shared_ptr<Run> run);
    // A finished backup while the computer is offline: the whole routing of UploadBackup
    // waits on the paused-upload queue until it is online again (never dropped).
    void QueueUntilOnline(const Job& job, const wxString& file, const wxString& title);
    // Appends a paused upload unless the same (job, file, service) waits already (the
    // later one is then dropped).
    void QueueUpload(const Job& job, const wxString& file, const wxString& title, StorageService service,
                     std::shared_ptr<UploadRun> upload = nullptr);
    // The pump's step: routes the oldest paused upload to its own service again. After
    // kPausedUploadAttempts tries without a signed-in session it is dropped with a warning.
    void RetryPausedUpload();
    std::size_t PausedUploadCount() const;

    // Creates the session of that service for the title from the account, unless one
    // exists; the empty title (a new link) always gets a new session. A session that cannot
    // open its redirect port is not kept: the user is told the port is in use.
    void StartSession(StorageService service, const Job& job, const wxString& title);
    void StartDropboxSession(const CloudAccount& account, const wxString& title);
    void StartpCloudSession(const pCloudAccount& account, const wxString& title);
    void StartGoogleDriveSession(const CloudDriveAccount& account, const wxString& title);
    void StartOneDriveSession(const CloudDriveAccount& account, const wxString& title);
    // The session of that service for the title, null when none.
    std::shared_ptr<OAuth2Session> FindSession(StorageService service, const wxString& title) const;
    // Closes every session's redirect listener (the main window's destructor).
    void CloseSessions();

    // True when the job's account of that cloud service has every field routing needs.
    static bool IsCloudAccountComplete(const Job& job, StorageService service);

    static constexpr int kPausedUploadAttempts = 720;  // one hour of pump ticks
    // The FTP upload of a stored backup for `run`: starts the worker whatever the account
    // holds (the worker tells the user when it cannot log on).
    std::shared_future<UploadResult> UploadBackupToFtp(const Job& job, const wxString& file, std::shared_ptr<Run> run);

    // Body of one FTP upload worker: logs on, makes the account's remote folder, stores
    // the file (continuing our own partial copy of an earlier attempt), reports the outcome
    // as notifications and, on success, marks the backup as uploaded to FTP in the job's
    // catalogue. A second upload of the same file to the same server while one runs is
    // dropped, so two appends never interleave. Its notices are also lines of the upload's
    // run, which ends with the closing notice.
    void FtpUploadThread(Job& job, const wxString& file, const std::shared_ptr<UploadRun>& upload);

    ThreadFactory& GetThreadFactory() { return m_Threads; }

private:
    bool BeginFtpUpload(const std::string& key);  // false when that upload runs already
    void EndFtpUpload(const std::string& key);

    void RouteToService(const Job& job, const wxString& file, const wxString& title, StorageService service,
                        int attempts, std::shared_ptr<UploadRun> upload);
    std::shared_ptr<OAuth2Session> CreateSession(StorageService service, const Job& job) const;
    using SessionMap = std::map<wxString, std::shared_ptr<OAuth2Session>>;
    SessionMap& MapOf(StorageService service);

    mutable std::mutex m_SessionLock;
    std::array<SessionMap, 4> m_Sessions;  // Dropbox, pCloud, Google Drive, OneDrive
    mutable std::mutex m_QueueLock;
    std::deque<UploadRequest> m_PausedUploadQueue;

    ThreadFactory m_Threads;
    std::mutex m_FtpLock;
    std::set<std::string> m_FtpUploads;  // "<host>:<port>:<remote path>" of running uploads
};
