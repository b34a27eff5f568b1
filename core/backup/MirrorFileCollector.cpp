#include "core/backup/MirrorFileCollector.h"

#include <string_view>

#include <wx/intl.h>

#include "core/backup/RunLog.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/jobs/Job.h"
#include "platform/Clock.h"

MirrorFileCollector::MirrorFileCollector(const Job& job, std::vector<ScanRoot> roots, bool useVss,
                                         const wxString& workFolder)
    : SourceScanner(job, std::move(roots)), m_UseVss(useVss), m_InfoPath(workFolder + kInfoFileName)
{
    BackupLine(m_Job, _("Searching directory."), false);
    BackupRange(m_Job, m_Job.SourceFileCount);
    WriteInfoHeader();
    ReadFoldersAhead();
}

void MirrorFileCollector::WriteInfoHeader()
{
    m_Info.Open(m_InfoPath, m_Job, "Mirror", Clock::Get().Now());
}

void MirrorFileCollector::AcceptFile(const wxString& path, const wxString& relative, int64_t)
{
    const wchar_t* characters = relative.wc_str();
    const std::uint64_t hash =
        Hash64(std::string_view(reinterpret_cast<const char*>(characters), relative.length() * sizeof(wchar_t)));
    if (m_Relatives.Find(hash, [&](std::uint32_t index) { return m_Files.Relative(index) == relative; })) {
        ReportFileProblem(relative, _("An earlier source holds a file of the same name."));
        return;
    }
    m_Relatives.Insert(hash, static_cast<std::uint32_t>(m_Files.size()));
    const MirrorFile file{path, relative};
    m_Files.push_back(file);
    if (m_Listener)
        m_Listener(file);
}

void MirrorFileCollector::AcceptFolder(const wxString& relative, const wxString& path)
{
    m_Folders.push_back({path, relative.Left(relative.length() - 1)});
}

wxString MirrorFileCollector::ProblemFormat() const
{
    return _("Warning: File not mirrored: \"%s\". %s");
}

void MirrorFiles::push_back(const MirrorFile& file)
{
    Entry entry;
    const std::string bytes = file.relative.utf8_string();
    if (bytes.empty() != file.relative.empty() || bytes.size() > UINT32_MAX ||
        m_prefixes.size() >= UINT32_MAX || m_odd.size() >= UINT32_MAX) {
        entry.relativeAt = kOddBit | m_odd.size();
        m_odd.push_back(file);
        m_entries.push_back(entry);
        return;
    }
    entry.relativeAt = m_bytes.size();
    entry.relativeLength = static_cast<std::uint32_t>(bytes.size());
    m_bytes += bytes;
    // The files of one source folder come together: its start is mostly the last one.
    const bool ends = file.path.length() >= file.relative.length() && file.path.EndsWith(file.relative);
    const std::size_t startLength = ends ? file.path.length() - file.relative.length() : file.path.length();
    if (m_prefixes.empty() || m_prefixes.back().length() != startLength ||
        file.path.compare(0, startLength, m_prefixes.back()) != 0 || !ends)
        m_prefixes.push_back(file.path.Left(startLength));
    entry.prefix = static_cast<std::uint32_t>(m_prefixes.size() - 1);
    // A path that does not end in its relative name is its start alone.
    if (!ends) {
        entry.relativeAt |= kOddBit >> 1;
    }
    m_entries.push_back(entry);
}

wxString MirrorFiles::Relative(std::size_t index) const
{
    const Entry& entry = m_entries[index];
    if (entry.relativeAt & kOddBit)
        return m_odd[entry.relativeAt & ~kOddBit].relative;
    const std::uint64_t at = entry.relativeAt & ~(kOddBit >> 1);
    return wxString::FromUTF8(m_bytes.data() + at, entry.relativeLength);
}

MirrorFile MirrorFiles::operator[](std::size_t index) const
{
    const Entry& entry = m_entries[index];
    if (entry.relativeAt & kOddBit)
        return m_odd[entry.relativeAt & ~kOddBit];
    MirrorFile file;
    file.relative = Relative(index);
    file.path = m_prefixes[entry.prefix];
    if (!(entry.relativeAt & (kOddBit >> 1)))
        file.path += file.relative;
    return file;
}
