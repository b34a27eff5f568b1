#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/common/HashTable64.h"
#include "core/common/zip/ZipEntryFacts.h"
#include "core/common/zip/ZipStatus.h"

class wxInputStream;
class ZipThreadPool;

struct ZipWriterOptions {
    unsigned threads = 0;               // compression threads; 0: one per usable core
    std::size_t blockSize = 1 << 20;    // deflate input block; a file up to this size is one task
    std::size_t maxBlocksInFlight = 0;  // 0: 2 x threads (at most the usable cores) + 2. Input in
                                        // flight stays below this many blocks' worth; output adds
                                        // about as much again.
    bool syncOnClose = true;            // the archive is on disk when Close succeeds
    bool forceZip64 = false;            // ZIP64 records for every entry and the end, needed or not
    bool exclusive = false;             // Open makes a new file: a taken name (or a link) fails it
};

// What became of one queued entry. The CRC and sizes spare the caller a second read.
struct ZipEntryResult {
    std::size_t index = 0;  // position among the accepted Add calls, from 0
    wxString name;
    ZipStatus status;       // not Ok: the entry is not in the archive
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
};

// Streams entries into a new zip file. Entries are compressed on a pool of threads
// (a large file as independent blocks of one deflate stream, each primed with the
// previous block's last 32 KiB; a small file as one task) and written in the order
// they were added. Memory stays bounded by the number of blocks in flight: Add
// calls wait while the pool is full. Local headers are patched in place once an
// entry is complete, so no data descriptors are written.
//
// All calls come from one thread (the owner's). Source files are read once: a
// small file by a pool thread, a large one by the calling thread. A source that
// cannot be opened or read, or ends before its announced size, costs only its own
// entry (rolled back if partly written) and is reported in its result; a failed
// write fails the archive, and every later call returns that failure.
//
// Memory does not grow with the number of entries beyond a hash of each name: the
// central directory is kept in an unnamed side file beside the archive (in memory
// where the file system offers none) and copied into the archive by Close.
class ZipWriter {
public:
    explicit ZipWriter(const ZipWriterOptions& options = {});
    // Without a successful Close, stops the threads and removes the unfinished file.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or truncates, unless the options ask for a new file) the archive. Fails
    // with OpenFailed or Internal.
    ZipStatus Open(const wxString& archivePath);

    // The Add calls queue one entry. `name` is a relative path with '/' separators
    // (InvalidName when a reader would refuse it, DuplicateName when already
    // queued); `level` is the zlib level 0..9, 0 storing the data; `time` is the
    // entry's local date-time unless `facts` give its own. A refused call produces
    // no result; an accepted one produces exactly one. Every entry carries its
    // modification time in an extended timestamp and its mode in the external
    // attributes (0644 for a file, 0755 for a folder, when no facts are given).
    //
    // AddFile takes the source's own mode and time (lstat) unless `facts` are given.
    // A source that is a symbolic link is stored as a link: its target text is the
    // data. Otherwise the file is read (never through a link) up to `announcedSize`
    // (default: its size when queued); bytes added later are not stored, and a file
    // that turns out shorter fails with SourceShort. Given facts of a link store the
    // source file's bytes as the link's target.
    ZipStatus AddFile(const wxString& name, const wxString& sourcePath, int level, const wxDateTime& time,
                      std::optional<uint64_t> announcedSize = std::nullopt,
                      const std::optional<ZipEntryFacts>& facts = std::nullopt);
    // AddFile with the source's own facts as the caller read them (lstat, a walk's
    // listing), which are then not read again.
    ZipStatus AddFileWithOwnFacts(const wxString& name, const wxString& sourcePath, int level, const wxDateTime& time,
                                  std::optional<uint64_t> announcedSize, const ZipEntryFacts& own);
    ZipStatus AddBuffer(const wxString& name, const void* data, std::size_t size, int level,
                        const wxDateTime& time, const std::optional<ZipEntryFacts>& facts = std::nullopt);
    // A folder entry: `name` ends with '/'; no data, stored with a folder's attributes.
    ZipStatus AddFolder(const wxString& name, const wxDateTime& time,
                        const std::optional<ZipEntryFacts>& facts = std::nullopt);
    // Reads the stream to its end on the calling thread (SourceReadFailed on a read error).
    ZipStatus AddStream(const wxString& name, wxInputStream& in, int level, const wxDateTime& time);

    // Waits until every queued entry is written (or failed). Returns the archive's status.
    ZipStatus Flush();
    // Results of finished entries, in the order they were added, since the last call.
    std::vector<ZipEntryResult> TakeResults();

    // Writes the central directory and closes the file. On failure the file is removed.
    ZipStatus Close();

    ZipStatus GetStatus() const;  // the archive's status so far
    uint64_t GetEntryCount() const;  // entries written so far

private:
    struct Entry;
    struct Block;

    // `knownOwn`: the source's own facts, or null to read them.
    ZipStatus AddSourceFile(const wxString& name, const wxString& sourcePath, int level, const wxDateTime& time,
                            std::optional<uint64_t> announcedSize, const std::optional<ZipEntryFacts>& facts,
                            const ZipEntryFacts* knownOwn);
    ZipStatus PrepareEntry(const wxString& name, int level, const wxDateTime& time, std::shared_ptr<Entry>& entry,
                           bool folder = false, const std::optional<ZipEntryFacts>& facts = std::nullopt);
    ZipStatus QueueBuffer(const std::shared_ptr<Entry>& entry, const void* data, std::size_t size);
    ZipStatus CheckUsable() const;
    ZipStatus FailOnException(const std::exception& e);
    enum class QueueMode { Done, Alone, Batched };
    void WaitForRoom(std::size_t cost);
    void Queue(const std::shared_ptr<Block>& block, QueueMode mode);
    void SubmitBatch();
    void FailEntryNow(const std::shared_ptr<Entry>& entry, const ZipStatus& status);
    // A block of `entry`'s data at its level; `first` and `last` place it in the entry.
    static std::shared_ptr<Block> NewBlock(const std::shared_ptr<Entry>& entry, std::size_t cost, bool first, bool last);

    static void Compress(Block& block);
    void WriterLoop();
    void WriteBlock(Block& block);
    void FinishEntry(Entry& entry);
    void RollBack(Entry& entry);
    bool Append(const void* data, std::size_t size);
    bool FlushBuffer();
    void StartWriteback();
    bool PatchAt(uint64_t offset, const unsigned char* data, std::size_t size);
    bool WriteArchiveAt(const void* data, std::size_t size, uint64_t offset);  // fails the archive on an error
    void SetArchiveFailure(const ZipStatus& status);
    bool WriteCentralDirectory();
    bool AddCentralRecord(const std::string& record);
    bool SpillCentral();
    // Calls visit(name) for each central record written so far until it returns true.
    template <class Visit>
    bool EachCentralName(Visit&& visit);
    bool CentralHasName(const std::string& rawName);
    bool NameMayBeTaken(uint64_t hash) const;
    void TakeName(uint64_t hash);
    void GrowNameFilter();
    void CloseCentral();
    void StopThreads();
    void Discard();

    ZipWriterOptions m_options;
    std::size_t m_costLimit = 0;  // input bytes allowed in flight
    wxString m_path;
    int m_fd = -1;
    bool m_open = false;

    std::unique_ptr<ZipThreadPool> m_pool;
    std::thread m_writer;

    mutable std::mutex m_lock;                  // guards everything below up to m_results
    std::condition_variable m_frontDone;         // the writer thread waits here
    std::condition_variable m_room;              // the calling thread waits here
    std::deque<std::shared_ptr<Block>> m_queue;  // in archive order
    std::size_t m_queuedCost = 0;
    bool m_stopWriter = false;
    ZipStatus m_archiveStatus;
    std::vector<ZipEntryResult> m_results;
    uint64_t m_written = 0;

    // Touched by the calling thread only.
    std::vector<std::shared_ptr<Block>> m_batch;  // small entries not yet handed to the pool
    std::size_t m_batchCost = 0;
    // The names queued so far, as a blocked Bloom filter of 512-bit blocks: a name it
    // does not hold was never queued, and one it seems to hold is confirmed against the
    // names written. Full, it is made again twice as large from the written names, so
    // it takes some 6 bytes a name however many there are.
    std::vector<uint64_t> m_nameBits;
    std::size_t m_nameCapacity = 0;
    std::size_t m_nameCount = 0;
    std::size_t m_nextIndex = 0;

    // Touched by the writer thread only (and by Close after it stopped).
    std::string m_buffer;
    uint64_t m_bufferStart = 0;
    uint64_t m_writebackFrom = 0;   // archive bytes before it were handed to the disk
    std::string m_central;          // central records not yet in the side file
    int m_centralFd = -1;           // the side file; -1 while none is open
    bool m_centralInMemory = false;  // no side file could be made: every record stays in m_central
    uint64_t m_centralSpilled = 0;  // bytes of records in the side file
    uint64_t m_centralCount = 0;
};
