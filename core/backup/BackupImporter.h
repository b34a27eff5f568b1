#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

// What an import reports while it runs. Worker thread; one call at a time.
class ImportObserver {
public:
    virtual ~ImportObserver() = default;
    virtual void OnArchiveStarted(std::size_t index, const wxString& path) = 0;
    virtual void OnArchiveImported(std::size_t index, const wxString& path) = 0;
};

// Makes backup archives from anywhere on disk into backups of one job: each archive (a
// zip made by the backup engine, or its ".aes" form decrypted with the saved backup
// password) is written into the job's backup folder with its information entry rewritten
// for the job (its sources, its parent in that folder), then recorded in the job's backup
// map and catalogue.
//
// An archive is written only after its type and creation date were read, and a written
// archive is recorded or removed again: nothing unrecorded is left behind. A file of the
// same name in the folder is never replaced unless it is the chosen archive itself or the
// same backup (same type and creation date), which then keeps its one record. Decrypted
// copies and work files live in scratch folders that are removed on every way out. Each
// failure posts its own error notification and concerns only its archive.
//
// Any thread; the instance belongs to the thread that runs it.
class BackupImporter {
public:
    // `destinationFolder`: the job's backup folder, with or without a trailing '/'.
    BackupImporter(const Job& job, const wxString& destinationFolder);

    // Imports the archives in order; the number imported.
    std::size_t ImportAll(const std::vector<wxString>& paths, ImportObserver& observer);
    // One archive; true when it stands in the folder and is recorded.
    bool ImportOne(const wxString& path);

private:
    bool Fail(const wxString& message) const;

    Job m_Job;
    wxString m_Folder;  // with a trailing '/'
};
