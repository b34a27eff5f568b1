#pragma once

#include <cstdint>

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"

// The full and mirror workers' handle on their engine and on the run they serve (where
// their lines, texts and gauge go): it remembers whether the run was ended, so that the
// worker's catch-all ends it only when the body did not.
struct WorkerRunEnd {
    BackupEngine& engine;
    Run& run;
    bool done = false;

    void FinishBackup(Job& job, OperationStatus status, int warnings = 0)
    {
        done = true;
        engine.FinishBackup(job, status, warnings);
    }
    void CountFiles(std::uint64_t stored, std::uint64_t failed) { engine.CountFiles(stored, failed); }
    bool IsOperationRunning(const Job& job) const { return engine.IsOperationRunning(job); }
    wxString CurrentTitle(const Job& job) const { return engine.CurrentJob(job).Title; }  // a rename moves it
    // Records a local backup, without upload flags, in the catalogue and the job under its title now.
    CatalogueResult RecordBackup(Job& job, const wxDateTime& created, const wxString& path, const wxString& type,
                                 std::uint64_t size)
    {
        return engine.RecordBackup(job, created, path, type, size);
    }
};
