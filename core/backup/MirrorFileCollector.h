#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/backup/BackupInfoFile.h"
#include "core/backup/SourceScanner.h"
#include "core/common/HashTable64.h"

// A file accepted for a mirror: where it is and where it goes below a mirror folder.
struct MirrorFile {
    wxString path;
    wxString relative;  // '/' between components
};

// The accepted files of a walk in their order, packed: each name as UTF-8 in one buffer,
// and a file's path as the start it shares with others (its source folder) and its relative
// name, some 40 bytes a file where a MirrorFile takes several hundred. A name UTF-8 cannot
// hold exactly is kept as it is.
class MirrorFiles {
public:
    void push_back(const MirrorFile& file);
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    MirrorFile operator[](std::size_t index) const;
    // The relative name of file `index`, as operator[] gives it.
    wxString Relative(std::size_t index) const;

private:
    struct Entry {
        std::uint64_t relativeAt = 0;       // in m_bytes; kOddBit: in m_odd
        std::uint32_t relativeLength = 0;
        std::uint32_t prefix = 0;           // in m_prefixes: the path is that and the relative name
    };
    static constexpr std::uint64_t kOddBit = std::uint64_t{1} << 63;

    std::string m_bytes;
    std::vector<Entry> m_entries;
    std::vector<wxString> m_prefixes;  // a path's start before its relative name, or a whole path
    std::vector<MirrorFile> m_odd;
};

// The twin of ArchiveBuilder for mirror backups: the same walk, filters and lines, but
// no archive. It lists the accepted files and starts the information file (type
// "Mirror") in the caller's work folder; the File elements are added by the copier,
// which reads each file once to copy it and learn its checksum. One thread; the folders
// of the walk are read ahead on several (SourceScanner::ReadFoldersAhead).
class MirrorFileCollector : public SourceScanner {
public:
    MirrorFileCollector(const Job& job, std::vector<ScanRoot> roots, bool useVss, const wxString& workFolder);

    // Starts the information file anew (its header carries the current time).
    void WriteInfoHeader();

    const MirrorFiles& GetFiles() const { return m_Files; }
    const std::vector<MirrorFile>& GetFolders() const { return m_Folders; }  // walked, parents first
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
    std::vector<MirrorFile> m_Folders;  // relative without the trailing "/"
    // Hash of a file's relative name -> its place in m_Files: two sources of one name must not
    // overwrite each other. A hit is confirmed against the name itself.
    HashTable64<std::uint32_t> m_Relatives;
    std::function<void(const MirrorFile&)> m_Listener;
};
