#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/common/CachedScratchFile.h"

// How much of a FileRecords stays on the heap. The defaults keep a document of some
// 40,000 files in memory; a larger one costs about 4 MiB while it is read and 2 MiB
// after, however many files it records.
struct FileRecordLimits {
    std::size_t memoryBytes = 4 << 20;  // records held in memory before they go to disk
    std::size_t runEntries = 1 << 17;   // (name hash, record) pairs sorted in memory at a time: 2 MiB
    std::size_t blockBytes = 4 << 10;   // the read cache's unit; a multiple of 16
    std::size_t cacheBlocks = 512;      // 2 MiB of cached blocks, shared by the files read back
};

// The limits a FileRecords made now takes.
FileRecordLimits CurrentFileRecordLimits();

// While it lives, FileRecords made on any thread take `limits` (tests shrink them to
// drive the spilled path). Nests.
class ScopedFileRecordLimits {
public:
    explicit ScopedFileRecordLimits(const FileRecordLimits& limits);
    ~ScopedFileRecordLimits();
    ScopedFileRecordLimits(const ScopedFileRecordLimits&) = delete;
    ScopedFileRecordLimits& operator=(const ScopedFileRecordLimits&) = delete;

private:
    FileRecordLimits m_Previous;
};

// File records kept in a private scratch folder (removed with this object): the records
// in the order added, their name and checksum bytes, and sorted runs of (name hash,
// record) pairs that Seal merges into one table searched by binary search. A later
// record of a name replaces the earlier one in place; that is settled during the merge.
// Reads go through pread and a small cache of blocks, so the resident set stays flat
// whatever the count.
//
// Add from one thread; then any thread may read (the first read seals).
class FileRecordSpill {
public:
    // Nothing when the scratch folder or its files cannot be made.
    static std::unique_ptr<FileRecordSpill> Create(const FileRecordLimits& limits);
    ~FileRecordSpill();
    FileRecordSpill(const FileRecordSpill&) = delete;
    FileRecordSpill& operator=(const FileRecordSpill&) = delete;

    // `name` and `checksum` are UTF-8.
    void Add(std::string_view name, std::string_view checksum, std::uint64_t size);
    // Ends the adding (the first call does the work; any thread). False when a write or
    // read of the scratch files failed, so that the records are not all there.
    bool Seal();

    std::size_t Size();
    // False when the scratch files could not be read.
    bool Read(std::size_t index, std::string& name, std::string& checksum, std::uint64_t& size);
    std::optional<std::size_t> Find(std::string_view name);

    const wxString& Folder() const { return m_Folder; }

private:
    struct Packed {
        std::uint64_t at = 0;  // the name, then the checksum, in the bytes file
        std::uint32_t nameLength = 0;
        std::uint32_t checksumLength = 0;
        std::uint64_t size = 0;
    };
    struct Pair {
        std::uint64_t hash = 0;
        std::uint64_t raw = 0;  // the record's place among all added
    };
    static FileRecordLimits Checked(FileRecordLimits limits);
    explicit FileRecordSpill(const FileRecordLimits& limits);
    void Append(CachedScratchFile& file, const void* data, std::size_t size);
    void FlushRun();
    void Merge();
    bool ReadPacked(std::uint64_t raw, Packed& packed);
    bool ReadName(const Packed& packed, std::string& name);
    std::uint64_t RawOf(std::size_t index) const;
    std::size_t IndexOf(std::uint64_t raw) const;
    std::uint64_t SourceOf(std::uint64_t raw) const;
    // The record `index` when its name is `name`.
    bool NameIs(std::size_t index, std::string_view name);

    FileRecordLimits m_Limits;
    wxString m_Folder;
    // Appended through their own buffers, read through their caches (the runs directly)
    // once flushed.
    CachedScratchFile m_Packed;
    CachedScratchFile m_Bytes;
    CachedScratchFile m_Runs;
    CachedScratchFile m_Table;
    bool m_WriteFailed = false;
    std::vector<Pair> m_Run;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_RunSpans;  // offset, pairs
    std::uint64_t m_Added = 0;

    std::once_flag m_Sealing;
    bool m_Sound = true;
    std::vector<std::uint64_t> m_BlockFirstHash;  // of each table block
    std::uint64_t m_TableSize = 0;                // pairs
    // Later records of a name already recorded (ascending), and for each first record
    // of such a name the last one, which replaces it.
    std::vector<std::uint64_t> m_Dropped;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_Replaced;
    std::atomic<bool> m_ReadFailed{false};
};
