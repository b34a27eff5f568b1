#pragma once

#include <mutex>
#include <set>
#include <string>

#include <wx/string.h>

#include "core/backup/ThreadFactory.h"

class Job;

// Routes each finished backup to the remote storage of its job, and carries out the
// manual uploads of the backups list. FTP: a job whose FTP account is set gets the
// backup copied to its server by an upload worker on a thread of its own.
//
// Threads: UploadBackup runs on the backup worker thread (after a successful backup)
// and on the GUI thread; each upload runs on a thread of m_Threads. Workers report
// through notifications only; nothing waits for them but tests and the headless driver.
class ServicesManager {
public:
    static ServicesManager& Get();

    // A finished backup: starts the FTP upload when the job's FTP account is set.
    void UploadBackup(const Job& job, const wxString& file, const wxString& title);
    // The backups list's FTP upload of a stored backup: starts the worker whatever the
    // account holds (the worker tells the user when it cannot log on).
    void UploadBackupToFtp(const Job& job, const wxString& file);

    // Body of one FTP upload worker: logs on, makes the account's remote folder, stores
    // the file (continuing our own partial copy of an earlier attempt), reports the outcome
    // as notifications and, on success, marks the backup as uploaded to FTP in the job's
    // catalogue. A second upload of the same file to the same server while one runs is
    // dropped, so two appends never interleave.
    void FtpUploadThread(Job& job, const wxString& file);

    ThreadFactory& GetThreadFactory() { return m_Threads; }

private:
    ServicesManager() = default;
    bool BeginFtpUpload(const std::string& key);  // false when that upload runs already
    void EndFtpUpload(const std::string& key);

    ThreadFactory m_Threads;
    std::mutex m_FtpLock;
    std::set<std::string> m_FtpUploads;  // "<host>:<port>:<remote path>" of running uploads
};
