#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/backup/BackupInfoFile.h"
#include "core/backup/SourceScanner.h"
#include "core/common/CachedScratchFile.h"
#include "core/common/HashTable64.h"

// A file accepted for a mirror: where it is and where it goes below a mirror folder.
struct MirrorFile {
    wxString path;
    wxString relative;  // '/' between components
};

// The accepted files (or folders) of a walk in their order, kept in an unnamed scratch file
// (in memory when none can be made), so that what stays resident does not grow with their
// number: a file's relative name as UTF-8 (as it is when UTF-8 cannot hold it exactly) and
// its path as the start it shares with others (its source folder) and that name. In memory
// are those starts and the place of every kMark-th file.
// Add from one thread; then Read and operator[] from any.
class MirrorFiles {
public:
    MirrorFiles();
    ~MirrorFiles();
    MirrorFiles(const MirrorFiles&) = delete;
    MirrorFiles& operator=(const MirrorFiles&) = delete;

    void push_back(const MirrorFile& file);
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Files [begin, end) into `out`; false when the scratch file could not be written or read.
    bool Read(std::size_t begin, std::size_t end, std::vector<MirrorFile>& out) const;
    // One file; empty names when it cannot be read.
    MirrorFile operator[](std::size_t index) const;
    wxString Relative(std::size_t index) const { return (*this)[index].relative; }

private:
    static constexpr std::size_t kMark = 256;
    void Put(const void* data, std::size_t size);
    bool Get(std::uint64_t at, void* out, std::size_t size) const;

    std::unique_ptr<CachedScratchFile> m_file;  // null: the records are in m_memory
    std::string m_memory;
    std::uint64_t m_bytes = 0;  // of records
    std::size_t m_count = 0;
    bool m_failed = false;
    mutable std::mutex m_flushLock;
    mutable bool m_flushed = true;
    std::vector<std::uint64_t> m_marks;  // where file i * kMark starts
    std::vector<wxString> m_starts;  // a path's start before its relative name, or a whole path
};

// The twin of ArchiveBuilder for mirror backups: the same walk, filters and lines, but
// no archive. It lists the accepted files and starts the information file (type
// "Mirror") in the caller's work folder; the File elements are added by the copier,
// which reads each file once to copy it and learn its checksum. One thread; the folders
// of the walk are read ahead on several (SourceScanner::ReadFoldersAhead).
class MirrorFileCollector : public SourceScanner {
public:
    MirrorFileCollector(const Job& job, Run& run, std::vector<ScanRoot> roots, bool useVss,
                        const wxString& workFolder);

    // Starts the information file anew (its header carries the current time).
    void WriteInfoHeader();

    const MirrorFiles& GetFiles() const { return m_Files; }
    const MirrorFiles& GetFolders() const { return m_Folders; }  // walked, parents first
    BackupInfoWriter& GetInfoWriter() { return m_Info; }
    const wxString& GetInformationFilePath() const { return m_InfoPath; }
    bool UsesVss() const { return m_UseVss; }
    // Called with each file as it is listed, in the list's order.
    void OnFileListed(std::function<void(const MirrorFile&)> listener) { m_Listener = std::move(listener); }

protected:
    void AcceptFile(const wxString& path, const wxString& relative, int64_t size) override;
    void AcceptFolder(const wxString& relative, const wxString& path) override;
    wxString ProblemFormat() const override;

private:
    bool m_UseVss;
    wxString m_InfoPath;
    BackupInfoWriter m_Info;
    MirrorFiles m_Files;
    MirrorFiles m_Folders;  // relative without the trailing "/"
    // Two sources of one name must not overwrite each other. Only the files below a name
    // that more than one root has can meet another's name: theirs are kept here, the hash
    // of a relative name leading to its place in m_Shared (a hit is confirmed against it).
    bool m_CheckAll = false;  // a root without a name beside others
    std::vector<wxString> m_SharedRoots;
    std::vector<wxString> m_Shared;
    HashTable64<std::uint32_t> m_Relatives;
    std::function<void(const MirrorFile&)> m_Listener;
};
