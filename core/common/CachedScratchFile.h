#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

// A private scratch file for records that would cost too much memory: written once by
// appending, then read back at any offset through a small cache of blocks, so that what
// stays resident is the cache whatever the file's size (a mapping of the whole file
// would keep every touched page). The file never has a name: it is made unlinked (or
// unlinked right after it is made), so nothing is left behind when the process ends.
//
// Create, Append and Flush come from one thread; after Flush, Read and ReadDirect may
// run on several threads at once. The cache can be split into shards, each with its own
// lock, for readers that look records up all at once.
class CachedScratchFile {
public:
    struct Options {
        std::size_t blockSize = 32 << 10;  // a cache block: a few hundred records or names
        std::size_t blocks = 32;           // 1 MiB cached: room for every reading thread's place
        std::size_t writeBuffer = 256 << 10;
        std::size_t shards = 1;            // each holds blocks / shards of the blocks
    };

    CachedScratchFile();
    explicit CachedScratchFile(const Options& options);
    ~CachedScratchFile();
    CachedScratchFile(const CachedScratchFile&) = delete;
    CachedScratchFile& operator=(const CachedScratchFile&) = delete;

    // Makes the file in `folder` (created private when missing); an empty folder means
    // Harbell's temp folder. False when no file could be made there.
    bool Create(const wxString& folder = wxString());
    bool IsOpen() const { return m_fd >= 0; }
    // Buffered; false once a write failed (the disk is full).
    bool Append(const void* data, std::size_t size);
    bool Flush();
    std::uint64_t Size() const { return m_size; }  // bytes appended so far
    // Copies `size` bytes at `offset` through the cache; false past the end or on a read error.
    bool Read(std::uint64_t offset, void* out, std::size_t size) const;
    // The same without the cache, for long sequential reads that would only evict it.
    bool ReadDirect(std::uint64_t offset, void* out, std::size_t size) const;
    void Close();

private:
    struct Block {
        std::uint64_t number = UINT64_MAX;
        std::uint64_t lastUse = 0;
        std::size_t length = 0;
        std::unique_ptr<char[]> bytes;
    };
    struct Shard {
        std::mutex lock;
        std::vector<Block> blocks;
        std::uint64_t clock = 0;
        std::size_t lastHit = 0;  // index in blocks
    };
    Shard& ShardOf(std::uint64_t number) const;
    // With the shard's lock held; nullptr on a read error.
    const Block* Load(Shard& shard, std::uint64_t number) const;

    Options m_options;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::vector<char> m_pending;  // appended bytes not yet written
    bool m_failed = false;
    std::unique_ptr<Shard[]> m_shards;
};
