#pragma once

#include <cstdint>
#include <functional>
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

    const std::vector<MirrorFile>& GetFiles() const { return m_Files; }
    const std::vector<MirrorFile>& GetFolders() const { return m_Folders; }  // walked, parents first
    BackupInfoWriter& GetInfoWriter() { return m_Info; }
    const wxString& GetInformationFilePath() const { return m_InfoPath; }
    bool UsesVss() const { return m_UseVss; }
    // Called with each file as it is listed, in the list's order.
    void OnFileListed(std::function<void(const MirrorFile&)> listener) { m_Listener = std::move(listener); }
    // The files listed plus the information file when UseVss is off (the count the run reports).
    int GetAddedFileCount() const { return static_cast<int>(m_Files.size()) + (m_UseVss ? 0 : 1); }

protected:
    void AcceptFile(const wxString& path, const wxString& relative, int64_t size) override;
    void AcceptFolder(const wxString& relative, const wxString& path) override;
    wxString ProblemFormat() const override;

private:
    bool m_UseVss;
    wxString m_InfoPath;
    BackupInfoWriter m_Info;
    std::vector<MirrorFile> m_Files;
    std::vector<MirrorFile> m_Folders;  // relative without the trailing "/"
    // Hash of a file's relative name -> its place in m_Files: two sources of one name must not
    // overwrite each other. A hit is confirmed against the name itself.
    HashTable64<std::uint32_t> m_Relatives;
    std::function<void(const MirrorFile&)> m_Listener;
};
