#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include <wx/datetime.h>
#include <wx/string.h>

class Job;
class wxXmlNode;

// The backup information file ".harbellinfo": which job made a backup, from which
// sources, of which kind, when, on which parent it depends, and its files with their
// CRC-32. Root BackupInfo; children JobName, BackupSource (Source...), BackupType,
// DateTime (BackupCreatedOn), AssociatedParentBackup (change archives only), then one
// File per stored file. Relative names are stored with '\' between components, in the
// stored form of PatchFormat.h.

// "2020-01-31T23:59:59", local time, no zone.
wxString FormatInfoDate(const wxDateTime& time);
// The same form back; nothing when the text does not parse.
std::optional<wxDateTime> ParseInfoDate(const wxString& text);
// Eight lower-case hexadecimal digits.
wxString FormatChecksum(uint32_t crc);
// True when every character may appear in an XML 1.0 document.
bool IsXmlSafeText(const wxString& text);

// A new BackupInfo element holding the header for `job` (the change-detection side,
// which appends its File elements and change list to it). `parentBackup` empty: no
// AssociatedParentBackup element.
// The time a new backup of `job` is catalogued under: `now` to the second, moved past
// every backup the job has already, since the catalogue keys backups by that second and
// a second backup within it would replace the first one's record.
wxDateTime NextCatalogueTime(const Job& job, wxDateTime now);

wxXmlNode* CreateBackupInfoRoot(const Job& job, const wxString& type, const wxDateTime& created,
                                const wxString& parentBackup = {});

// Streams an information file to disk, so that memory does not grow with the number of
// files: the header when opened, one File element per AddFile, the end on Close. The
// output is what the toolkit's XML writer produces for the same document (UTF-8,
// indent 2). One thread; any write failure is remembered and reported by Close.
class BackupInfoWriter {
public:
    BackupInfoWriter() = default;
    ~BackupInfoWriter();  // an unclosed file is closed and removed
    BackupInfoWriter(const BackupInfoWriter&) = delete;
    BackupInfoWriter& operator=(const BackupInfoWriter&) = delete;

    // Creates (or replaces) the file and writes the header (with AssociatedParentBackup
    // when `parentBackup` is not empty). False when it cannot be written.
    bool Open(const wxString& path, const Job& job, const wxString& type, const wxDateTime& created,
              const wxString& parentBackup = {});
    // `nativeRelative` uses '/' between components; it is stored with '\'.
    void AddFile(const wxString& nativeRelative, uint32_t crc, std::optional<uint64_t> size);
    // Writes the children of `holder` as the next children of the root (a group of the
    // change list, made as elements).
    void AddElements(const wxXmlNode& holder);
    // Ends the document and closes the file. False when any write failed (the file is then removed).
    bool Close();

    bool IsOpen() const { return m_file != nullptr; }
    const wxString& GetPath() const { return m_path; }
    uint64_t GetFileCount() const { return m_files; }
    wxString LastError() const;  // the system's text for the first failed write

private:
    void Write(const wxString& text);
    void WriteBytes(std::string_view bytes);
    void Discard();

    std::FILE* m_file = nullptr;
    wxString m_path;
    bool m_failed = false;
    int m_errno = 0;
    uint64_t m_files = 0;
};
