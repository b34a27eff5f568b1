#include "core/jobs/SourcesList.h"

#include "core/common/Paths.h"

std::vector<wxString> SourcesList::Rows(SourceKind kind) const
{
    std::vector<wxString> rows;
    for (const SourceEntry& source : m_Job.BackupSources)
        if (source.Type == kind)
            rows.push_back(source.Path);
    return rows;
}

wxString SourcesList::Add(SourceKind kind, const wxString& path)
{
    if (path.empty())
        return {};
    const wxString row = kind == SourceKind::Folder ? WithTrailingSeparator(path) : path;
    return m_Job.AddSource(kind, row) ? row : wxString();
}

bool SourcesList::Remove(SourceKind kind, std::size_t row)
{
    const std::vector<wxString> rows = Rows(kind);
    if (row >= rows.size())
        return false;
    m_Job.RemoveSource(rows[row]);
    return true;
}

void SourcesList::RemoveAll(SourceKind kind)
{
    if (kind == SourceKind::File)
        m_Job.RemoveFileSources();
    else if (kind == SourceKind::Folder)
        m_Job.RemoveFolderSources();
}
