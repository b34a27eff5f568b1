#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/backup/FileRecordSpill.h"
#include "core/common/HashTable64.h"
#include "core/common/IndexIterator.h"

class ChangeList;
class ZipReader;

// One File element of a backup's information file.
struct FileRecord {
    wxString Name;      // relative to the backup's root, in stored form (PatchFormat.h)
    wxString Checksum;  // as stored: CRC-32, 8 lower-case hexadecimal digits
    std::uint64_t Size = 0;
};

// The File records of an information file in document order, a later record of a name
// replacing the earlier one in place. Kept as UTF-8 in one buffer with a hash index
// (some 80 bytes a record) up to the limits' memoryBytes; beyond that, since a backup
// may record millions of files, all of them go to a FileRecordSpill on disk. Each
// record is made into a FileRecord when asked for.
//
// Add from one thread; once adding has ended, any number of threads may read.
class FileRecords {
public:
    using Iterator = IndexIterator<FileRecords, FileRecord>;

    FileRecords();
    ~FileRecords();
    FileRecords(FileRecords&&) noexcept;
    FileRecords& operator=(FileRecords&&) noexcept;

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    FileRecord operator[](std::size_t index) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }
    std::optional<std::size_t> Find(const wxString& name) const;
    // As Find, for a name already in UTF-8.
    std::optional<std::size_t> FindUtf8(std::string_view name) const { return FindBytes(name); }
    // The record's checksum as stored (UTF-8) into `checksum`; false when it cannot be read.
    bool ReadChecksum(std::size_t index, std::string& checksum) const;

    // `name` and `checksum` are UTF-8. Not after the first read.
    void Add(std::string_view name, std::string_view checksum, std::uint64_t size);
    // False when records that went to disk could not all be written or read back.
    bool Intact() const;

private:
    struct Packed {
        std::uint64_t at = 0;  // the name, then the checksum, in m_bytes
        std::uint32_t nameLength = 0;
        std::uint32_t checksumLength = 0;
        std::uint64_t size = 0;
    };
    std::string_view NameOf(const Packed& packed) const { return {m_bytes.data() + packed.at, packed.nameLength}; }
    std::optional<std::size_t> FindBytes(std::string_view name) const;

    void Spill();

    FileRecordLimits m_limits;
    std::vector<Packed> m_records;
    std::string m_bytes;
    HashTable64<std::uint32_t> m_index;  // name hash -> record
    bool m_inMemoryOnly = false;         // no scratch folder could be made
    std::unique_ptr<FileRecordSpill> m_spill;
};

// What the readers take from the root's children: the first non-empty backup type and
// parent, the creation date, and the File records.
struct InfoFileContents {
    wxString Type;       // BackupType's Type: "Full", "Differential", "Incremental", ...
    wxString Parent;     // AssociatedParentBackup's ParentBackup; empty for a full backup
    wxString CreatedOn;  // the Date of the last DateTime's first BackupCreatedOn, as written
    FileRecords Files;
};

// Reads an information file as a stream, keeping only InfoFileContents: nothing of the
// document is held as a tree. The document must be well-formed XML, as the toolkit's
// parser would demand, nested no deeper than kMaxXmlDepth; anything else reads as no
// information file. Time is linear in the document's size, and there is no size limit.
// The File records of a long document are added on a thread of the reader's own while it
// parses on; Contents() is complete once Finish has returned.
class InfoFileReader {
public:
    // `withFiles` false: only Type and Parent are kept (the whole document is still checked).
    explicit InfoFileReader(bool withFiles = true);
    // The change list of a differential or incremental backup is read into `changes` too
    // (as ChangeList::ReadFrom reads it from the document). Before the first Feed.
    void KeepChanges(ChangeList& changes);
    ~InfoFileReader();
    InfoFileReader(const InfoFileReader&) = delete;
    InfoFileReader& operator=(const InfoFileReader&) = delete;

    // The next bytes of the document; false once the document is known to be broken.
    bool Feed(const void* data, std::size_t size);
    // The end of the document; true when it was complete and well-formed.
    bool Finish();
    InfoFileContents& Contents() { return m_contents; }

    // The whole file; nothing when it is missing, unreadable or not well-formed.
    static std::optional<InfoFileContents> ReadFile(const wxString& path);
    // The header values (no File records) of the archive's entry `index`, streamed: the
    // document is still checked whole, but no tree of it is built. Nothing when the entry
    // cannot be read or is not well-formed.
    static std::optional<InfoFileContents> ReadHeader(const ZipReader& archive, std::size_t index);

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
    InfoFileContents m_contents;
};
