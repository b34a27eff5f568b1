#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/common/CachedScratchFile.h"

// Scratch storage for the per-file records of a change backup (ComparisonEngine), so
// that its memory does not grow with the number of files.
//
// A SpillFile is a CachedScratchFile in Harbell's temp folder (no name, mode 0600), so
// it is gone however the run ends; it is written by appending and read back in order,
// past the file's cache. Where no such file can be made at all the bytes are kept in
// memory instead, as they were before: the run costs memory, not its result. A write
// that fails later (a full disk) is reported by the call, and the caller fails its run:
// records are never dropped.
//
// Every class here belongs to one thread.
class SpillFile {
public:
    // A scratch file in `folder` (made when missing), or memory when none can be made.
    explicit SpillFile(const wxString& folder);
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    bool InMemory() const { return !m_file.IsOpen(); }
    // False when the bytes could not be written (errno says why).
    bool Append(const void* data, std::size_t size);
    // False when fewer than `size` bytes are there.
    bool ReadAt(void* data, std::size_t size, uint64_t offset) const;
    uint64_t Size() const { return m_size; }

private:
    CachedScratchFile m_file;
    std::string m_memory;
    uint64_t m_size = 0;
};

// Appends to a SpillFile through a buffer. Once a write fails every later call is
// refused, and Flush says so.
class SpillWriter {
public:
    explicit SpillWriter(SpillFile& file, std::size_t bufferBytes = 256 << 10);
    void Write(const void* data, std::size_t size);
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);
    // A length (32 bits) and the bytes.
    void WriteBytes(std::string_view bytes);
    // A text as its wide characters, so that it reads back exactly as it was.
    void WriteText(const wxString& text);
    bool Flush();
    bool Failed() const { return m_failed; }

private:
    SpillFile& m_file;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_failed = false;
};

// Reads [begin, end) of a SpillFile in order through a buffer.
class SpillReader {
public:
    SpillReader(const SpillFile& file, uint64_t begin, uint64_t end, std::size_t bufferBytes = 256 << 10);
    explicit SpillReader(const SpillFile& file) : SpillReader(file, 0, file.Size()) {}
    bool AtEnd() const { return m_position == m_end && m_next == m_filled; }
    // False at the end of the range or when the file cannot be read.
    bool Read(void* data, std::size_t size);
    bool ReadU32(uint32_t& value) { return Read(&value, sizeof value); }
    bool ReadU64(uint64_t& value) { return Read(&value, sizeof value); }
    bool ReadBytes(std::string& bytes);  // what WriteBytes wrote
    bool ReadText(wxString& text);       // what WriteText wrote

private:
    const SpillFile& m_file;
    uint64_t m_position;
    uint64_t m_end;
    std::vector<char> m_buffer;
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
    std::string m_text;  // ReadText's bytes
};

// Sorts (key, value) pairs by key bytes (memcmp order) and then by value. Pairs gather
// in memory up to `runBytes` (half for the keys, half for the pairs); each full batch is sorted and written to the file as a
// run, and Finish merges the runs as they are read back, so memory stays at about
// runBytes plus one read buffer per run whatever the number of pairs. Nothing is
// written while everything fits in one batch.
class KeyRunSorter {
public:
    explicit KeyRunSorter(SpillFile& file, std::size_t runBytes = 4 << 20);
    void Add(std::string_view key, uint64_t value);
    // Ends the adding. False when a run could not be written (then Next gives nothing).
    bool Finish();
    // The next pair in order; false at the end, or when the file could not be read
    // (Failed() then says so).
    bool Next(std::string& key, uint64_t& value);
    bool Failed() const { return m_failed; }
    uint64_t Count() const { return m_count; }

private:
    struct Pair {
        uint64_t offset;  // of the key in m_keys
        uint32_t length;
        uint64_t value;
    };
    struct Run {
        std::unique_ptr<SpillReader> reader;
        std::string key;
        uint64_t value = 0;
    };
    void SortBatch();
    bool WriteBatch();
    bool Advance(Run& run);

    SpillFile& m_file;
    std::size_t m_runBytes;
    std::string m_keys;
    std::vector<Pair> m_pairs;
    std::vector<std::pair<uint64_t, uint64_t>> m_runRanges;  // [begin, end) in the file
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_live;  // indexes into m_runs of the runs not yet read to their end
    std::size_t m_nextPair = 0;       // when everything stayed in memory
    bool m_merging = false;
    bool m_finished = false;
    bool m_failed = false;
    uint64_t m_count = 0;
};

// Texts kept in the order written on a scratch file of their own.
struct TextSpill {
    explicit TextSpill(const wxString& folder) : file(folder), writer(file, 64 << 10) {}
    SpillFile file;
    SpillWriter writer;
    uint64_t count = 0;  // records written
};

// The per-file records of one change backup, on scratch files in `folder`.
struct ChangeSpill {
    explicit ChangeSpill(const wxString& folder)
        : walkFile(folder),
          currentKeysFile(folder),
          previousKeysFile(folder),
          previousOrderFile(folder),
          matchesFile(folder),
          patchedFiles(folder),
          addedFiles(folder),
          deletedFiles(folder),
          addedFolders(folder),
          deletedFolders(folder),
          stagedNewFiles(folder),
          stagedPatches(folder),
          walk(walkFile),
          currentKeys(currentKeysFile),
          previousKeys(previousKeysFile),
          previousOrder(previousOrderFile),
          matches(matchesFile)
    {
    }
    SpillFile walkFile;
    SpillFile currentKeysFile;
    SpillFile previousKeysFile;
    SpillFile previousOrderFile;
    SpillFile matchesFile;
    // The change list: relative paths with '/'.
    TextSpill patchedFiles;
    TextSpill addedFiles;  // new files and modified files stored whole
    TextSpill deletedFiles;
    TextSpill addedFolders;
    TextSpill deletedFolders;
    // What goes into the archive after the information file (StagedFile records).
    TextSpill stagedNewFiles;
    TextSpill stagedPatches;
    SpillWriter walk;           // each current file in walk order: its path, its relative path (bytes)
    KeyRunSorter currentKeys;   // relative path -> walk index
    KeyRunSorter previousKeys;  // relative path -> the parent's ordinal
    SpillWriter previousOrder;  // each file of the parent in its order: ordinal, relative path
    KeyRunSorter matches;       // walk index (big-endian, so sorted by number) -> the parent's ordinal
};
