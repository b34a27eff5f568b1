#pragma once

#include <memory>

#include <wx/string.h>

#include "core/common/FileLock.h"

class Job;
class Run;
class ScopedScratchParent;

// What one backup run of a job holds for its whole length, whatever its kind.
//
// Every run of the job, in this process or another, holds the job's run lock (the file
// "BackupRun.lock" beside its backups catalogue) shared. A run that finds the lock free
// (no run of the job alive anywhere) first takes it alone and removes what killed runs
// of the job left: partial archives in the job's backup folder and their run folders in
// Harbell's temp folder, each reported as a shown line of `run`. Then it makes its own run
// folder, inside which every scratch folder its thread makes is put; the run folder goes
// with the object. Made and destroyed on the worker thread.
class BackupRun {
public:
    BackupRun(const Job& job, Run& run);
    ~BackupRun();
    BackupRun(const BackupRun&) = delete;
    BackupRun& operator=(const BackupRun&) = delete;

private:
    void RemoveLeftovers(const Job& job, Run& run, const wxString& lockPath);

    FileLock m_Lock;
    wxString m_Folder;
    std::unique_ptr<ScopedScratchParent> m_Parent;
};
