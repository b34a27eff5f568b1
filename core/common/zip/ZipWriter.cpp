#include "core/common/zip/ZipWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stream.h>

#include "core/common/Crc32.h"
#include "core/common/Utf8.h"
#include "core/common/zip/WholeDeflate.h"
#include "core/common/zip/ZipEntryPath.h"
#include "core/common/zip/ZipFormat.h"
#include "core/common/zip/ZipThreadPool.h"

using namespace ZipFormat;

namespace {

// Leaves new bytes uninitialised: every buffer is filled by a read or by deflate
// right after it grows, and zeroing a megabyte per block would be wasted work.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Bytes = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

constexpr std::size_t kDictionarySize = 32768;           // deflate's window
constexpr std::size_t kOutputBufferSize = 1 << 20;       // batches headers and small entries into few writes
constexpr std::size_t kMaxBlockSize = 64u << 20;
constexpr std::size_t kMinBlockCost = 4096;        // what a tiny entry counts against the memory bound
constexpr std::size_t kMaxQueuedBlocks = 16384;    // bounds per-entry bookkeeping in flight
constexpr std::size_t kMaxBatchEntries = 64;
constexpr uint64_t kWritebackStep = 8u << 20;     // archive bytes handed to the disk at a time
constexpr uint32_t kFileMode = 0100644u;    // regular file, rw-r--r--, when the source's is unknown
constexpr uint32_t kFolderMode = 040755u;   // folder, rwxr-xr-x
constexpr uint32_t kDosFolderBit = 0x10;
constexpr std::size_t kMaxLinkTarget = 65536;  // far above PATH_MAX; a longer target is no link

// The high half holds st_mode; a folder also carries the DOS folder bit for readers
// that look only at the low half.
uint32_t ExternalAttributes(uint32_t mode, bool folder)
{
    if (folder)
        return (((mode & S_IFMT) == S_IFDIR ? mode : kFolderMode) << 16) | kDosFolderBit;
    const uint32_t type = mode & S_IFMT;
    return ((type == S_IFREG || type == S_IFLNK) ? mode : kFileMode) << 16;
}

void PutTimestamp(std::string& out, int64_t mtime)
{
    Put16(out, kExtraTimestamp);
    Put16(out, 5);
    out.push_back(static_cast<char>(kTimestampHasMtime));
    // Four bytes, as every reader expects: times past 2106 do not fit and are clamped.
    Put32(out, static_cast<uint32_t>(std::clamp<int64_t>(mtime, 0, 0xFFFFFFFFll)));
}

wxString SystemError(const char* what, const std::string& path, int error)
{
    return wxString::Format("%s \"%s\": %s", what, FromFsBytes(path), wxString::FromUTF8(std::strerror(error)));
}

// A failure of the archive file itself; the user's text carries the system's reason
// ("No space left on device").
ZipStatus SystemFailure(ZipErrorCode code, const char* what, const std::string& path, int error)
{
    ZipStatus status = ZipStatus::Error(code, SystemError(what, path, error));
    const wxString reason = wxSysErrorMsgStr(static_cast<unsigned long>(error));
    status.message = code == ZipErrorCode::WriteFailed
                         ? wxString::Format(_("Writing the archive failed: %s."), reason)
                         : wxString::Format(_("The archive cannot be created: %s."), reason);
    return status;
}

bool WriteAllAt(int fd, const unsigned char* data, std::size_t size, uint64_t offset, int& error)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// Reads exactly `size` bytes; a file that ends first is reported as SourceShort.
ZipStatus ReadExact(int fd, unsigned char* buffer, std::size_t size, const std::string& path)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ZipStatus::Error(ZipErrorCode::SourceReadFailed, SystemError("Cannot read", path, errno));
        }
        if (n == 0)
            return ZipStatus::Error(ZipErrorCode::SourceShort,
                                    wxString::Format("\"%s\" ended after %zu of %zu bytes of a block",
                                                     FromFsBytes(path), done, size));
        done += static_cast<std::size_t>(n);
    }
    return ZipStatus::Success();
}

// One raw-deflate stream per level per thread, reset between tasks rather than rebuilt.
class DeflateCache {
public:
    ~DeflateCache()
    {
        for (int level = 0; level < 10; ++level)
            if (m_ready[level])
                deflateEnd(&m_streams[level]);
    }
    z_stream* Get(int level)
    {
        z_stream* stream = &m_streams[level];
        if (!m_ready[level]) {
            std::memset(stream, 0, sizeof *stream);
            if (deflateInit2(stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw std::bad_alloc();
            m_ready[level] = true;
        } else if (deflateReset(stream) != Z_OK) {
            throw std::bad_alloc();
        }
        return stream;
    }

private:
    z_stream m_streams[10]{};
    bool m_ready[10]{};
};

thread_local DeflateCache t_deflate;

// Entries that are a single block need neither a dictionary nor a flush point: libdeflate
// packs them faster than zlib at the same level, into the same deflate format.
libdeflate_compressor* WholeDeflate(int level)
{
    if (libdeflate_compressor* compressor = WholeDeflateCompressor(level))
        return compressor;
    throw std::bad_alloc();
}

// Random-looking data is the slowest input deflate has, and it ends up stored anyway.
// When fast samples of an entry's start, middle and end all stay within 2% of their
// size, the entry is taken as incompressible without deflating it whole.
bool LooksIncompressible(const unsigned char* data, std::size_t size)
{
    constexpr std::size_t kSample = 16 * 1024;
    if (size < 4 * kSample)
        return false;
    thread_local std::unique_ptr<unsigned char[]> out(new unsigned char[kSample]);
    libdeflate_compressor* fast = WholeDeflate(1);
    for (const std::size_t start : {std::size_t{0}, size / 2 - kSample / 2, size - kSample}) {
        if (libdeflate_deflate_compress(fast, data + start, kSample, out.get(), kSample - kSample / 50) != 0)
            return false;
    }
    return true;
}

uint16_t DeflateLevelFlags(int level)
{
    if (level >= 8)
        return 0x0002;
    if (level == 2)
        return 0x0004;
    if (level == 1)
        return 0x0006;
    return 0;
}

}  // namespace

struct ZipWriter::Entry {
    std::size_t index = 0;
    wxString name;
    std::string rawName;
    int level = 0;
    uint32_t dosTime = 0;
    int64_t mtime = 0;
    uint32_t attributes = 0;
    bool zip64Local = false;  // the local header carries ZIP64 sizes (the entry could reach 4 GiB)
    bool folder = false;

    // Writer thread only.
    bool started = false;
    uint16_t method = kMethodStored;
    uint16_t flags = 0;
    uint64_t headerOffset = 0;
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
};

struct ZipWriter::Block {
    std::shared_ptr<Entry> entry;
    bool first = true;
    bool last = true;  // the entry's last block, or the block that reports its failure
    int level = 0;
    std::string sourcePath;  // set for a whole-file task: the pool thread reads the file
    uint64_t sourceSize = 0;
    Bytes input;
    Bytes dictionary;
    Bytes output;
    bool stored = false;
    uint32_t crc = 0;
    uint64_t inSize = 0;
    ZipStatus error;
    std::size_t cost = kMinBlockCost;  // input bytes it may hold, counted against the memory bound
    bool done = false;                 // guarded by the writer's lock
};

ZipWriter::ZipWriter(const ZipWriterOptions& options) : m_options(options)
{
    m_options.blockSize = std::clamp<std::size_t>(m_options.blockSize, 64 * 1024, kMaxBlockSize);
    // Threads beyond the usable cores would each hold a block's input and output while
    // they wait for a core.
    if (m_options.threads == 0)
        m_options.threads = ZipThreadPool::UsableCores();
    // Blocks beyond what the usable cores compress at once only wait, holding their input.
    const std::size_t working = std::min(m_options.threads, ZipThreadPool::UsableCores());
    const std::size_t blocks = m_options.maxBlocksInFlight ? m_options.maxBlocksInFlight : 2 * working + 2;
    m_costLimit = blocks * m_options.blockSize;
}

ZipWriter::~ZipWriter()
{
    if (!m_open)
        return;
    SetArchiveFailure(ZipStatus::Error(ZipErrorCode::Internal, "archive abandoned before Close"));
    StopThreads();
    Discard();
}

ZipStatus ZipWriter::Open(const wxString& archivePath)
{
    if (m_open)
        return ZipStatus::Error(ZipErrorCode::Internal, "archive already open");
    const std::string path = ToFsBytes(archivePath);
    const int mode = m_options.exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC;
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | mode | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return SystemFailure(ZipErrorCode::OpenFailed, "Cannot create", path, errno);
    m_path = archivePath;
    m_open = true;
    CloseCentral();
    m_central.clear();
    m_centralInMemory = false;
    m_centralSpilled = 0;
    m_centralCount = 0;
    m_nameBits.clear();
    m_nameCapacity = 0;
    m_nameCount = 0;
    m_nextIndex = 0;
    m_results.clear();
    m_written = 0;
    m_archiveStatus = ZipStatus::Success();
    m_buffer.clear();
    m_buffer.reserve(kOutputBufferSize);
    m_bufferStart = 0;
    m_writebackFrom = 0;
    try {
        m_pool = std::make_unique<ZipThreadPool>(m_options.threads);
        m_stopWriter = false;
        m_writer = std::thread([this] { WriterLoop(); });
    } catch (...) {
        m_pool.reset();
        Discard();
        return ZipStatus::Error(ZipErrorCode::Internal, "cannot start the compression threads");
    }
    return ZipStatus::Success();
}

ZipStatus ZipWriter::CheckUsable() const
{
    if (!m_open)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "zip writer used before Open or after Close");
    std::lock_guard<std::mutex> guard(m_lock);
    return m_archiveStatus;
}

namespace {

// SplitEntryPath's verdict (and whether the name is a folder's) without splitting it. An
// ASCII name is checked here, byte by byte, by the same rules; others go through it.
bool IsStorableName(const std::string& raw, bool folder)
{
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    });
    if (!ascii) {
        const auto path = SplitEntryPath(raw, false);
        return path && path->isFolder == folder;
    }
    if (raw.empty() || raw.front() == '/' || (raw.back() == '/') != folder)
        return false;
    const std::size_t length = folder ? raw.size() - 1 : raw.size();
    std::size_t start = 0;
    while (start <= length) {
        std::size_t end = raw.find('/', start);
        if (end == std::string::npos || end > length)
            end = length;
        const std::string_view part(raw.data() + start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return false;
        // A drive ("C:") may not begin a name.
        if (start == 0 && part.size() >= 2 && part[1] == ':' &&
            ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z')))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

ZipStatus ZipWriter::PrepareEntry(const wxString& name, int level, const wxDateTime& time,
                                  std::shared_ptr<Entry>& entry, bool folder, const std::optional<ZipEntryFacts>& facts)
{
    ZipStatus status = CheckUsable();
    if (!status)
        return status;
    const std::string raw = ToFsBytes(name);
    // Every entry is marked as made on Unix, where a backslash is an ordinary character
    // of a name (readers of such archives keep it so).
    if (raw.size() > kMax16 || !IsStorableName(raw, folder))
        return ZipStatus::Error(ZipErrorCode::InvalidName, wxString::Format("entry name \"%s\"", name));
    // Equal hashes are confirmed against the names written so far (all of them, once
    // Flush returns); a name whose entry failed may be queued again.
    if (m_nameCount >= m_nameCapacity) {
        GrowNameFilter();
        status = CheckUsable();
        if (!status)
            return status;
    }
    const uint64_t hash = Hash64(raw);
    if (NameMayBeTaken(hash)) {
        Flush();
        if (CentralHasName(raw))
            return ZipStatus::Error(ZipErrorCode::DuplicateName, wxString::Format("entry name \"%s\"", name));
        status = CheckUsable();
        if (!status)
            return status;
    }
    TakeName(hash);
    entry = std::make_shared<Entry>();
    entry->index = m_nextIndex++;
    entry->name = name;
    entry->rawName = raw;
    entry->level = std::clamp(level, 0, 9);
    if (facts && facts->mtime) {
        entry->mtime = *facts->mtime;
        entry->dosTime = ToDosDateTime(wxDateTime(static_cast<time_t>(*facts->mtime)));
    } else {
        entry->mtime = time.IsValid() ? static_cast<int64_t>(time.GetValue().GetValue() / 1000) : 0;
        entry->dosTime = ToDosDateTime(time);
    }
    entry->attributes = ExternalAttributes(facts ? facts->mode : 0, folder);
    entry->zip64Local = m_options.forceZip64;
    entry->folder = folder;
    return ZipStatus::Success();
}

ZipStatus ZipWriter::FailOnException(const std::exception& e)
{
    // An entry may be queued in part; the archive cannot be finished around it.
    const ZipStatus status = ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    SetArchiveFailure(status);
    return status;
}

void ZipWriter::WaitForRoom(std::size_t cost)
{
    std::unique_lock<std::mutex> guard(m_lock);
    const auto hasRoom = [&] {
        return m_queue.empty() || (m_queuedCost + cost <= m_costLimit && m_queue.size() < kMaxQueuedBlocks);
    };
    if (hasRoom())
        return;
    // Blocks waiting in the batch would never finish while we wait for them.
    guard.unlock();
    SubmitBatch();
    guard.lock();
    m_room.wait(guard, hasRoom);
}

void ZipWriter::Queue(const std::shared_ptr<Block>& block, QueueMode mode)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(block);
        m_queuedCost += block->cost;
    }
    switch (mode) {
    case QueueMode::Done:
        m_frontDone.notify_one();
        break;
    case QueueMode::Alone:
        m_pool->Submit([this, block] {
            Compress(*block);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                block->done = true;
            }
            m_frontDone.notify_one();
        });
        break;
    case QueueMode::Batched:
        m_batch.push_back(block);
        m_batchCost += block->cost;
        if (m_batchCost >= m_options.blockSize || m_batch.size() >= kMaxBatchEntries)
            SubmitBatch();
        break;
    }
}

void ZipWriter::SubmitBatch()
{
    if (m_batch.empty())
        return;
    // Small entries travel in groups, so thread hand-offs cost per group, not per file.
    m_pool->Submit([this, batch = std::move(m_batch)] {
        for (const auto& block : batch)
            Compress(*block);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (const auto& block : batch)
                block->done = true;
        }
        m_frontDone.notify_one();
    });
    m_batch.clear();
    m_batchCost = 0;
}

std::shared_ptr<ZipWriter::Block> ZipWriter::NewBlock(const std::shared_ptr<Entry>& entry, std::size_t cost, bool first,
                                                     bool last)
{
    auto block = std::make_shared<Block>();
    block->entry = entry;
    block->level = entry->level;
    block->cost = cost;
    block->first = first;
    block->last = last;
    return block;
}

void ZipWriter::FailEntryNow(const std::shared_ptr<Entry>& entry, const ZipStatus& status)
{
    auto block = std::make_shared<Block>();
    block->entry = entry;
    block->error = status;
    block->done = true;
    WaitForRoom(block->cost);
    Queue(block, QueueMode::Done);
}

namespace {

// Compressed size can exceed the input a little (stored deflate blocks, one sync
// marker per block); an entry that might cross 4 GiB gets ZIP64 sizes up front.
bool MayNeedZip64(uint64_t size, int level)
{
    const uint64_t bound = level == 0 ? size : size + (size >> 10) + 65536;
    return bound >= kMax32;
}

}  // namespace

ZipStatus ZipWriter::AddFile(const wxString& name, const wxString& sourcePath, int level, const wxDateTime& time,
                             std::optional<uint64_t> announcedSize, const std::optional<ZipEntryFacts>& facts)
{
    return AddSourceFile(name, sourcePath, level, time, announcedSize, facts, nullptr);
}

ZipStatus ZipWriter::AddFileWithOwnFacts(const wxString& name, const wxString& sourcePath, int level,
                                         const wxDateTime& time, std::optional<uint64_t> announcedSize,
                                         const ZipEntryFacts& own)
{
    return AddSourceFile(name, sourcePath, level, time, announcedSize, own, &own);
}

ZipStatus ZipWriter::AddSourceFile(const wxString& name, const wxString& sourcePath, int level, const wxDateTime& time,
                                   std::optional<uint64_t> announcedSize, const std::optional<ZipEntryFacts>& facts,
                                   const ZipEntryFacts* knownOwn)
{
    try {
        const std::string path = ToFsBytes(sourcePath);
        const std::optional<ZipEntryFacts> own =
            knownOwn ? std::optional<ZipEntryFacts>(*knownOwn) : ReadEntryFacts(path);
        std::shared_ptr<Entry> entry;
        ZipStatus status = PrepareEntry(name, level, time, entry, false, facts ? facts : own);
        if (!status)
            return status;
        if (own && own->IsLink()) {
            std::string target(kMaxLinkTarget, '\0');
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
                FailEntryNow(entry, ZipStatus::Error(ZipErrorCode::SourceReadFailed,
                                                     SystemError("Cannot read the link", path, n < 0 ? errno : ENAMETOOLONG)));
                return ZipStatus::Success();
            }
            target.resize(static_cast<std::size_t>(n));
            if (!facts)
                entry->attributes = ExternalAttributes(own->mode, false);
            return QueueBuffer(entry, target.data(), target.size());
        }

        uint64_t size = 0;
        if (announcedSize) {
            size = *announcedSize;
        } else {
            struct stat info {};
            int error = 0;
            if (::stat(path.c_str(), &info) != 0)
                error = errno;
            else if (!S_ISREG(info.st_mode))
                error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            if (error != 0) {
                FailEntryNow(entry, ZipStatus::Error(ZipErrorCode::SourceOpenFailed,
                                                     SystemError("Cannot open", path, error)));
                return ZipStatus::Success();
            }
            size = static_cast<uint64_t>(info.st_size);
        }
        entry->zip64Local = entry->zip64Local || MayNeedZip64(size, entry->level);

        if (size <= m_options.blockSize) {
            auto block = std::make_shared<Block>();
            block->entry = entry;
            block->level = entry->level;
            block->sourcePath = path;
            block->sourceSize = size;
            block->cost = std::max<std::size_t>(block->cost, static_cast<std::size_t>(size));
            WaitForRoom(block->cost);
            Queue(block, QueueMode::Batched);
            return ZipStatus::Success();
        }

        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            FailEntryNow(entry, ZipStatus::Error(ZipErrorCode::SourceOpenFailed, SystemError("Cannot open", path, errno)));
            return ZipStatus::Success();
        }
        const FileCloser closer{fd};
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        Bytes tail;
        uint64_t offset = 0;
        while (offset < size) {
            const std::size_t length = static_cast<std::size_t>(std::min<uint64_t>(m_options.blockSize, size - offset));
            WaitForRoom(length);
            auto block = NewBlock(entry, length, offset == 0, offset + length == size);
            // After a failed write there is no point reading the rest of the file.
            ZipStatus read = GetStatus();
            if (read) {
                block->input.resize(length);
                read = ReadExact(fd, block->input.data(), length, path);
            }
            if (!read) {
                block->input.clear();
                block->last = true;
                block->error = read;
                block->done = true;
                Queue(block, QueueMode::Done);
                break;
            }
            if (entry->level > 0) {
                block->dictionary.swap(tail);
                const std::size_t keep = std::min(length, kDictionarySize);
                tail.assign(block->input.end() - static_cast<std::ptrdiff_t>(keep), block->input.end());
            }
            Queue(block, QueueMode::Alone);
            offset += length;
        }
        return ZipStatus::Success();
    } catch (const std::exception& e) {
        return FailOnException(e);
    }
}

ZipStatus ZipWriter::AddBuffer(const wxString& name, const void* data, std::size_t size, int level,
                               const wxDateTime& time, const std::optional<ZipEntryFacts>& facts)
{
    try {
        std::shared_ptr<Entry> entry;
        ZipStatus status = PrepareEntry(name, level, time, entry, false, facts);
        if (!status)
            return status;
        return QueueBuffer(entry, data, size);
    } catch (const std::exception& e) {
        return FailOnException(e);
    }
}

ZipStatus ZipWriter::QueueBuffer(const std::shared_ptr<Entry>& entry, const void* data, std::size_t size)
{
    try {
        entry->zip64Local = entry->zip64Local || MayNeedZip64(size, entry->level);
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t offset = 0;
        do {
            const std::size_t length = std::min(m_options.blockSize, size - offset);
            const std::size_t cost = std::max(length, kMinBlockCost);
            WaitForRoom(cost);
            auto block = NewBlock(entry, cost, offset == 0, offset + length == size);
            block->input.assign(bytes + offset, bytes + offset + length);
            if (offset > 0 && entry->level > 0) {
                const std::size_t keep = std::min(offset, kDictionarySize);
                block->dictionary.assign(bytes + offset - keep, bytes + offset);
            }
            Queue(block, block->first && block->last ? QueueMode::Batched : QueueMode::Alone);
            offset += length;
        } while (offset < size);
        return ZipStatus::Success();
    } catch (const std::exception& e) {
        return FailOnException(e);
    }
}

ZipStatus ZipWriter::AddFolder(const wxString& name, const wxDateTime& time, const std::optional<ZipEntryFacts>& facts)
{
    try {
        std::shared_ptr<Entry> entry;
        ZipStatus status = PrepareEntry(name, 0, time, entry, true, facts);
        if (!status)
            return status;
        WaitForRoom(kMinBlockCost);
        auto block = std::make_shared<Block>();
        block->cost = kMinBlockCost;
        block->entry = entry;
        Queue(block, QueueMode::Batched);
        return ZipStatus::Success();
    } catch (const std::exception& e) {
        return FailOnException(e);
    }
}

namespace {

// Fills the buffer from the stream; false on a read error. Ends short only at end of stream.
bool ReadStream(wxInputStream& in, Bytes& buffer, std::size_t want)
{
    buffer.resize(want);
    std::size_t got = 0;
    while (got < want) {
        in.Read(buffer.data() + got, want - got);
        const std::size_t n = in.LastRead();
        got += n;
        if (n == 0) {
            if (in.GetLastError() == wxSTREAM_READ_ERROR)
                return false;
            break;
        }
    }
    buffer.resize(got);
    return true;
}

}  // namespace

ZipStatus ZipWriter::AddStream(const wxString& name, wxInputStream& in, int level, const wxDateTime& time)
{
    try {
        std::shared_ptr<Entry> entry;
        ZipStatus status = PrepareEntry(name, level, time, entry);
        if (!status)
            return status;
        const ZipStatus readError = ZipStatus::Error(ZipErrorCode::SourceReadFailed,
                                                     wxString::Format("stream of entry \"%s\"", name));
        // One block of look-ahead tells whether the current block is the last.
        Bytes current;
        Bytes next;
        if (!ReadStream(in, current, m_options.blockSize)) {
            FailEntryNow(entry, readError);
            return ZipStatus::Success();
        }
        Bytes tail;
        bool first = true;
        for (;;) {
            bool last = current.size() < m_options.blockSize;
            if (!last) {
                if (!ReadStream(in, next, m_options.blockSize)) {
                    FailEntryNow(entry, readError);
                    return ZipStatus::Success();
                }
                last = next.empty();
            }
            if (first && !last)
                entry->zip64Local = true;  // size unknown: it may pass 4 GiB
            const std::size_t cost = std::max(current.size(), kMinBlockCost);
            WaitForRoom(cost);
            auto block = NewBlock(entry, cost, first, last);
            if (entry->level > 0 && !last) {
                const std::size_t keep = std::min(current.size(), kDictionarySize);
                Bytes newTail(current.end() - static_cast<std::ptrdiff_t>(keep), current.end());
                block->dictionary.swap(tail);
                tail.swap(newTail);
            } else if (entry->level > 0) {
                block->dictionary.swap(tail);
            }
            block->input.swap(current);
            Queue(block, first && last ? QueueMode::Batched : QueueMode::Alone);
            if (last)
                break;
            current.swap(next);
            next.clear();
            first = false;
        }
        return ZipStatus::Success();
    } catch (const std::exception& e) {
        return FailOnException(e);
    }
}

void ZipWriter::Compress(Block& block)
{
    try {
        if (!block.sourcePath.empty()) {
            const int fd = ::open(block.sourcePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                block.error = ZipStatus::Error(ZipErrorCode::SourceOpenFailed,
                                               SystemError("Cannot open", block.sourcePath, errno));
                return;
            }
            block.input.resize(static_cast<std::size_t>(block.sourceSize));
            block.error = ReadExact(fd, block.input.data(), block.input.size(), block.sourcePath);
            ::close(fd);
            if (!block.error) {
                block.input = {};
                return;
            }
        }
        block.inSize = block.input.size();
        block.crc = Crc32Of(0, block.input.data(), block.input.size());
        if (block.level == 0 || (block.first && block.last && block.inSize == 0)) {
            block.stored = true;
            block.output.swap(block.input);
            return;
        }

        // On text and code libdeflate is already ahead of a reset zlib stream from a few
        // hundred bytes up (its match tables cost more to clear, its search less a byte);
        // below that the two cost the same and zlib's output is a little smaller.
        constexpr std::size_t kWholeDeflateMin = 256;
        if (block.first && block.last && block.inSize >= kWholeDeflateMin) {
            // Whole entry: what does not come out smaller than its input is stored.
            std::size_t produced = 0;
            if (!LooksIncompressible(block.input.data(), block.inSize)) {
                block.output.resize(block.inSize - 1);
                produced = libdeflate_deflate_compress(WholeDeflate(block.level), block.input.data(),
                                                       block.inSize, block.output.data(), block.output.size());
            }
            if (produced == 0) {
                block.stored = true;
                block.output.swap(block.input);
            } else {
                block.output.resize(produced);
                if (produced < block.output.capacity() / 2)
                    Bytes(block.output.begin(), block.output.end()).swap(block.output);
            }
            block.input = {};
            return;
        }

        z_stream* stream = t_deflate.Get(block.level);
        if (!block.dictionary.empty() &&
            deflateSetDictionary(stream, block.dictionary.data(), static_cast<uInt>(block.dictionary.size())) != Z_OK)
            throw std::bad_alloc();
        // Non-final blocks end with a sync flush (byte-aligned, final bit clear), so the
        // blocks of one entry concatenate into a single deflate stream.
        const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
        block.output.resize(deflateBound(stream, static_cast<uLong>(block.inSize)) + 64);
        stream->next_in = block.input.data();
        stream->avail_in = static_cast<uInt>(block.inSize);
        std::size_t produced = 0;
        for (;;) {
            stream->next_out = block.output.data() + produced;
            stream->avail_out = static_cast<uInt>(block.output.size() - produced);
            const int rc = deflate(stream, flush);
            produced = block.output.size() - stream->avail_out;
            if (rc == Z_STREAM_ERROR)
                throw std::bad_alloc();
            const bool finished = block.last ? rc == Z_STREAM_END : (stream->avail_in == 0 && stream->avail_out > 0);
            if (finished)
                break;
            block.output.resize(block.output.size() * 2);
        }
        block.output.resize(produced);
        if (block.first && block.last && produced >= block.inSize) {
            block.stored = true;  // incompressible: storing is smaller and faster to read back
            block.output.swap(block.input);
        } else if (produced < block.output.capacity() / 2) {
            // The block may wait for the writer behind others: it keeps only what it made.
            Bytes(block.output.begin(), block.output.end()).swap(block.output);
        }
        block.input = {};
        block.dictionary = {};
    } catch (const std::exception& e) {
        block.input = {};
        block.output = {};
        block.error = ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    }
}

void ZipWriter::WriterLoop()
{
    std::vector<std::shared_ptr<Block>> ready;
    std::vector<ZipEntryResult> results;
    for (;;) {
        ready.clear();
        results.clear();
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_frontDone.wait(guard, [this] {
                return (!m_queue.empty() && m_queue.front()->done) || (m_stopWriter && m_queue.empty());
            });
            if (m_queue.empty())
                return;
            for (const auto& block : m_queue) {
                if (!block->done || ready.size() >= kMaxBatchEntries)
                    break;
                ready.push_back(block);
            }
        }
        std::size_t written = 0;
        std::size_t cost = 0;
        for (const auto& block : ready) {
            ZipStatus archive = GetStatus();
            if (archive) {
                try {
                    WriteBlock(*block);
                } catch (const std::exception& e) {
                    SetArchiveFailure(ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what())));
                }
                archive = GetStatus();
            }
            cost += block->cost;
            if (!block->last)
                continue;
            const Entry& entry = *block->entry;
            ZipEntryResult result;
            result.index = entry.index;
            result.name = entry.name;
            if (!archive) {
                result.status = archive;
            } else if (!block->error.Ok()) {
                result.status = block->error;
            } else {
                result.crc = entry.crc;
                result.size = entry.size;
                result.compressedSize = entry.compressedSize;
                ++written;
            }
            results.push_back(std::move(result));
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (std::size_t i = 0; i < ready.size(); ++i)
                m_queue.pop_front();
            m_queuedCost -= cost;
            m_written += written;
            for (auto& result : results)
                m_results.push_back(std::move(result));
        }
        m_room.notify_all();
    }
}

void ZipWriter::WriteBlock(Block& block)
{
    Entry& entry = *block.entry;
    if (!block.error.Ok()) {
        if (entry.started)
            RollBack(entry);
        return;
    }
    if (!entry.started) {
        entry.started = true;
        entry.method = block.stored ? kMethodStored : kMethodDeflated;
        entry.flags = 0;
        if (!IsAscii(entry.rawName) && IsValidUtf8(entry.rawName))
            entry.flags |= kFlagUtf8;
        if (entry.method == kMethodDeflated)
            entry.flags |= DeflateLevelFlags(entry.level);
        entry.headerOffset = m_bufferStart + m_buffer.size();
        entry.crc = 0;
        entry.size = 0;
        entry.compressedSize = 0;

        std::string header;
        header.reserve(kLocalHeaderSize + entry.rawName.size() + 20);
        Put32(header, kLocalHeaderSig);
        Put16(header, entry.zip64Local ? kVersionZip64 : kVersionDefault);
        Put16(header, entry.flags);
        Put16(header, entry.method);
        Put32(header, entry.dosTime);
        Put32(header, 0);  // CRC-32, patched when the entry is complete
        Put32(header, entry.zip64Local ? kMax32 : 0);
        Put32(header, entry.zip64Local ? kMax32 : 0);
        Put16(header, static_cast<uint16_t>(entry.rawName.size()));
        Put16(header, (entry.zip64Local ? 20 : 0) + 9);
        header += entry.rawName;
        // The ZIP64 field comes first: its sizes are patched at a fixed offset.
        if (entry.zip64Local) {
            Put16(header, kExtraZip64);
            Put16(header, 16);
            Put64(header, 0);
            Put64(header, 0);
        }
        PutTimestamp(header, entry.mtime);
        if (!Append(header.data(), header.size()))
            return;
    }
    if (!Append(block.output.data(), block.output.size()))
        return;
    entry.crc = static_cast<uint32_t>(crc32_combine(entry.crc, block.crc, static_cast<z_off_t>(block.inSize)));
    entry.size += block.inSize;
    entry.compressedSize += block.output.size();
    block.output = {};
    if (block.last)
        FinishEntry(entry);
}

void ZipWriter::FinishEntry(Entry& entry)
{
    if (!entry.zip64Local && (entry.size >= kMax32 || entry.compressedSize >= kMax32)) {
        RollBack(entry);
        SetArchiveFailure(ZipStatus::Error(ZipErrorCode::Internal,
                                           wxString::Format("entry \"%s\" outgrew its header", entry.name)));
        return;
    }
    unsigned char fields[12];
    Store32(fields, entry.crc);
    Store32(fields + 4, entry.zip64Local ? kMax32 : static_cast<uint32_t>(entry.compressedSize));
    Store32(fields + 8, entry.zip64Local ? kMax32 : static_cast<uint32_t>(entry.size));
    if (!PatchAt(entry.headerOffset + 14, fields, sizeof fields))
        return;
    if (entry.zip64Local) {
        unsigned char sizes[16];
        Store64(sizes, entry.size);
        Store64(sizes + 8, entry.compressedSize);
        if (!PatchAt(entry.headerOffset + kLocalHeaderSize + entry.rawName.size() + 4, sizes, sizeof sizes))
            return;
    }
    const bool force = m_options.forceZip64;
    const bool bigSize = force || entry.size >= kMax32;
    const bool bigPacked = force || entry.compressedSize >= kMax32;
    const bool bigOffset = force || entry.headerOffset >= kMax32;
    std::string extra;
    if (bigSize || bigPacked || bigOffset) {
        Put16(extra, kExtraZip64);
        Put16(extra, static_cast<uint16_t>(8 * (bigSize + bigPacked + bigOffset)));
        if (bigSize)
            Put64(extra, entry.size);
        if (bigPacked)
            Put64(extra, entry.compressedSize);
        if (bigOffset)
            Put64(extra, entry.headerOffset);
    }
    PutTimestamp(extra, entry.mtime);
    std::string record;
    record.reserve(kCentralHeaderSize + entry.rawName.size() + extra.size());
    Put32(record, kCentralHeaderSig);
    Put16(record, kVersionMadeByUnix);
    Put16(record, (entry.zip64Local || bigSize || bigPacked || bigOffset) ? kVersionZip64 : kVersionDefault);
    Put16(record, entry.flags);
    Put16(record, entry.method);
    Put32(record, entry.dosTime);
    Put32(record, entry.crc);
    Put32(record, bigPacked ? kMax32 : static_cast<uint32_t>(entry.compressedSize));
    Put32(record, bigSize ? kMax32 : static_cast<uint32_t>(entry.size));
    Put16(record, static_cast<uint16_t>(entry.rawName.size()));
    Put16(record, static_cast<uint16_t>(extra.size()));
    Put16(record, 0);  // comment
    Put16(record, 0);  // disk
    Put16(record, 0);  // internal attributes
    Put32(record, entry.attributes);
    Put32(record, bigOffset ? kMax32 : static_cast<uint32_t>(entry.headerOffset));
    record += entry.rawName;
    record += extra;
    AddCentralRecord(record);
}

bool ZipWriter::AddCentralRecord(const std::string& record)
{
    m_central += record;
    ++m_centralCount;
    return m_central.size() < kOutputBufferSize || SpillCentral();
}

bool ZipWriter::SpillCentral()
{
    if (m_centralInMemory || m_central.empty())
        return true;
    if (m_centralFd < 0) {
        std::filesystem::path folder = ToFsPath(m_path).parent_path();
        if (folder.empty())
            folder = ".";
        m_centralFd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_centralFd < 0) {
            m_centralInMemory = true;  // no unnamed files here: the directory stays in memory
            return true;
        }
    }
    int error = 0;
    if (!WriteAllAt(m_centralFd, reinterpret_cast<const unsigned char*>(m_central.data()), m_central.size(),
                    m_centralSpilled, error)) {
        SetArchiveFailure(SystemFailure(ZipErrorCode::WriteFailed, "Cannot write the central directory of",
                                        ToFsBytes(m_path), error));
        return false;
    }
    m_centralSpilled += m_central.size();
    m_central.clear();
    return true;
}

void ZipWriter::CloseCentral()
{
    if (m_centralFd >= 0)
        ::close(m_centralFd);
    m_centralFd = -1;
}

template <class Visit>
bool ZipWriter::EachCentralName(Visit&& visit)
{
    // The side file, then the memory part, record by record through a window.
    std::string window;
    const auto scan = [&] {
        std::size_t at = 0;
        while (window.size() - at >= kCentralHeaderSize) {
            const auto* r = reinterpret_cast<const unsigned char*>(window.data() + at);
            const std::size_t nameSize = Get16(r + 28);
            const std::size_t size = kCentralHeaderSize + nameSize + Get16(r + 30) + Get16(r + 32);
            if (window.size() - at < size)
                break;
            if (visit(std::string_view(window.data() + at + kCentralHeaderSize, nameSize)))
                return true;
            at += size;
        }
        window.erase(0, at);
        return false;
    };
    for (uint64_t offset = 0; offset < m_centralSpilled;) {
        const std::size_t have = window.size();
        const std::size_t want =
            static_cast<std::size_t>(std::min<uint64_t>(kOutputBufferSize, m_centralSpilled - offset));
        window.resize(have + want);
        const ssize_t n = ::pread(m_centralFd, window.data() + have, want, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        window.resize(have + static_cast<std::size_t>(n));
        offset += static_cast<uint64_t>(n);
        if (scan())
            return true;
    }
    window += m_central;
    return scan();
}

bool ZipWriter::CentralHasName(const std::string& rawName)
{
    return EachCentralName([&rawName](std::string_view name) { return name == rawName; });
}

namespace {

constexpr std::size_t kFirstNameCapacity = std::size_t{1} << 16;
constexpr std::size_t kNameBitsPerName = 48;
constexpr std::size_t kWordsPerNameBlock = 8;

std::size_t NameBlockCount(std::size_t capacity)
{
    return capacity * kNameBitsPerName / (64 * kWordsPerNameBlock);
}

// One bit in each word of the name's block, from bits of the hash that chose no block.
uint64_t NameBitSource(uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    return hash ^ (hash >> 33);
}

std::size_t NameBlock(uint64_t hash, std::size_t blocks)
{
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * blocks) >> 64);
}

}  // namespace

bool ZipWriter::NameMayBeTaken(uint64_t hash) const
{
    if (m_nameBits.empty())
        return false;
    const std::size_t blocks = m_nameBits.size() / kWordsPerNameBlock;
    const uint64_t* block = m_nameBits.data() + kWordsPerNameBlock * NameBlock(hash, blocks);
    const uint64_t bits = NameBitSource(hash);
    for (std::size_t word = 0; word < kWordsPerNameBlock; ++word) {
        if (!(block[word] & (uint64_t{1} << ((bits >> (6 * word)) & 63))))
            return false;
    }
    return true;
}

void ZipWriter::TakeName(uint64_t hash)
{
    const std::size_t blocks = m_nameBits.size() / kWordsPerNameBlock;
    uint64_t* block = m_nameBits.data() + kWordsPerNameBlock * NameBlock(hash, blocks);
    const uint64_t bits = NameBitSource(hash);
    for (std::size_t word = 0; word < kWordsPerNameBlock; ++word)
        block[word] |= uint64_t{1} << ((bits >> (6 * word)) & 63);
    ++m_nameCount;
}

void ZipWriter::GrowNameFilter()
{
    const std::size_t capacity = m_nameCapacity == 0 ? kFirstNameCapacity : 2 * m_nameCapacity;
    m_nameBits.assign(NameBlockCount(capacity) * kWordsPerNameBlock, 0);
    m_nameCapacity = capacity;
    m_nameCount = 0;
    if (m_nextIndex == 0)
        return;
    // Every queued name is written (or failed, and may be queued again) once Flush returns.
    Flush();
    EachCentralName([this](std::string_view name) {
        TakeName(Hash64(name));
        return false;
    });
}

void ZipWriter::RollBack(Entry& entry)
{
    entry.started = false;
    const uint64_t offset = entry.headerOffset;
    if (offset >= m_bufferStart) {
        // Nothing of the entry reached the file yet.
        m_buffer.resize(static_cast<std::size_t>(offset - m_bufferStart));
        return;
    }
    m_buffer.clear();
    m_bufferStart = offset;
    m_writebackFrom = std::min(m_writebackFrom, offset);
    if (::ftruncate(m_fd, static_cast<off_t>(offset)) != 0)
        SetArchiveFailure(SystemFailure(ZipErrorCode::WriteFailed, "Cannot truncate", ToFsBytes(m_path), errno));
}


bool ZipWriter::Append(const void* data, std::size_t size)
{
    if (m_buffer.size() + size > kOutputBufferSize && !FlushBuffer())
        return false;
    if (size < kOutputBufferSize) {
        m_buffer.append(static_cast<const char*>(data), size);
        return true;
    }
    if (!WriteArchiveAt(data, size, m_bufferStart))
        return false;
    m_bufferStart += size;
    StartWriteback();
    return true;
}

void ZipWriter::StartWriteback()
{
    // Close waits for the disk anyway; handing it what is written as the archive grows
    // leaves that wait the last stretch, not the whole archive.
    if (!m_options.syncOnClose || m_bufferStart < m_writebackFrom + kWritebackStep)
        return;
    ::sync_file_range(m_fd, static_cast<off_t>(m_writebackFrom), static_cast<off_t>(m_bufferStart - m_writebackFrom),
                      SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_bufferStart;
}

bool ZipWriter::FlushBuffer()
{
    if (m_buffer.empty())
        return true;
    if (!WriteArchiveAt(m_buffer.data(), m_buffer.size(), m_bufferStart))
        return false;
    m_bufferStart += m_buffer.size();
    m_buffer.clear();
    StartWriteback();
    return true;
}

bool ZipWriter::PatchAt(uint64_t offset, const unsigned char* data, std::size_t size)
{
    if (offset >= m_bufferStart) {
        std::memcpy(m_buffer.data() + (offset - m_bufferStart), data, size);
        return true;
    }
    return WriteArchiveAt(data, size, offset);
}

bool ZipWriter::WriteArchiveAt(const void* data, std::size_t size, uint64_t offset)
{
    int error = 0;
    if (!WriteAllAt(m_fd, static_cast<const unsigned char*>(data), size, offset, error)) {
        SetArchiveFailure(SystemFailure(ZipErrorCode::WriteFailed, "Cannot write", ToFsBytes(m_path), error));
        return false;
    }
    return true;
}

void ZipWriter::SetArchiveFailure(const ZipStatus& status)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_archiveStatus.Ok())
            m_archiveStatus = status;
    }
    m_room.notify_all();
}

ZipStatus ZipWriter::Flush()
{
    if (!m_open)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "zip writer used before Open or after Close");
    SubmitBatch();
    std::unique_lock<std::mutex> guard(m_lock);
    m_room.wait(guard, [this] { return m_queue.empty(); });
    return m_archiveStatus;
}

std::vector<ZipEntryResult> ZipWriter::TakeResults()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<ZipEntryResult> results;
    results.swap(m_results);
    return results;
}

ZipStatus ZipWriter::GetStatus() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_archiveStatus;
}

uint64_t ZipWriter::GetEntryCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
}

bool ZipWriter::WriteCentralDirectory()
{
    const bool force = m_options.forceZip64;
    const uint64_t start = m_bufferStart + m_buffer.size();
    if (!FlushBuffer())
        return false;
    // The side file's records go straight from it into the archive.
    std::string chunk;
    for (uint64_t offset = 0; offset < m_centralSpilled;) {
        chunk.resize(static_cast<std::size_t>(std::min<uint64_t>(kOutputBufferSize, m_centralSpilled - offset)));
        const ssize_t n = ::pread(m_centralFd, chunk.data(), chunk.size(), static_cast<off_t>(offset));
        if (n <= 0) {
            SetArchiveFailure(SystemFailure(ZipErrorCode::WriteFailed, "Cannot read the central directory of",
                                            ToFsBytes(m_path), n < 0 ? errno : EIO));
            return false;
        }
        if (!Append(chunk.data(), static_cast<std::size_t>(n)))
            return false;
        offset += static_cast<uint64_t>(n);
    }
    if (!Append(m_central.data(), m_central.size()))
        return false;
    m_central = {};
    CloseCentral();
    std::string record;
    const uint64_t end = m_bufferStart + m_buffer.size();
    const uint64_t size = end - start;
    const uint64_t count = m_centralCount;
    const bool zip64 = force || count >= kMax16 || start >= kMax32 || size >= kMax32;
    record.clear();
    if (zip64) {
        Put32(record, kZip64EndSig);
        Put64(record, kZip64EndSize - 12);
        Put16(record, kVersionMadeByUnix);
        Put16(record, kVersionZip64);
        Put32(record, 0);
        Put32(record, 0);
        Put64(record, count);
        Put64(record, count);
        Put64(record, size);
        Put64(record, start);
        Put32(record, kZip64LocatorSig);
        Put32(record, 0);
        Put64(record, end);
        Put32(record, 1);
    }
    Put32(record, kEndSig);
    Put16(record, 0);
    Put16(record, 0);
    const uint16_t shortCount = (force || count >= kMax16) ? kMax16 : static_cast<uint16_t>(count);
    Put16(record, shortCount);
    Put16(record, shortCount);
    Put32(record, (force || size >= kMax32) ? kMax32 : static_cast<uint32_t>(size));
    Put32(record, (force || start >= kMax32) ? kMax32 : static_cast<uint32_t>(start));
    Put16(record, 0);
    return Append(record.data(), record.size()) && FlushBuffer();
}

void ZipWriter::StopThreads()
{
    if (m_pool)
        SubmitBatch();
    m_pool.reset();  // runs what is queued, so every block is done
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopWriter = true;
    }
    m_frontDone.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void ZipWriter::Discard()
{
    CloseCentral();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(ToFsBytes(m_path).c_str());
    }
    m_open = false;
}

ZipStatus ZipWriter::Close()
{
    if (!m_open)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "zip writer used before Open or after Close");
    Flush();
    StopThreads();
    if (GetStatus()) {
        try {
            if (WriteCentralDirectory() && m_options.syncOnClose && ::fsync(m_fd) != 0)
                SetArchiveFailure(SystemFailure(ZipErrorCode::WriteFailed, "Cannot sync", ToFsBytes(m_path), errno));
        } catch (const std::exception& e) {
            SetArchiveFailure(ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what())));
        }
    }
    if (GetStatus()) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            SetArchiveFailure(SystemFailure(ZipErrorCode::WriteFailed, "Cannot close", ToFsBytes(m_path), errno));
            ::unlink(ToFsBytes(m_path).c_str());
        }
    }
    const ZipStatus status = GetStatus();
    if (!status)
        Discard();
    m_open = false;
    return status;
}
