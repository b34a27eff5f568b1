#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "core/backup/InfoFileReader.h"
#include "core/common/zip/ZipReader.h"
#include "core/crypto/AesCryptStatus.h"

class WorkFolder;

using RecordedFile = FileRecord;

// What the test and snapshot workers read from a backup's information file.
struct ArchiveInfo {
    wxString Type;    // BackupType: "Full", "Differential", "Incremental", ...
    wxString Parent;  // AssociatedParentBackup; empty for a full backup
    // In document order; a later element of the same name replaces an earlier one in place.
    FileRecords Files;

    std::optional<RecordedFile> FindFile(const wxString& storedName) const;
};

// One stored backup archive as the test and snapshot workers read it, step by step: an
// encrypted one is decrypted into a scratch folder of its own (mode 0700, removed with
// this object), the plain archive is opened through its central directory, and the
// information file at its root (the entry named exactly ".harbellinfo") is read.
//
// One thread; not copyable.
class BackupArchive {
public:
    explicit BackupArchive(const wxString& path);
    ~BackupArchive();
    BackupArchive(const BackupArchive&) = delete;
    BackupArchive& operator=(const BackupArchive&) = delete;

    // The name ends in ".aes" (exact).
    bool IsEncrypted() const;
    // Decrypts the archive into the scratch folder; later steps read the copy. Fails
    // with EmptyPassword when no password is given, and with the decryption's own code
    // (WrongPassword, Damaged, Truncated ...) otherwise.
    AesCryptStatus Decrypt(const wxString& password);
    // Opens the plain archive (the decrypted copy after Decrypt). Fails with the
    // reader's code: OpenFailed, NotZip, Truncated, BadCentralDirectory.
    ZipStatus Open();
    // Reads the information file of the opened archive; false when it is missing,
    // damaged or not XML.
    bool ReadInfo();

    const wxString& GetPath() const { return m_Path; }            // as given
    const wxString& GetPlainPath() const { return m_PlainPath; }  // the archive that is read
    const ZipReader& GetReader() const { return m_Reader; }
    const ArchiveInfo& GetInfo() const { return m_Info; }

private:
    wxString m_Path;
    wxString m_PlainPath;
    std::unique_ptr<WorkFolder> m_Decrypted;
    ZipReader m_Reader;
    bool m_Opened = false;
    ArchiveInfo m_Info;
};
