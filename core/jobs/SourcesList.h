#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

// A job's sources as the sources editor and the add-job wizard list them: one list of
// files and one of folders, each in the job's order. Every change goes to the job at
// once; sources of unknown kind are neither shown nor touched.
class SourcesList {
public:
    explicit SourcesList(Job& job) : m_Job(job) {}

    std::vector<wxString> Rows(SourceKind kind) const;
    // Adds a chosen file or folder (a folder ends with a separator); the row's text, or
    // empty when the job refused it (empty, or already a source).
    wxString Add(SourceKind kind, const wxString& path);
    // Removes every source with the row's path; false for a row that is not there.
    bool Remove(SourceKind kind, std::size_t row);
    void RemoveAll(SourceKind kind);
    bool HasSources() const { return !m_Job.BackupSources.empty(); }

private:
    Job& m_Job;
};
