#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/backup/BackupInfoFile.h"
#include "core/backup/SourceScanner.h"
#include "core/common/zip/ZipWriter.h"

enum class ArchiveBuildError {
    None,
    InfoFileNotSaved,   // the information file could not be written in the work folder
    ArchiveNotWritten,  // the archive could not be created, written or closed
};

struct ArchiveBuildStatus {
    ArchiveBuildError code = ArchiveBuildError::None;
    wxString message;  // for the user, translated
    wxString detail;   // for the debug log
    wxString reason;   // InfoFileNotSaved: the system's text, when it gave one
    bool Ok() const { return code == ArchiveBuildError::None; }
};

// Writes a full backup: the job's files, walked and filtered by SourceScanner, into a
// zip archive under their backup-relative names ('/' between components, UTF-8),
// followed by the information file as the entry ".harbellinfo" at the archive's root.
//
// Each file is read once: the zip writer compresses it on several cores and hands back
// its CRC-32, which becomes the checksum of its File element. Only files that are in
// the archive get a File element; one that cannot be opened or read is reported (a
// shown line and a count) and left out of both. Every walked folder is stored as a
// folder entry ("name/") before what it holds, with its own mode and time, so that any
// unzip recreates it as it was (an empty one included). Files keep their own mode and
// time, and links are stored as links (see ZipWriter). The
// information file is written in the caller's work folder, never beside the sources.
//
// Calling order: constructor, Scan (or SearchDirectory / AddFile), Finish, destruction.
// Without a successful Finish the destructor removes the unfinished archive. One thread
// (the walk's folders are read ahead on others, see SourceScanner).
class ArchiveBuilder : public SourceScanner {
public:
    // Opens the archive and starts the information file (type "Full") in `workFolder`
    // (ending with '/'). A failure to open either is reported by Finish.
    ArchiveBuilder(const Job& job, Run& run, std::vector<ScanRoot> roots, bool useVss, const wxString& archivePath,
                   const wxString& workFolder, const ZipWriterOptions& zipOptions = {});
    ~ArchiveBuilder() override;

    // Starts the information file anew (its header carries the current time).
    void WriteInfoHeader();

    // Writes the information file, adds it to the archive and closes the archive.
    ArchiveBuildStatus Finish();
    // Closes and removes the unfinished archive (a cancelled run).
    void Abort();

    // Files stored in the archive, plus the information file when UseVss is off (the
    // count the run reports).
    uint64_t GetAddedFileCount() const { return m_Stored + (m_InfoCounted ? 1 : 0); }
    uint64_t GetStoredFileCount() const { return m_Stored; }
    uint64_t GetStoredBytes() const { return m_StoredBytes; }  // uncompressed
    const wxString& GetInformationFilePath() const { return m_InfoPath; }
    const wxString& GetArchivePath() const { return m_ArchivePath; }

protected:
    void AcceptFile(const wxString& path, const wxString& relative, int64_t size) override;
    void AcceptFolder(const wxString& relative, const wxString& path) override;
    wxString ProblemFormat() const override;

private:
    void TakeResults();
    int Level() const;
    // The local time for entries without one of their own, read at most once a second.
    const wxDateTime& EntryTime();

    bool m_UseVss;
    wxString m_ArchivePath;
    wxString m_InfoPath;
    std::unique_ptr<ZipWriter> m_Zip;
    ZipStatus m_OpenStatus;
    BackupInfoWriter m_Info;
    std::deque<wxString> m_Pending;  // paths of queued entries, oldest first
    bool m_InfoCounted = false;
    uint64_t m_Stored = 0;
    uint64_t m_StoredBytes = 0;
    wxDateTime m_EntryTime;
    std::chrono::steady_clock::time_point m_EntryTimeTaken;
};
