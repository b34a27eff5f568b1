#include "core/backup/MirrorFileCollector.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <wx/intl.h>

#include "core/backup/BackupObserver.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/jobs/Job.h"
#include "platform/Clock.h"

MirrorFileCollector::MirrorFileCollector(const Job& job, Run& run, std::vector<ScanRoot> roots, bool useVss,
                                         const wxString& workFolder)
    : SourceScanner(job, run, roots), m_UseVss(useVss), m_InfoPath(workFolder + kInfoFileName)
{
    // Within one root every relative name is met once.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        for (std::size_t j = i + 1; j < roots.size(); ++j) {
            if (roots[i].name.empty() || roots[j].name.empty())
                m_CheckAll = true;
            else if (roots[i].name == roots[j].name &&
                     std::find(m_SharedRoots.begin(), m_SharedRoots.end(), roots[i].name) == m_SharedRoots.end())
                m_SharedRoots.push_back(roots[i].name);
        }
    }
    BackupLine(m_Run, _("Searching directory."), false);
    ShowProgress(m_Job.SourceFileCount);
    WriteInfoHeader();
    // Readers a few folders ahead, holding as many entries as the other walks' do: a
    // larger room only fills on large trees and buys no speed.
    ReadFoldersAhead(0, 4096);
}

void MirrorFileCollector::WriteInfoHeader()
{
    m_Info.Open(m_InfoPath, m_Job, "Mirror", Clock::Get().Now());
}

void MirrorFileCollector::AcceptFile(const wxString& path, const wxString& relative, int64_t)
{
    const bool shared = m_CheckAll || std::find(m_SharedRoots.begin(), m_SharedRoots.end(),
                                                relative.BeforeFirst('/')) != m_SharedRoots.end();
    if (shared) {
        const wchar_t* characters = relative.wc_str();
        const std::uint64_t hash =
            Hash64(std::string_view(reinterpret_cast<const char*>(characters), relative.length() * sizeof(wchar_t)));
        if (m_Relatives.Find(hash, [&](std::uint32_t index) { return m_Shared[index] == relative; })) {
            ReportFileProblem(relative, _("An earlier source holds a file of the same name."));
            return;
        }
        m_Relatives.Insert(hash, static_cast<std::uint32_t>(m_Shared.size()));
        m_Shared.push_back(relative);
    }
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

namespace {

constexpr std::uint32_t kWide = std::uint32_t{1} << 31;  // a name's bytes are its wide characters
constexpr std::uint32_t kStartAlone = std::uint32_t{1} << 31;  // the path is its start alone

// A record: the start's index (kStartAlone), then the relative name's length (kWide) and bytes.
struct RecordHead {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

}  // namespace

MirrorFiles::MirrorFiles() : m_file(std::make_unique<CachedScratchFile>())
{
    if (!m_file->Create())
        m_file.reset();
}

MirrorFiles::~MirrorFiles() = default;

void MirrorFiles::Put(const void* data, std::size_t size)
{
    if (m_file) {
        if (!m_file->Append(data, size))
            m_failed = true;
    } else {
        m_memory.append(static_cast<const char*>(data), size);
    }
    m_bytes += size;
}

bool MirrorFiles::Get(std::uint64_t at, void* out, std::size_t size) const
{
    if (size == 0)
        return true;
    if (m_file)
        return m_file->Read(at, out, size);
    if (at + size > m_memory.size())
        return false;
    std::memcpy(out, m_memory.data() + at, size);
    return true;
}

void MirrorFiles::push_back(const MirrorFile& file)
{
    if (m_count % kMark == 0)
        m_marks.push_back(m_bytes);
    // The files of one source folder come together: its start is mostly the last one.
    const bool ends = file.path.length() >= file.relative.length() && file.path.EndsWith(file.relative);
    const std::size_t startLength = ends ? file.path.length() - file.relative.length() : file.path.length();
    if (m_starts.empty() || m_starts.back().length() != startLength ||
        file.path.compare(0, startLength, m_starts.back()) != 0)
        m_starts.push_back(file.path.Left(startLength));
    RecordHead head;
    head.start = static_cast<std::uint32_t>(m_starts.size() - 1) | (ends ? 0 : kStartAlone);
    std::string bytes = file.relative.utf8_string();
    // ASCII when it has as many bytes as characters; else kept as it is unless it comes back whole.
    if (bytes.size() != file.relative.length() && wxString::FromUTF8(bytes.data(), bytes.size()) != file.relative) {
        bytes.assign(reinterpret_cast<const char*>(file.relative.wc_str()), file.relative.length() * sizeof(wchar_t));
        head.length = kWide;
    }
    head.length |= static_cast<std::uint32_t>(bytes.size());
    Put(&head, sizeof head);
    Put(bytes.data(), bytes.size());
    ++m_count;
    m_flushed = false;
}

bool MirrorFiles::Read(std::size_t begin, std::size_t end, std::vector<MirrorFile>& out) const
{
    out.clear();
    end = std::min(end, m_count);
    if (begin >= end)
        return true;
    if (m_failed)
        return false;
    {
        const std::lock_guard lock(m_flushLock);
        if (!m_flushed) {
            if (m_file && !m_file->Flush())
                return false;
            m_flushed = true;
        }
    }
    out.reserve(end - begin);
    std::uint64_t at = m_marks[begin / kMark];
    std::string bytes;
    for (std::size_t i = begin / kMark * kMark; i < end; ++i) {
        RecordHead head;
        if (!Get(at, &head, sizeof head))
            return false;
        at += sizeof head;
        const std::size_t length = head.length & ~kWide;
        if (i >= begin) {
            const std::size_t start = head.start & ~kStartAlone;
            if (start >= m_starts.size())
                return false;
            bytes.resize(length);
            if (!Get(at, bytes.data(), length))
                return false;
            MirrorFile file;
            if (head.length & kWide) {
                std::wstring wide(length / sizeof(wchar_t), L'\0');
                std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
                file.relative = wxString(wide);
            } else
                file.relative = wxString::FromUTF8(bytes.data(), length);
            file.path = m_starts[start];
            if (!(head.start & kStartAlone))
                file.path += file.relative;
            out.push_back(std::move(file));
        }
        at += length;
    }
    return true;
}

MirrorFile MirrorFiles::operator[](std::size_t index) const
{
    std::vector<MirrorFile> one;
    if (!Read(index, index + 1, one) || one.empty())
        return {};
    return one.front();
}
