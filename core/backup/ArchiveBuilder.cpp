#include "core/backup/ArchiveBuilder.h"

#include <algorithm>
#include <chrono>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/BackupObserver.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/DebugLog.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipThreadPool.h"
#include "core/jobs/Job.h"
#include "platform/Clock.h"

namespace {

// The information file, the last and only large entry, grows with the number of files and
// would fill the writer's default pipeline; a block for each thread and two waiting keep
// every thread busy. A small file counts a few KiB against it, so thousands still fit.
ZipWriterOptions Pipelined(ZipWriterOptions options)
{
    if (options.maxBlocksInFlight == 0) {
        const unsigned usable = ZipThreadPool::UsableCores();
        options.maxBlocksInFlight = (options.threads == 0 ? usable : std::min(options.threads, usable)) + 2;
    }
    return options;
}

}  // namespace

ArchiveBuilder::ArchiveBuilder(const Job& job, Run& run, std::vector<ScanRoot> roots, bool useVss,
                               const wxString& archivePath, const wxString& workFolder,
                               const ZipWriterOptions& zipOptions)
    : SourceScanner(job, run, std::move(roots)),
      m_UseVss(useVss),
      m_ArchivePath(archivePath),
      m_InfoPath(workFolder + kInfoFileName),
      m_Zip(std::make_unique<ZipWriter>(Pipelined(zipOptions)))
{
    wxLogNull noToolkitMessages;
    m_OpenStatus = m_Zip->Open(archivePath);
    BackupLine(m_Run, _("Searching directory."), false);
    ShowProgress(m_Job.SourceFileCount);
    WriteInfoHeader();
    // With many small files the walk's own thread is what the compression threads wait on.
    // Two readers a few folders ahead keep up with it; more would only hold memory.
    ReadFoldersAhead(2, 4096);
}

ArchiveBuilder::~ArchiveBuilder()
{
    Abort();
}

void ArchiveBuilder::WriteInfoHeader()
{
    m_Info.Open(m_InfoPath, m_Job, "Full", Clock::Get().Now());
}

int ArchiveBuilder::Level() const
{
    return std::clamp(m_Job.ArchiveCompressionLevel, 0, 9);
}

const wxDateTime& ArchiveBuilder::EntryTime()
{
    // Entries take it only when their own time cannot be read; it may be up to a second
    // old. The local clock converts through the time zone (a look at its file each
    // time), too slow to read for every one of many small files.
    const auto now = std::chrono::steady_clock::now();
    if (!m_EntryTime.IsValid() || now - m_EntryTimeTaken >= std::chrono::seconds(1)) {
        m_EntryTime = Clock::Get().Now();
        m_EntryTimeTaken = now;
    }
    return m_EntryTime;
}

void ArchiveBuilder::AcceptFile(const wxString& path, const wxString& relative, int64_t size)
{
    if (!m_OpenStatus.Ok() || !m_Zip->GetStatus().Ok())
        return;  // Finish reports the archive as a whole
    const std::optional<uint64_t> announced =
        size >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(size)) : std::nullopt;
    // A file of the walk comes with its mode and time as the walk read them.
    const std::optional<ZipEntryFacts>& walked = WalkFacts();
    const ZipStatus queued =
        walked ? m_Zip->AddFileWithOwnFacts(relative, path, Level(), EntryTime(), announced, *walked)
               : m_Zip->AddFile(relative, path, Level(), EntryTime(), announced);
    if (!queued.Ok()) {
        if (queued.code == ZipErrorCode::InvalidName || queued.code == ZipErrorCode::DuplicateName)
            ReportFileProblem(relative, queued.message);
        return;
    }
    BackupLine(m_Run, wxString::Format(_("Adding file to backup: \"%s\"."), relative), false);
    m_Pending.push_back(path);
    TakeResults();
}

void ArchiveBuilder::AcceptFolder(const wxString& relative, const wxString& path)
{
    if (!m_OpenStatus.Ok() || !m_Zip->GetStatus().Ok())
        return;
    const ZipStatus added = m_Zip->AddFolder(relative, EntryTime(), ReadEntryFacts(ToFsBytes(path)));
    if (added.code == ZipErrorCode::InvalidName)
        ReportFileProblem(relative, added.message);
    if (!added.Ok())
        return;  // any other failure is the archive's, which Finish reports
    m_Pending.push_back(path);
    TakeResults();
}

void ArchiveBuilder::TakeResults()
{
    for (const ZipEntryResult& result : m_Zip->TakeResults()) {
        if (m_Pending.empty())
            break;
        const wxString path = m_Pending.front();
        m_Pending.pop_front();
        if (result.name == kInfoFileName && path == m_InfoPath)
            continue;  // Finish looks at the information entry itself
        if (result.name.EndsWith("/"))
            continue;  // a folder entry: no file of the information file
        if (!result.status.Ok()) {
            HB_LOG_DEBUG(wxString::Format("Not stored: %s (%s)", path, result.status.detail));
            if (m_Zip->GetStatus().Ok())
                ReportFileProblem(result.name, result.status.message);
            continue;
        }
        m_Info.AddFile(result.name, result.crc, result.size);
        ++m_Stored;
        m_StoredBytes += result.size;
    }
}

ArchiveBuildStatus ArchiveBuilder::Finish()
{
    wxLogNull noToolkitMessages;
    const auto archiveFailure = [this](const ZipStatus& status) {
        return ArchiveBuildStatus{ArchiveBuildError::ArchiveNotWritten, status.message,
                                  m_ArchivePath + ": " + status.detail, wxString()};
    };
    if (!m_OpenStatus.Ok())
        return archiveFailure(m_OpenStatus);

    const ZipStatus flushed = m_Zip->Flush();
    TakeResults();
    if (!flushed.Ok())
        return archiveFailure(flushed);

    if (!m_Info.Close())
        return {ArchiveBuildError::InfoFileNotSaved,
                _("Error: Failed to save backup meta data. Harbell may not have access to the job source."),
                "cannot write " + m_InfoPath + ": " + m_Info.LastError(), m_Info.LastError()};
    m_InfoCounted = !m_UseVss;

    const ZipStatus queued = m_Zip->AddFile(kInfoFileName, m_InfoPath, Level(), Clock::Get().Now());
    if (!queued.Ok())
        return archiveFailure(queued);
    m_Pending.push_back(m_InfoPath);
    ZipStatus infoStatus = m_Zip->Flush();
    for (const ZipEntryResult& result : m_Zip->TakeResults()) {
        if (!result.status.Ok())
            infoStatus = result.status;
    }
    m_Pending.clear();
    if (!infoStatus.Ok())
        return archiveFailure(infoStatus);

    const ZipStatus closed = m_Zip->Close();
    if (!closed.Ok())
        return archiveFailure(closed);
    return {};
}

void ArchiveBuilder::Abort()
{
    if (!m_Zip)
        return;
    // Without a successful Close the writer stops its threads and removes the file.
    m_Zip.reset();
}

wxString ArchiveBuilder::ProblemFormat() const
{
    return _("Warning: File not backed up: \"%s\". %s");
}
