#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/common/IndexIterator.h"
#include "core/common/CachedScratchFile.h"
#include "core/common/zip/ZipEntryFacts.h"
#include "core/common/zip/ZipEntryPath.h"
#include "core/common/zip/ZipStatus.h"

class wxOutputStream;

struct ZipEntry {
    wxString name;            // as stored, decoded (UTF-8; other bytes kept through the file-name mapping)
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
    wxDateTime time;          // local time of the entry's DOS time stamp
    uint16_t method = 0;      // 0 stored, 8 deflated; anything else cannot be extracted
    uint16_t flags = 0;       // general purpose bits
    uint64_t localHeaderOffset = 0;
    bool isFolder = false;    // the name ends with a separator
    ZipEntryFacts facts;      // mode from a Unix archive (0 otherwise), time from its extended timestamp

    bool IsEncrypted() const;
    bool IsLink() const { return facts.IsLink(); }
};

class ZipReader;

// The entries of an open reader, in central-directory order. Each is made from the
// reader's compact records when asked for, so hold on to the ones you use.
class ZipEntries {
public:
    using Iterator = IndexIterator<ZipEntries, ZipEntry>;

    explicit ZipEntries(const ZipReader& reader) : m_reader(&reader) {}
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    ZipEntry operator[](std::size_t index) const;
    ZipEntry back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

private:
    const ZipReader* m_reader;
};

// What GetEntry decodes an entry's name from, undecoded, with the facts a caller matching
// entries by name needs: cheaper than a ZipEntry when most entries are only looked up.
struct ZipEntryBytes {
    std::string path;   // the stored name, or the Unicode path field's bytes when it has one
    bool utf8 = false;  // decoded as UTF-8 whatever the bytes hold
    uint32_t crc = 0;
    bool isFolder = false;
};

struct ZipEntryFailure {
    std::size_t index = 0;
    wxString name;
    ZipStatus status;
};

struct ZipExtractResult {
    ZipStatus status;                       // Ok only when every entry succeeded; else the first failure
    std::size_t succeeded = 0;              // entries extracted (or tested), folders included
    std::vector<ZipEntryFailure> failures;  // in archive order
    // Entries written whose mode or time could not be set (a file system without
    // Unix permissions): they are restored all the same. Detail texts, in archive order.
    std::vector<ZipEntryFailure> notices;
};

struct ZipExtractOptions {
    unsigned threads = 0;  // 0: one per core
    // Called once per entry, from a worker thread once the run of entries it took has
    // ended, one call at a time. Must not throw.
    std::function<void(std::size_t index, const ZipStatus& status)> onEntryDone;
    // ExtractAll only: entries for which this returns true are tested (decompressed and
    // checked) instead of written. Called from worker threads; must not throw.
    std::function<bool(std::size_t index)> testOnly;
    // ExtractAll only, for tests: called once per file written, right after its first
    // data reached the file (or after it was made, when it is empty), with its folder and
    // its temporary name; while it is set, every file is written under a temporary name.
    // Called from worker threads; the extraction of that entry waits.
    std::function<void(int folderFd, const std::string& temporaryName)> afterFirstWrite;
};

struct ZipReaderOptions {
    // Archives of more entries keep their central records and names in a private scratch
    // file read back through a small cache, and check their names for clashes by sorting
    // runs there too, so that memory stays flat however many entries they hold. Below it,
    // everything stays in memory (about 60 bytes an entry plus its name).
    std::size_t inMemoryEntries = 50000;
    wxString scratchFolder;             // empty: Harbell's temp folder
    // Name keys sorted in memory at a time (24 bytes each): under 1 MiB, so that freeing the
    // buffer does not raise malloc's mmap threshold above the readers' 1 MiB buffers.
    std::size_t sortRunItems = 40000;
    CachedScratchFile::Options spill;              // the cache of each scratch file
};

// Reads a zip archive through its central directory (ZIP64 aware). Stored and
// deflated entries are extracted with their CRC-32 checked; nothing is written
// outside the target folder: every name goes through SplitEntryPath ('\\' is a
// separator except in entries made on Unix, where it is part of a name), folders are
// walked without following links, and only data whose CRC matched ever appears under
// an entry's name: a small entry is checked whole in memory before its file is made,
// a larger one is written under a temporary name that replaces the final one only
// when its CRC matches.
//
// What a Unix archive keeps besides the bytes comes back: a file is created with no
// more than its stored permission bits and gets exactly those (less set-user and
// set-group bits) and its stored time once written; a link entry becomes a link
// (never followed by later writes, which open every folder without following links
// and replace names by rename); a folder entry's mode and time are set after the
// rest of the extraction. Entries of other archives come back as before: default
// mode, time of the DOS stamp.
//
// Open and Close come from one thread; the const operations may run on several
// threads at once (they read with pread). An open archive costs about 60 bytes an
// entry plus its name's bytes up to ZipReaderOptions::inMemoryEntries entries; a larger
// one costs a bounded cache and a quarter of a byte an entry.
class ZipReader {
public:
    // Buffers and the inflater of one reading thread, reused from entry to entry.
    struct Scratch;
    struct ScratchDeleter {
        void operator()(Scratch* scratch) const;
    };
    using ScratchPtr = std::unique_ptr<Scratch, ScratchDeleter>;
    // Receives an entry's data in order; false stops the reading.
    using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

    ZipReader();
    explicit ZipReader(const ZipReaderOptions& options);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Reads the central directory. Fails with OpenFailed, NotZip, Truncated or
    // BadCentralDirectory. Entries with bad offsets or unsafe names still open and
    // fail when extracted.
    ZipStatus Open(const wxString& archivePath);
    void Close();

    ZipEntries Entries() const { return ZipEntries(*this); }
    std::size_t EntryCount() const { return m_count; }
    bool Spilled() const { return m_spilled; }  // records held in the scratch file
    ZipEntry GetEntry(std::size_t index) const;  // index < EntryCount()
    ZipEntryBytes GetEntryBytes(std::size_t index) const;  // index < EntryCount()
    std::optional<std::size_t> Find(const wxString& name) const;  // the first entry of exactly that name

    static ScratchPtr NewScratch();
    // For a thread about to work through entries [first, last): when the records are
    // spilled, reads them and their names in one go for this thread (a later call replaces
    // them), which spares the shared cache a read per entry.
    void ReadAhead(std::size_t first, std::size_t last) const { PrefetchRecords(first, last); }
    // The entry's name taken apart as extraction would write it; nothing for an unsafe
    // or clashing name, with the reason in `problem`.
    std::optional<ZipEntryPath> EntryPath(std::size_t index, ZipStatus* problem = nullptr) const;
    // Streams the entry's data to `sink`, checking its size and CRC at the end (so the
    // sink may have seen damaged data when this fails). When the sink stops the
    // reading, the result is `stopped`. Safe on several threads, one scratch each.
    ZipStatus ReadEntry(std::size_t index, Scratch& scratch, const Sink& sink, const ZipStatus& stopped) const;

    // Writes the entry's data to `out`. The CRC is checked at the end, so on
    // CrcMismatch the stream has already received the damaged data.
    ZipStatus ExtractEntry(std::size_t index, wxOutputStream& out) const;
    // Decompresses the entry and checks its size and CRC without writing anything. With
    // `scratch` (one thread's), its buffers instead of buffers of its own.
    ZipStatus TestEntry(std::size_t index, Scratch* scratch = nullptr) const;
    // Extracts one entry below `folder` (created when missing) under its own name.
    ZipStatus ExtractEntryToFolder(std::size_t index, const wxString& folder) const;
    // Extracts one entry's data to `filePath`, a name the caller chose, in an existing
    // folder. The file is replaced only when the data is complete and its CRC matches.
    ZipStatus ExtractEntryToFile(std::size_t index, const wxString& filePath, Scratch* scratch = nullptr) const;

    // Extracts every entry below `folder` (created when missing), several at a time.
    // Unsafe, clashing, damaged or unsupported entries are not written and are
    // listed in the result; the others are extracted.
    ZipExtractResult ExtractAll(const wxString& folder, const ZipExtractOptions& options = {}) const;
    // As ExtractAll, but only decompresses and checks every entry.
    ZipExtractResult TestAll(const ZipExtractOptions& options = {}) const;

private:
    // One central record, kept compact: the name bytes live in m_names.
    struct Packed {
        uint64_t size = 0;
        uint64_t compressedSize = 0;
        uint64_t localHeaderOffset = 0;
        uint64_t nameAt = 0;        // the stored name, then the path bytes when they differ
        uint32_t crc = 0;
        uint32_t dosTime = 0;
        uint16_t storedLength = 0;
        uint16_t pathLength = 0;
        uint16_t method = 0;
        uint16_t flags = 0;
        uint8_t bits = 0;           // the kBit... values of ZipReader.cpp
        uint32_t mode = 0;          // st_mode from a Unix archive's external attributes
        int64_t mtime = 0;          // with kBitTime: the extended timestamp's modification time
    };
    Packed Record(std::size_t index) const;
    // Spilled: the records of [first, last) and their names read in one go for this thread,
    // which then works on them; ReleasePrefetched lets the thread's copy go.
    void PrefetchRecords(std::size_t first, std::size_t last) const;
    static void ReleasePrefetched();
    std::string StoredName(const Packed& packed) const;
    std::string SpilledNames(const Packed& packed, uint64_t at, std::size_t length) const;
    std::string PathBytes(const Packed& packed) const;
    void Store(const Packed& packed, std::string_view storedName, std::string_view ownPath);
    uint8_t Plan(std::size_t index) const { return (m_plan[index / 4] >> (2 * (index % 4))) & 3; }
    void Mark(std::size_t index, uint8_t bits) { m_plan[index / 4] |= static_cast<uint8_t>(bits << (2 * (index % 4))); }
    std::optional<ZipEntryPath> Split(const Packed& packed) const;
    wxString EntryName(std::size_t index) const;
    ZipStatus PlanStatus(std::size_t index) const;
    ZipStatus ReadCentralDirectory();
    void PlanEntries();
    void PlanSpilledEntries();
    ZipStatus CheckSupported(std::size_t index) const;
    ZipStatus Stream(std::size_t index, Scratch& scratch, const Sink& sink, ZipStatus& sinkStatus) const;
    using WriteHook = std::function<void(int folderFd, const std::string& temporaryName)>;
    ZipStatus ExtractOne(std::size_t index, int rootFd, Scratch& scratch, wxString* notice,
                         const WriteHook* afterFirstWrite = nullptr) const;
    ZipStatus WriteEntryFile(std::size_t index, int dirFd, const std::string& fileName, Scratch& scratch,
                             wxString* notice, const WriteHook* afterFirstWrite = nullptr) const;
    ZipStatus WriteLink(std::size_t index, int dirFd, const std::string& fileName, Scratch& scratch,
                        wxString* notice) const;
    // Gives a folder entry its stored mode and time (after what it holds was written).
    void SetFolderFacts(std::size_t index, int rootFd, wxString* notice) const;
    friend class ZipEntries;
    ZipExtractResult RunAll(const wxString* folder, const ZipExtractOptions& options) const;
    bool ReadAt(uint64_t offset, void* buffer, std::size_t size) const;
    // `size` bytes (at most a chunk) at `offset`, through the scratch's window; nullptr when
    // they cannot be read. Valid until the next call with the same scratch.
    const unsigned char* Window(Scratch& scratch, uint64_t offset, std::size_t size) const;

    wxString m_path;
    int m_fd = -1;
    uint64_t m_fileSize = 0;
    uint64_t m_centralStart = 0;  // local data must end before this offset
    ZipReaderOptions m_options;
    std::size_t m_count = 0;
    bool m_spilled = false;
    uint64_t m_generation = 0;     // of this Open: what threads and scratches remember is of it
    std::vector<Packed> m_packed;  // in memory: the records and their name bytes
    std::vector<char> m_names;
    CachedScratchFile m_records;           // spilled: the same, in scratch files
    CachedScratchFile m_spilledNames;
    std::vector<uint8_t> m_plan;   // two bits an entry, found at Open: kPlanUnsafe, kPlanDuplicate
};
