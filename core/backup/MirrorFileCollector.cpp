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
    if (m_Relatives.Find(hash, [&](std::uint32_t index) { return m_Files[index].relative == relative; })) {
        ReportFileProblem(relative, _("An earlier source holds a file of the same name."));
        return;
    }
    m_Relatives.Insert(hash, static_cast<std::uint32_t>(m_Files.size()));
    m_Files.push_back({path, relative});
    if (m_Listener)
        m_Listener(m_Files.back());
}

void MirrorFileCollector::AcceptFolder(const wxString& relative, const wxString& path)
{
    m_Folders.push_back({path, relative.Left(relative.length() - 1)});
}

wxString MirrorFileCollector::ProblemFormat() const
{
    return _("Warning: File not mirrored: \"%s\". %s");
}
