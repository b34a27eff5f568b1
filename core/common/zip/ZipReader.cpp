#include "core/common/zip/ZipReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>

#include <wx/intl.h>
#include <wx/stream.h>

#include "core/common/Crc32.h"
#include "core/common/DebugLog.h"
#include "core/common/HashTable64.h"
#include "core/common/HoleWriter.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipFormat.h"
#include "core/common/zip/ZipThreadPool.h"

using namespace ZipFormat;

namespace {

constexpr std::size_t kChunk = 1 << 20;

// ZipReader::Packed::bits
constexpr uint8_t kBitFolder = 1;     // the name ends with a separator
constexpr uint8_t kBitOwnPath = 2;    // the path bytes (a Unicode path field) follow the stored name
constexpr uint8_t kBitUtf8 = 4;       // the path bytes are decoded as UTF-8 whatever they hold
constexpr uint8_t kBitTime = 32;      // an extended timestamp gave the modification time
constexpr uint8_t kBitUnixName = 64;  // made on Unix: '\\' is part of a name, not a separator

// ZipReader::m_plan
constexpr uint8_t kPlanUnsafe = 1;     // UnsafeName
constexpr uint8_t kPlanDuplicate = 2;  // DuplicateName

constexpr std::size_t kMaxLinkTarget = 65536;  // a link entry with more data is damaged
// One claim of ExtractAll's workers: entries of one folder, at most this many or bytes.
constexpr std::size_t kMaxClaimEntries = 1024;
constexpr uint64_t kMaxClaimBytes = 16 << 20;
// Until it holds this many entries or bytes, a claim goes on into the folders that follow:
// in a tree of a few files per folder, one-folder claims would have every thread making
// sibling folders in one parent at once, each waiting for that parent's lock.
constexpr std::size_t kMinClaimEntries = 64;
constexpr uint64_t kMinClaimBytes = 2 << 20;
// A test writes nothing: claims of a few hundred small entries keep the threads even and
// let one read serve many.
constexpr std::size_t kMaxTestClaimEntries = 256;
constexpr uint64_t kMaxTestClaimBytes = 2 << 20;
// Entries up to this size are read whole and checked before their file is made.
constexpr uint64_t kHeldLimit = 256 << 10;
constexpr mode_t kDefaultFileMode = 0666;      // less the umask, when the archive keeps no mode

wxString Errno(int error) { return wxString::FromUTF8(std::strerror(error)); }

// A failed write whose message tells the user why, from the system's error number.
ZipStatus WriteFailure(int error, const wxString& detail)
{
    ZipStatus status = ZipStatus::Error(ZipErrorCode::WriteFailed, detail);
    if (error == ENOSPC || error == EDQUOT)
        status.message = _("The disk is full.");
    else if (error != 0)
        status.message = wxString::Format(_("The file could not be written: %s."), Errno(error));
    return status;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size, int& error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The bytes of a stored name before its last separator; a folder entry's own separator
// does not count, so it groups with the entries of its parent.
std::string_view ParentBytes(std::string_view bytes)
{
    if (!bytes.empty() && (bytes.back() == '/' || bytes.back() == '\\'))
        bytes.remove_suffix(1);
    const std::size_t cut = bytes.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string_view() : bytes.substr(0, cut);
}

wxString DecodeName(std::string_view bytes, bool utf8Flag)
{
    if (utf8Flag || IsValidUtf8(std::string(bytes))) {
        const wxString name = wxString::FromUTF8(bytes.data(), bytes.size());
        if (!name.empty() || bytes.empty())
            return name;
    }
    return FromFsBytes(std::string(bytes));
}

// Converting a local time costs a time-zone lookup; entries often share a time stamp.
wxDateTime EntryTime(uint32_t dosTime)
{
    thread_local uint32_t lastDosTime = 0;
    thread_local wxDateTime lastTime;
    if (dosTime != lastDosTime || !lastTime.IsValid()) {
        lastDosTime = dosTime;
        lastTime = FromDosDateTime(dosTime);
    }
    return lastTime;
}

// Opens (creating when missing) the folders parts[0..count) below root without
// following links; the last one, when made here, gets `lastMode` (less the umask).
// `lastIsNew`: the last one is most likely missing, so it is made before it is looked
// up, which spares a failed look-up in its parent (a slow one, under the parent's lock).
// Returns a descriptor the caller closes, or -1 with `error` set.
int OpenFolders(int rootFd, const std::vector<std::string>& parts, std::size_t count, int& error,
                mode_t lastMode = 0777, bool lastIsNew = false)
{
    int current = ::dup(rootFd);
    if (current < 0) {
        error = errno;
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = parts[i].c_str();
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // Whatever keeps it from being made here (it exists, a read-only mount) is for the
        // look-up below to tell, as without the attempt.
        if (lastIsNew && i + 1 == count)
            (void)::mkdirat(current, name, lastMode);
        int next = ::openat(current, name, kFlags);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(current, name, i + 1 == count ? lastMode : 0777) != 0 && errno != EEXIST) {
                error = errno;
                ::close(current);
                return -1;
            }
            next = ::openat(current, name, kFlags);
        }
        if (next < 0) {
            error = errno;
            ::close(current);
            return -1;
        }
        ::close(current);
        current = next;
    }
    return current;
}

}  // namespace

bool ZipEntry::IsEncrypted() const
{
    return (flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0;
}

namespace {

// A chunk of kChunk bytes, not zeroed: a scratch is made for every entry read on its own.
struct ChunkBuffer {
    std::unique_ptr<unsigned char[]> bytes = std::make_unique_for_overwrite<unsigned char[]>(kChunk);
    unsigned char* data() { return bytes.get(); }
    static constexpr std::size_t size() { return kChunk; }
};

}  // namespace

struct ZipReader::Scratch {
    ChunkBuffer in;
    ChunkBuffer out;
    z_stream inflater{};
    bool inflaterReady = false;
    libdeflate_decompressor* decompressor = nullptr;  // for entries that fit the chunks whole
    // The folder the last file was written to, kept open: entries of one folder follow
    // each other, and each would otherwise walk down to it again.
    int folderFd = -1;
    int folderRoot = -1;
    std::vector<unsigned char> held;  // a small entry's whole data, checked before it is written
    std::vector<std::string> folderParts;
    // `in` holds the archive's bytes [windowStart, windowStart + windowLength): a worker
    // reads entries that follow each other, so one read serves the headers and data of
    // many small ones. It reads ahead up to readAhead (0: only what is asked for), and
    // holds bytes only of the reader's Open numbered windowOpen.
    uint64_t windowOpen = 0;
    uint64_t windowStart = 0;
    std::size_t windowLength = 0;
    uint64_t readAhead = 0;

    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        if (inflaterReady)
            inflateEnd(&inflater);
        if (decompressor)
            libdeflate_free_decompressor(decompressor);
        if (folderFd >= 0)
            ::close(folderFd);
    }
    // The open folder parts[0..count) below rootFd, from the last call when it was the
    // same one; -1 with `error` set. The scratch keeps it: the caller does not close it.
    int FileFolder(int rootFd, const std::vector<std::string>& parts, std::size_t count, int& error)
    {
        if (folderFd >= 0 && folderRoot == rootFd && folderParts.size() == count &&
            std::equal(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count), folderParts.begin()))
            return folderFd;
        const int fd = OpenFolders(rootFd, parts, count, error);
        if (fd < 0)
            return -1;
        if (folderFd >= 0)
            ::close(folderFd);
        folderFd = fd;
        folderRoot = rootFd;
        folderParts.assign(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count));
        return fd;
    }
    // Keeps fd, the open folder parts[0..count) below rootFd, for the entries that follow.
    void KeepFolder(int rootFd, const std::vector<std::string>& parts, std::size_t count, int fd)
    {
        if (folderFd >= 0)
            ::close(folderFd);
        folderFd = fd;
        folderRoot = rootFd;
        folderParts.assign(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count));
    }
    z_stream* Inflater()
    {
        if (!inflaterReady) {
            std::memset(&inflater, 0, sizeof inflater);
            if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
                return nullptr;
            inflaterReady = true;
        } else if (inflateReset(&inflater) != Z_OK) {
            return nullptr;
        }
        return &inflater;
    }
    libdeflate_decompressor* Decompressor()
    {
        if (!decompressor)
            decompressor = libdeflate_alloc_decompressor();
        return decompressor;
    }
};

ZipReader::ScratchPtr ZipReader::NewScratch()
{
    return ScratchPtr(new Scratch);
}

void ZipReader::ScratchDeleter::operator()(Scratch* scratch) const
{
    delete scratch;
}

std::size_t ZipEntries::size() const
{
    return m_reader->EntryCount();
}

ZipEntry ZipEntries::operator[](std::size_t index) const
{
    return m_reader->GetEntry(index);
}

namespace {

// Each Open gets its own number, so that what a thread or a scratch remembers of one never
// answers for another reader (or a later archive at the same address).
std::atomic<uint64_t> g_spillGenerations{0};

}  // namespace

namespace {

// What one thread read of a spilled archive, so that the entries it works on spare the
// shared cache and its lock: a run of records (read ahead for a claim of entries, or the
// last one asked for) and the name bytes of a run of entries.
struct SpillMemo {
    uint64_t generation = 0;  // of the reader's Open; 0: nothing held
    std::size_t first = 0;    // records [first, first + count)
    std::size_t count = 0;
    std::vector<char> records;
    uint64_t namesGeneration = 0;
    uint64_t namesAt = 0;     // name bytes [namesAt, namesAt + names.size())
    std::string names;
};

thread_local SpillMemo t_spillMemo;

// The largest run of name bytes read ahead at once.
constexpr uint64_t kMaxPrefetchedNames = 4 << 20;

}  // namespace

ZipReader::Packed ZipReader::Record(std::size_t index) const
{
    if (!m_spilled)
        return m_packed[index];
    SpillMemo& memo = t_spillMemo;
    Packed packed;
    if (memo.generation == m_generation && index >= memo.first && index - memo.first < memo.count) {
        std::memcpy(&packed, memo.records.data() + (index - memo.first) * sizeof(Packed), sizeof packed);
        return packed;
    }
    memo.generation = 0;
    if (!m_records.Read(static_cast<uint64_t>(index) * sizeof(Packed), &packed, sizeof packed))
        throw std::runtime_error("cannot read the central records back from the scratch file");
    memo.records.resize(sizeof packed);
    std::memcpy(memo.records.data(), &packed, sizeof packed);
    memo.first = index;
    memo.count = 1;
    memo.generation = m_generation;
    return packed;
}

void ZipReader::PrefetchRecords(std::size_t first, std::size_t last) const
{
    if (!m_spilled || last <= first || last > m_count)
        return;
    SpillMemo& memo = t_spillMemo;
    const std::size_t count = last - first;
    memo.generation = 0;
    memo.records.resize(count * sizeof(Packed));
    if (!m_records.ReadDirect(static_cast<uint64_t>(first) * sizeof(Packed), memo.records.data(),
                              memo.records.size()))
        return;  // each record is then read by itself
    memo.first = first;
    memo.count = count;
    memo.generation = m_generation;
    Packed head;
    Packed tail;
    std::memcpy(&head, memo.records.data(), sizeof head);
    std::memcpy(&tail, memo.records.data() + (count - 1) * sizeof(Packed), sizeof tail);
    const uint64_t end = tail.nameAt + tail.storedLength + ((tail.bits & kBitOwnPath) ? tail.pathLength : 0);
    if (end <= head.nameAt || end - head.nameAt > kMaxPrefetchedNames)
        return;
    memo.namesGeneration = 0;
    memo.names.resize(static_cast<std::size_t>(end - head.nameAt));
    if (!m_spilledNames.ReadDirect(head.nameAt, memo.names.data(), memo.names.size()))
        return;
    memo.namesAt = head.nameAt;
    memo.namesGeneration = m_generation;
}

void ZipReader::ReleasePrefetched()
{
    t_spillMemo = SpillMemo{};
}

std::string ZipReader::SpilledNames(const Packed& packed, uint64_t at, std::size_t length) const
{
    SpillMemo& memo = t_spillMemo;
    const auto held = [&] {
        return memo.namesGeneration == m_generation && at >= memo.namesAt && at - memo.namesAt <= memo.names.size() &&
               length <= memo.names.size() - (at - memo.namesAt);
    };
    if (!held()) {
        const std::size_t whole = packed.storedLength + ((packed.bits & kBitOwnPath) ? packed.pathLength : 0);
        memo.namesGeneration = 0;
        memo.names.resize(whole);
        if (!m_spilledNames.Read(packed.nameAt, memo.names.data(), whole))
            throw std::runtime_error("cannot read the entry names back from the scratch file");
        memo.namesAt = packed.nameAt;
        memo.namesGeneration = m_generation;
        if (!held())
            throw std::runtime_error("an entry's name lies outside its record");
    }
    return memo.names.substr(static_cast<std::size_t>(at - memo.namesAt), length);
}

std::string ZipReader::StoredName(const Packed& packed) const
{
    if (!m_spilled)
        return {m_names.data() + packed.nameAt, packed.storedLength};
    return SpilledNames(packed, packed.nameAt, packed.storedLength);
}

std::optional<ZipEntryPath> ZipReader::Split(const Packed& packed) const
{
    return SplitEntryPath(PathBytes(packed), (packed.bits & kBitUnixName) == 0);
}

std::string ZipReader::PathBytes(const Packed& packed) const
{
    if ((packed.bits & kBitOwnPath) == 0)
        return StoredName(packed);
    const uint64_t at = packed.nameAt + packed.storedLength;
    if (!m_spilled)
        return {m_names.data() + at, packed.pathLength};
    return SpilledNames(packed, at, packed.pathLength);
}

void ZipReader::Store(const Packed& packed, std::string_view storedName, std::string_view ownPath)
{
    ++m_count;
    if (!m_spilled) {
        m_packed.push_back(packed);
        m_names.insert(m_names.end(), storedName.begin(), storedName.end());
        m_names.insert(m_names.end(), ownPath.begin(), ownPath.end());
        return;
    }
    if (!m_records.Append(&packed, sizeof packed) || !m_spilledNames.Append(storedName.data(), storedName.size()) ||
        !m_spilledNames.Append(ownPath.data(), ownPath.size()))
        throw std::runtime_error("cannot write the central records to the scratch file");
}

wxString ZipReader::EntryName(std::size_t index) const
{
    const Packed packed = Record(index);
    return DecodeName(PathBytes(packed), (packed.bits & kBitUtf8) != 0);
}

ZipEntry ZipReader::GetEntry(std::size_t index) const
{
    const Packed packed = Record(index);
    ZipEntry entry;
    entry.name = EntryName(index);
    entry.size = packed.size;
    entry.compressedSize = packed.compressedSize;
    entry.crc = packed.crc;
    entry.time = EntryTime(packed.dosTime);
    entry.method = packed.method;
    entry.flags = packed.flags;
    entry.localHeaderOffset = packed.localHeaderOffset;
    entry.isFolder = (packed.bits & kBitFolder) != 0;
    entry.facts.mode = packed.mode;
    if (packed.bits & kBitTime)
        entry.facts.mtime = packed.mtime;
    return entry;
}

ZipEntryBytes ZipReader::GetEntryBytes(std::size_t index) const
{
    const Packed packed = Record(index);
    ZipEntryBytes entry;
    entry.path = PathBytes(packed);
    entry.utf8 = (packed.bits & kBitUtf8) != 0;
    entry.crc = packed.crc;
    entry.isFolder = (packed.bits & kBitFolder) != 0;
    return entry;
}

ZipStatus ZipReader::PlanStatus(std::size_t index) const
{
    const uint8_t bits = Plan(index);
    if (bits & kPlanUnsafe)
        return ZipStatus::Error(ZipErrorCode::UnsafeName, wxString::Format("entry \"%s\"", EntryName(index)));
    if (bits & kPlanDuplicate)
        return ZipStatus::Error(ZipErrorCode::DuplicateName, wxString::Format("entry \"%s\"", EntryName(index)));
    return ZipStatus::Success();
}

std::optional<ZipEntryPath> ZipReader::EntryPath(std::size_t index, ZipStatus* problem) const
{
    if (index >= m_count)
        return std::nullopt;
    ZipStatus status = PlanStatus(index);
    std::optional<ZipEntryPath> path;
    if (status.Ok())
        path = Split(Record(index));
    if (!path && problem)
        *problem = status;
    return path;
}

ZipStatus ZipReader::ReadEntry(std::size_t index, Scratch& scratch, const Sink& sink, const ZipStatus& stopped) const
{
    if (m_fd < 0 || index >= m_count)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "no such entry");
    try {
        ZipStatus sinkStatus = stopped;
        return Stream(index, scratch, sink, sinkStatus);
    } catch (const std::exception& e) {
        return ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    }
}

ZipReader::ZipReader() = default;

ZipReader::ZipReader(const ZipReaderOptions& options)
    : m_options(options), m_records(options.spill), m_spilledNames(options.spill)
{
}

ZipReader::~ZipReader() { Close(); }

void ZipReader::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileSize = 0;
    m_centralStart = 0;
    m_count = 0;
    m_spilled = false;
    m_generation = 0;
    m_packed = {};
    m_names = {};
    m_records.Close();
    m_spilledNames.Close();
    m_plan = {};
}

const unsigned char* ZipReader::Window(Scratch& scratch, uint64_t offset, std::size_t size) const
{
    if (scratch.windowOpen == m_generation && offset >= scratch.windowStart &&
        offset - scratch.windowStart <= scratch.windowLength && size <= scratch.windowLength - (offset - scratch.windowStart))
        return scratch.in.data() + (offset - scratch.windowStart);
    if (size > scratch.in.size())
        return nullptr;
    std::size_t length = size;
    if (scratch.readAhead > offset)
        length = static_cast<std::size_t>(std::clamp<uint64_t>(scratch.readAhead - offset, size, scratch.in.size()));
    scratch.windowLength = 0;
    if (!ReadAt(offset, scratch.in.data(), length))
        return nullptr;
    scratch.windowOpen = m_generation;
    scratch.windowStart = offset;
    scratch.windowLength = length;
    return scratch.in.data();
}

bool ZipReader::ReadAt(uint64_t offset, void* buffer, std::size_t size) const
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, out, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        out += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

ZipStatus ZipReader::Open(const wxString& archivePath)
{
    Close();
    m_path = archivePath;
    const std::string path = ToFsBytes(archivePath);
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return ZipStatus::Error(ZipErrorCode::OpenFailed, wxString::Format("\"%s\": %s", archivePath, Errno(errno)));
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return ZipStatus::Error(ZipErrorCode::OpenFailed, wxString::Format("\"%s\" is not a regular file", archivePath));
    }
    m_fileSize = static_cast<uint64_t>(info.st_size);
    m_generation = ++g_spillGenerations;
    ZipStatus status;
    try {
        status = ReadCentralDirectory();
        if (status) {
            m_plan.assign((m_count + 3) / 4, 0);
            if (m_spilled)
                PlanSpilledEntries();
            else
                PlanEntries();
            ReleasePrefetched();
        }
    } catch (const std::exception& e) {
        status = ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    }
    if (!status)
        Close();
    return status;
}

ZipStatus ZipReader::ReadCentralDirectory()
{
    const auto fail = [this](ZipErrorCode code, const char* what) {
        return ZipStatus::Error(code, wxString::Format("\"%s\": %s", m_path, what));
    };
    unsigned char head[4] = {};
    const bool startsLikeZip = m_fileSize >= 4 && ReadAt(0, head, 4) && Get32(head) == kLocalHeaderSig;
    // A missing end record in a file that begins like a zip archive means it was cut short.
    const ZipErrorCode noEnd = startsLikeZip ? ZipErrorCode::Truncated : ZipErrorCode::NotZip;

    if (m_fileSize < kEndSize)
        return fail(noEnd, "too short for an end-of-central-directory record");
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<uint64_t>(m_fileSize, kEndSize + kMaxCommentSize + kZip64LocatorSize));
    const uint64_t tailStart = m_fileSize - tailSize;
    std::vector<unsigned char> tail(tailSize);
    if (!ReadAt(tailStart, tail.data(), tailSize))
        return fail(ZipErrorCode::OpenFailed, "cannot read the end of the file");

    std::optional<std::size_t> endAt;
    for (std::size_t i = tailSize - kEndSize + 1; i-- > 0;) {
        if (Get32(&tail[i]) == kEndSig && i + kEndSize + Get16(&tail[i + 20]) <= tailSize) {
            endAt = i;
            break;
        }
    }
    if (!endAt)
        return fail(noEnd, "no end-of-central-directory record");
    const unsigned char* end = &tail[*endAt];
    const uint64_t endOffset = tailStart + *endAt;
    if (Get16(end + 4) != 0 || Get16(end + 6) != 0)
        return fail(ZipErrorCode::BadCentralDirectory, "archives split over several disks are not supported");
    uint64_t count = Get16(end + 10);
    uint64_t size = Get32(end + 12);
    uint64_t start = Get32(end + 16);
    uint64_t directoryLimit = endOffset;  // the central directory ends before this
    bool zip64 = false;

    if (*endAt >= kZip64LocatorSize && Get32(end - kZip64LocatorSize) == kZip64LocatorSig) {
        const unsigned char* locator = end - kZip64LocatorSize;
        const uint64_t recordOffset = Get64(locator + 8);
        if (recordOffset + kZip64EndSize > endOffset - kZip64LocatorSize)
            return fail(ZipErrorCode::BadCentralDirectory, "ZIP64 locator points outside the archive");
        unsigned char record[kZip64EndSize];
        if (!ReadAt(recordOffset, record, sizeof record))
            return fail(ZipErrorCode::OpenFailed, "cannot read the ZIP64 end record");
        if (Get32(record) != kZip64EndSig)
            return fail(ZipErrorCode::BadCentralDirectory, "no ZIP64 end record where the locator points");
        if (Get32(record + 16) != 0 || Get32(record + 20) != 0)
            return fail(ZipErrorCode::BadCentralDirectory, "archives split over several disks are not supported");
        count = Get64(record + 32);
        size = Get64(record + 40);
        start = Get64(record + 48);
        directoryLimit = recordOffset;
        zip64 = true;
    }
    if (start > m_fileSize || size > m_fileSize - start)
        return fail(ZipErrorCode::BadCentralDirectory, "the central directory lies past the end of the file");
    if (start + size > directoryLimit)
        return fail(ZipErrorCode::BadCentralDirectory, "the central directory overlaps its end record");
    if (count > size / kCentralHeaderSize)
        return fail(ZipErrorCode::BadCentralDirectory, "more entries than the central directory can hold");
    // Some writers put 65535 or more entries into an archive without ZIP64 records;
    // the count then cannot be trusted, but the directory itself still can.
    const bool countKnown = zip64 || count != kMax16;
    m_centralStart = start;

    const uint64_t expected = countKnown ? count : size / kCentralHeaderSize;
    if (expected > m_options.inMemoryEntries) {
        // Without a scratch file (no space, no temp folder) the records stay in memory.
        m_spilled = m_records.Create(m_options.scratchFolder) && m_spilledNames.Create(m_options.scratchFolder);
        if (!m_spilled) {
            HB_LOG_DEBUG(wxString::Format("\"%s\": no scratch file for the central records; they stay in memory",
                                          m_path));
            m_records.Close();
            m_spilledNames.Close();
        }
    }
    if (!m_spilled) {
        m_packed.reserve(static_cast<std::size_t>(count));
        // Every name lies inside the directory, so this is enough for all of them.
        m_names.reserve(static_cast<std::size_t>(size));
    }
    uint64_t namesSize = 0;
    std::vector<unsigned char> window;
    uint64_t position = start;
    const uint64_t limit = start + size;
    std::size_t windowStart = 0;  // index in `window` of the byte at `position`
    // Makes `need` bytes at `position` available in the window.
    const auto ensure = [&](std::size_t need) {
        if (window.size() - windowStart >= need)
            return true;
        if (position + need > limit)
            return false;
        window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(windowStart));
        windowStart = 0;
        const std::size_t have = window.size();
        const std::size_t want = static_cast<std::size_t>(
            std::min<uint64_t>(std::max(need, kChunk), limit - position));
        window.resize(want);
        return ReadAt(position + have, window.data() + have, want - have);
    };

    while (position < limit) {
        if (!ensure(kCentralHeaderSize) || Get32(&window[windowStart]) != kCentralHeaderSig)
            return fail(ZipErrorCode::BadCentralDirectory, "damaged central directory record");
        const unsigned char* r = &window[windowStart];
        Packed entry;
        if ((Get16(r + 4) >> 8) == kSystemUnix) {
            entry.mode = Get32(r + 38) >> 16;
            entry.bits |= kBitUnixName;
        }
        entry.flags = Get16(r + 8);
        entry.method = Get16(r + 10);
        entry.dosTime = Get32(r + 12);
        entry.crc = Get32(r + 16);
        entry.compressedSize = Get32(r + 20);
        entry.size = Get32(r + 24);
        const std::size_t nameLength = Get16(r + 28);
        const std::size_t extraLength = Get16(r + 30);
        const std::size_t commentLength = Get16(r + 32);
        const uint16_t disk = Get16(r + 34);
        entry.localHeaderOffset = Get32(r + 42);
        const std::size_t recordSize = kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (!ensure(recordSize))
            return fail(ZipErrorCode::BadCentralDirectory, "central directory record runs past its end");
        r = &window[windowStart];
        const std::string_view storedName(reinterpret_cast<const char*>(r + kCentralHeaderSize), nameLength);
        const unsigned char* extra = r + kCentralHeaderSize + nameLength;

        std::string unicodeName;
        bool zip64Missing = false;
        for (std::size_t at = 0; at + 4 <= extraLength;) {
            const uint16_t id = Get16(extra + at);
            const std::size_t length = Get16(extra + at + 2);
            const unsigned char* data = extra + at + 4;
            if (at + 4 + length > extraLength)
                break;
            if (id == kExtraZip64) {
                std::size_t field = 0;
                const auto next = [&](uint64_t& value) {
                    if (field + 8 > length) {
                        zip64Missing = true;
                        return;
                    }
                    value = Get64(data + field);
                    field += 8;
                };
                if (entry.size == kMax32)
                    next(entry.size);
                if (entry.compressedSize == kMax32)
                    next(entry.compressedSize);
                if (entry.localHeaderOffset == kMax32)
                    next(entry.localHeaderOffset);
            } else if (id == kExtraUnicodePath && length > 5 && data[0] == 1 &&
                       Get32(data + 1) == static_cast<uint32_t>(crc32(0, r + kCentralHeaderSize, static_cast<uInt>(nameLength)))) {
                unicodeName.assign(reinterpret_cast<const char*>(data + 5), length - 5);
            } else if (id == kExtraTimestamp && length >= 5 && (data[0] & kTimestampHasMtime) != 0) {
                entry.mtime = Get32(data + 1);
                entry.bits |= kBitTime;
            }
            at += 4 + length;
        }
        if (zip64Missing)
            return fail(ZipErrorCode::BadCentralDirectory, "ZIP64 sizes missing from a central record");
        if (disk != 0 && disk != kMax16)
            return fail(ZipErrorCode::BadCentralDirectory, "archives split over several disks are not supported");

        const bool utf8 = (entry.flags & kFlagUtf8) != 0;
        // The Unicode path field holds the name some writers could not store as UTF-8.
        const bool ownPath = !utf8 && !unicodeName.empty() && IsValidUtf8(unicodeName);
        const std::string_view pathBytes = ownPath ? std::string_view(unicodeName) : storedName;
        entry.nameAt = namesSize;
        entry.storedLength = static_cast<uint16_t>(nameLength);
        std::string_view ownBytes;
        if (ownPath) {
            entry.pathLength = static_cast<uint16_t>(std::min<std::size_t>(unicodeName.size(), kMax16));
            ownBytes = std::string_view(unicodeName).substr(0, entry.pathLength);
            entry.bits |= kBitOwnPath;
        }
        namesSize += nameLength + ownBytes.size();
        if (utf8 || ownPath)
            entry.bits |= kBitUtf8;
        if (!pathBytes.empty() &&
            (pathBytes.back() == '/' || (pathBytes.back() == '\\' && (entry.bits & kBitUnixName) == 0)))
            entry.bits |= kBitFolder;
        Store(entry, storedName, ownBytes);

        windowStart += recordSize;
        position += recordSize;
        if (countKnown && m_count > count)
            return fail(ZipErrorCode::BadCentralDirectory, "more central records than the end record says");
    }
    if (countKnown && m_count != count)
        return fail(ZipErrorCode::BadCentralDirectory, "fewer central records than the end record says");
    if (m_spilled && (!m_records.Flush() || !m_spilledNames.Flush()))
        throw std::runtime_error("cannot write the central records to the scratch file");
    return ZipStatus::Success();
}

void ZipReader::PlanEntries()
{
    // Every folder prefix and whole name taken so far, by hash: which entry took it
    // first, at which depth, and whether as a file. A hash that matches is confirmed
    // against that entry's name.
    struct Taken {
        uint32_t index = 0;
        uint16_t depth = 0;
        bool file = false;
    };
    HashTable64<Taken> taken;
    const auto sameKey = [&](const Taken& t, const std::string& key) {
        const Packed& other = m_packed[t.index];
        const std::size_t at = other.nameAt + ((other.bits & kBitOwnPath) ? other.storedLength : 0);
        const std::string_view bytes(m_names.data() + at,
                                     (other.bits & kBitOwnPath) ? other.pathLength : other.storedLength);
        if ((other.bits & kBitUnixName) != 0 || bytes.find('\\') == std::string_view::npos) {
            // A safe name with '/' alone: its first parts are its bytes up to a separator.
            return bytes.size() >= key.size() && bytes.compare(0, key.size(), key) == 0 &&
                   (bytes.size() == key.size() || bytes[key.size()] == '/');
        }
        const std::optional<ZipEntryPath> split = Split(other);
        if (!split || split->parts.size() < t.depth)
            return false;
        std::string joined;
        for (std::size_t k = 0; k < t.depth; ++k) {
            if (k > 0)
                joined.push_back('/');
            joined += split->parts[k];
        }
        return joined == key;
    };
    struct Pending {
        uint64_t hash;
        Taken value;
    };
    std::vector<Pending> pending;
    for (std::size_t i = 0; i < m_packed.size(); ++i) {
        const Packed& packed = m_packed[i];
        const std::optional<ZipEntryPath> path = Split(packed);
        if (!path) {
            Mark(i, kPlanUnsafe);
            continue;
        }
        pending.clear();
        std::string key;
        bool clash = false;
        for (std::size_t k = 0; k < path->parts.size(); ++k) {
            if (k > 0)
                key.push_back('/');
            key += path->parts[k];
            const bool isLast = k + 1 == path->parts.size();
            const uint64_t hash = Hash64(key);
            std::optional<bool> takenAsFile;
            taken.Find(hash, [&](const Taken& t) {
                if (!sameKey(t, key))
                    return false;
                takenAsFile = t.file;
                return true;
            });
            if (!takenAsFile) {
                pending.push_back({hash, {static_cast<uint32_t>(i), static_cast<uint16_t>(k + 1),
                                          isLast && !path->isFolder}});
                continue;
            }
            // Only a folder may repeat, and only a folder may lie on another entry's path.
            if (*takenAsFile || (isLast && !path->isFolder))
                clash = true;
        }
        if (clash) {
            Mark(i, kPlanDuplicate);
            continue;
        }
        for (const Pending& p : pending)
            taken.Insert(p.hash, p.value);
    }
}

namespace {

// One folder prefix or whole name of an entry, for the clash check of a spilled archive:
// two independent hashes of its bytes, which entry holds it and how deep.
struct NameKey {
    uint64_t hash = 0;
    uint64_t check = 0;
    uint32_t index = 0;
    uint16_t depth = 0;
    uint8_t file = 0;  // the entry's whole name, and the entry is no folder

    bool operator<(const NameKey& other) const
    {
        return std::tie(hash, check, index, depth) < std::tie(other.hash, other.check, other.index, other.depth);
    }
};

uint64_t CheckHash(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string KeyOf(const ZipEntryPath& path, std::size_t depth)
{
    std::string key;
    for (std::size_t k = 0; k < depth && k < path.parts.size(); ++k) {
        if (k > 0)
            key.push_back('/');
        key += path.parts[k];
    }
    return key;
}

}  // namespace

// The same decisions as PlanEntries without a table in memory: the keys of every entry are
// sorted in runs by hash and entry, the runs kept in a scratch file and merged. Among the
// holders of one key only the first may take it as a file, and a later holder that takes it
// as a file clashes; a clashing entry's own new keys change nothing, since every later
// entry that shares them also shares the key it clashed on. Keys are compared by their
// bytes before a clash is declared, so a hash collision never refuses a name.
void ZipReader::PlanSpilledEntries()
{
    // The threads that make the keys share the run budget, and the merge's windows shrink
    // with the runs' count growing, so memory stays what one thread would use.
    constexpr unsigned kMaxKeyThreads = 4;
    const std::size_t slices = (m_count + kMaxClaimEntries - 1) / kMaxClaimEntries;
    const std::size_t keyThreads =
        std::min<std::size_t>(std::min(ZipThreadPool::UsableCores(), kMaxKeyThreads), std::max<std::size_t>(slices, 1));
    const std::size_t runItems = std::max<std::size_t>(m_options.sortRunItems / keyThreads, 2);
    CachedScratchFile runs;
    std::vector<std::pair<uint64_t, uint64_t>> runAt;  // first item and item count of each run
    std::mutex runsLock;
    // Sorts a thread's keys and appends them to the runs; the merge does not mind their order.
    const auto flushRun = [&](std::vector<NameKey>& keys) {
        std::sort(keys.begin(), keys.end());
        std::lock_guard<std::mutex> guard(runsLock);
        if (!runs.IsOpen() && !runs.Create(m_options.scratchFolder))
            throw std::runtime_error("cannot make a scratch file for the name check");
        runAt.emplace_back(runs.Size() / sizeof(NameKey), keys.size());
        if (!runs.Append(keys.data(), keys.size() * sizeof(NameKey)))
            throw std::runtime_error("cannot write the name check's scratch file");
        keys.clear();
    };
    // The keys are made on several threads, a slice of entries at a time; unsafe entries
    // are marked once they are all done, since marks of neighbours share a byte.
    std::atomic<std::size_t> nextSlice{0};
    const auto makeKeys = [&](std::vector<NameKey>& keys, std::vector<std::size_t>& unsafe) {
        keys.reserve(std::min<std::size_t>(runItems, m_count * 4 + 16));
        for (std::size_t first = nextSlice.fetch_add(kMaxClaimEntries); first < m_count;
             first = nextSlice.fetch_add(kMaxClaimEntries)) {
            const std::size_t last = std::min(m_count, first + kMaxClaimEntries);
            PrefetchRecords(first, last);
            for (std::size_t i = first; i < last; ++i) {
                const std::optional<ZipEntryPath> path = Split(Record(i));
                if (!path) {
                    unsafe.push_back(i);
                    continue;
                }
                std::string key;
                for (std::size_t k = 0; k < path->parts.size(); ++k) {
                    if (k > 0)
                        key.push_back('/');
                    key += path->parts[k];
                    const bool file = k + 1 == path->parts.size() && !path->isFolder;
                    keys.push_back({Hash64(key), CheckHash(key), static_cast<uint32_t>(i),
                                    static_cast<uint16_t>(k + 1), static_cast<uint8_t>(file ? 1 : 0)});
                    if (keys.size() >= runItems)
                        flushRun(keys);
                }
            }
        }
    };
    std::vector<NameKey> buffer;
    std::vector<std::size_t> unsafe;
    const std::size_t helpers = keyThreads - 1;
    std::vector<std::vector<std::size_t>> helperUnsafe(helpers);
    std::vector<std::exception_ptr> helperErrors(helpers);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back([&, t] {
                try {
                    std::vector<NameKey> keys;
                    makeKeys(keys, helperUnsafe[t]);
                    if (!keys.empty())
                        flushRun(keys);
                } catch (...) {
                    helperErrors[t] = std::current_exception();
                }
                ReleasePrefetched();
            });
        } catch (...) {
            break;  // fewer threads make the same keys
        }
    }
    std::exception_ptr error;
    try {
        makeKeys(buffer, unsafe);
    } catch (...) {
        error = std::current_exception();
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& helperError : helperErrors)
        if (!error && helperError)
            error = helperError;
    if (error)
        std::rethrow_exception(error);
    for (const std::vector<std::size_t>& more : helperUnsafe)
        unsafe.insert(unsafe.end(), more.begin(), more.end());
    for (const std::size_t index : unsafe)
        Mark(index, kPlanUnsafe);
    if (!runAt.empty() && !buffer.empty())
        flushRun(buffer);
    if (runs.IsOpen() && !runs.Flush())
        throw std::runtime_error("cannot write the name check's scratch file");
    if (runAt.empty())
        std::sort(buffer.begin(), buffer.end());

    // The first holders of the current hash pair seen so far, one per distinct key.
    struct Holder {
        NameKey key;
        std::string bytes;  // read when first needed
        bool read = false;
    };
    std::vector<Holder> holders;
    const auto keyBytes = [&](const NameKey& key) {
        const std::optional<ZipEntryPath> path = Split(Record(key.index));
        return path ? KeyOf(*path, key.depth) : std::string();
    };
    bool haveLast = false;
    NameKey last;
    const auto visit = [&](const NameKey& key) {
        if (!haveLast || key.hash != last.hash || key.check != last.check)
            holders.clear();
        haveLast = true;
        last = key;
        std::string bytes;
        bool bytesRead = false;
        for (Holder& holder : holders) {
            // Two folders of one key never clash, so their bytes need no comparing.
            if (!holder.key.file && !key.file)
                return;
            if (!holder.read) {
                holder.bytes = keyBytes(holder.key);
                holder.read = true;
            }
            if (!bytesRead) {
                bytes = keyBytes(key);
                bytesRead = true;
            }
            if (holder.bytes == bytes) {
                Mark(key.index, kPlanDuplicate);
                return;
            }
        }
        holders.push_back({key, std::move(bytes), bytesRead});
    };
    if (runAt.empty()) {
        for (const NameKey& key : buffer)
            visit(key);
        return;
    }
    buffer = {};

    // A k-way merge of the runs, each read through a small window of its own.
    const std::size_t windowItems = std::max<std::size_t>(256 / keyThreads, 32);
    struct Cursor {
        uint64_t next = 0;  // the next item to read from the file
        uint64_t end = 0;
        std::vector<NameKey> window;
        std::size_t at = 0;
    };
    std::vector<Cursor> cursors(runAt.size());
    const auto refill = [&](Cursor& cursor) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(windowItems, cursor.end - cursor.next));
        cursor.window.resize(n);
        cursor.at = 0;
        if (n > 0 && !runs.ReadDirect(cursor.next * sizeof(NameKey), cursor.window.data(), n * sizeof(NameKey)))
            throw std::runtime_error("cannot read the name check's scratch file");
        cursor.next += n;
        return n > 0;
    };
    using Head = std::pair<NameKey, std::size_t>;
    const auto later = [](const Head& a, const Head& b) { return b.first < a.first; };
    std::vector<Head> heap;
    for (std::size_t r = 0; r < runAt.size(); ++r) {
        cursors[r].next = runAt[r].first;
        cursors[r].end = runAt[r].first + runAt[r].second;
        if (refill(cursors[r]))
            heap.emplace_back(cursors[r].window[0], r);
    }
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const auto [key, r] = heap.back();
        heap.pop_back();
        visit(key);
        Cursor& cursor = cursors[r];
        if (++cursor.at < cursor.window.size() || refill(cursor)) {
            heap.emplace_back(cursor.window[cursor.at], r);
            std::push_heap(heap.begin(), heap.end(), later);
        }
    }
}

std::optional<std::size_t> ZipReader::Find(const wxString& name) const
{
    // Names stored as UTF-8 compare as bytes; others are decoded first.
    const wxScopedCharBuffer utf8 = name.utf8_str();
    const std::string_view wanted(utf8.data(), utf8.length());
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < m_count && !found; ++i) {
        // Spilled records come a run at a time rather than each through the shared cache.
        if (i % kMaxClaimEntries == 0)
            PrefetchRecords(i, std::min(m_count, i + kMaxClaimEntries));
        const std::string bytes = PathBytes(Record(i));
        if ((bytes == wanted || !IsValidUtf8(bytes)) && EntryName(i) == name)
            found = i;
    }
    ReleasePrefetched();
    return found;
}

ZipStatus ZipReader::CheckSupported(std::size_t index) const
{
    const Packed entry = Record(index);
    if ((entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0)
        return ZipStatus::Error(ZipErrorCode::EncryptedEntry, wxString::Format("entry \"%s\"", EntryName(index)));
    if (entry.method != kMethodStored && entry.method != kMethodDeflated)
        return ZipStatus::Error(ZipErrorCode::UnsupportedMethod,
                                wxString::Format("entry \"%s\" uses method %u", EntryName(index), entry.method));
    return ZipStatus::Success();
}

ZipStatus ZipReader::Stream(std::size_t index, Scratch& scratch, const Sink& sink, ZipStatus& sinkStatus) const
{
    const Packed entry = Record(index);
    const std::string storedName = StoredName(entry);
    const auto fail = [&](ZipErrorCode code, const wxString& what) {
        return ZipStatus::Error(code, wxString::Format("entry \"%s\" of \"%s\": %s", EntryName(index), m_path, what));
    };
    ZipStatus status = CheckSupported(index);
    if (!status)
        return status;

    // A reader without a read-ahead of its own (one entry asked for at a time) takes a
    // small entry's header, name and data in one read instead of three; the extra field's
    // own length is only known from its header, so a little more is read. A larger entry
    // reads its header alone, as its first chunk would otherwise be read twice.
    struct AheadOfEntry {
        Scratch& scratch;
        uint64_t kept;
        ~AheadOfEntry() { scratch.readAhead = kept; }
    } ahead{scratch, scratch.readAhead};
    constexpr uint64_t kExtraAllowance = 64;
    const uint64_t head = kLocalHeaderSize + storedName.size() + kExtraAllowance;
    if (scratch.readAhead <= entry.localHeaderOffset && entry.localHeaderOffset < m_centralStart &&
        entry.compressedSize <= ChunkBuffer::size() && head + entry.compressedSize <= ChunkBuffer::size())
        scratch.readAhead =
            entry.localHeaderOffset + std::min(m_centralStart - entry.localHeaderOffset, head + entry.compressedSize);

    unsigned char local[kLocalHeaderSize];
    const unsigned char* header = nullptr;
    if (entry.localHeaderOffset > m_centralStart || m_centralStart - entry.localHeaderOffset < kLocalHeaderSize ||
        !(header = Window(scratch, entry.localHeaderOffset, sizeof local)) || Get32(header) != kLocalHeaderSig)
        return fail(ZipErrorCode::BadOffset, wxString::Format("no local header at offset %llu",
                                                              static_cast<unsigned long long>(entry.localHeaderOffset)));
    std::memcpy(local, header, sizeof local);
    const std::size_t nameLength = Get16(local + 26);
    const std::size_t extraLength = Get16(local + 28);
    const unsigned char* localName = nullptr;
    if (nameLength != storedName.size() ||
        !(localName = Window(scratch, entry.localHeaderOffset + kLocalHeaderSize, nameLength)) ||
        std::memcmp(localName, storedName.data(), nameLength) != 0 || Get16(local + 8) != entry.method ||
        ((Get16(local + 6) ^ entry.flags) & kFlagEncrypted) != 0)
        return fail(ZipErrorCode::BadLocalHeader, "the local header differs from the central record");
    const uint64_t dataStart = entry.localHeaderOffset + kLocalHeaderSize + nameLength + extraLength;
    if (dataStart > m_centralStart || entry.compressedSize > m_centralStart - dataStart)
        return fail(ZipErrorCode::BadOffset, "the entry's data runs into the central directory");

    uint32_t crc = 0;
    uint64_t produced = 0;
    uint64_t remaining = entry.compressedSize;
    uint64_t offset = dataStart;
    const auto deliver = [&](const unsigned char* data, std::size_t size) {
        crc = Crc32Of(crc, data, size);
        produced += size;
        return !sink || sink(data, size);
    };

    if (entry.method == kMethodStored) {
        if (entry.compressedSize != entry.size)
            return fail(ZipErrorCode::DataError, "stored entry with different sizes");
        while (remaining > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(remaining, scratch.in.size()));
            const unsigned char* data = Window(scratch, offset, n);
            if (!data)
                return fail(ZipErrorCode::Truncated, "cannot read the entry's data");
            if (!deliver(data, n))
                return sinkStatus;
            offset += n;
            remaining -= n;
        }
    } else if (entry.compressedSize <= scratch.in.size() && entry.size <= scratch.out.size()) {
        // The whole entry fits the chunks: one call unpacks it, its sizes checked exactly.
        libdeflate_decompressor* decompressor = scratch.Decompressor();
        if (!decompressor)
            return fail(ZipErrorCode::Internal, "cannot start inflate");
        const std::size_t packed = static_cast<std::size_t>(entry.compressedSize);
        const unsigned char* data = Window(scratch, offset, packed);
        if (!data)
            return fail(ZipErrorCode::Truncated, "cannot read the entry's data");
        std::size_t used = 0;
        std::size_t made = 0;
        const libdeflate_result rc = libdeflate_deflate_decompress_ex(
            decompressor, data, packed, scratch.out.data(), static_cast<std::size_t>(entry.size), &used, &made);
        // The declared size bounds what is written, whatever the data claims.
        if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
            return fail(ZipErrorCode::DataError, "more data than the entry's size");
        if (rc != LIBDEFLATE_SUCCESS)
            return fail(ZipErrorCode::DataError, "inflate: invalid or truncated compressed data");
        if (used != packed)
            return fail(ZipErrorCode::DataError, "compressed data continues past the end of its stream");
        if (made > 0 && !deliver(scratch.out.data(), made))
            return sinkStatus;
    } else {
        z_stream* stream = scratch.Inflater();
        if (!stream)
            return fail(ZipErrorCode::Internal, "cannot start inflate");
        int rc = Z_OK;
        stream->avail_in = 0;
        while (rc != Z_STREAM_END) {
            if (stream->avail_in == 0) {
                if (remaining == 0)
                    return fail(ZipErrorCode::DataError, "the compressed data ends early");
                const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(remaining, scratch.in.size()));
                const unsigned char* data = Window(scratch, offset, n);
                if (!data)
                    return fail(ZipErrorCode::Truncated, "cannot read the entry's data");
                offset += n;
                remaining -= n;
                stream->next_in = const_cast<unsigned char*>(data);
                stream->avail_in = static_cast<uInt>(n);
            }
            stream->next_out = scratch.out.data();
            stream->avail_out = static_cast<uInt>(scratch.out.size());
            rc = inflate(stream, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return fail(ZipErrorCode::DataError, wxString::Format("inflate: %s", stream->msg ? stream->msg : "error"));
            const std::size_t n = scratch.out.size() - stream->avail_out;
            // The declared size bounds what is written, whatever the data claims.
            if (n > entry.size - produced)
                return fail(ZipErrorCode::DataError, "more data than the entry's size");
            if (n > 0 && !deliver(scratch.out.data(), n))
                return sinkStatus;
        }
        if (remaining != 0 || stream->avail_in != 0)
            return fail(ZipErrorCode::DataError, "compressed data continues past the end of its stream");
    }
    if (produced != entry.size)
        return fail(ZipErrorCode::DataError, "less data than the entry's size");
    if (crc != entry.crc)
        return fail(ZipErrorCode::CrcMismatch, wxString::Format("CRC %08x, expected %08x", crc, entry.crc));
    return ZipStatus::Success();
}

ZipStatus ZipReader::ExtractOne(std::size_t index, int rootFd, Scratch& scratch, wxString* notice,
                                const WriteHook* afterFirstWrite) const
{
    const ZipStatus planned = PlanStatus(index);
    if (!planned.Ok())
        return planned;
    ZipStatus status = CheckSupported(index);
    if (!status)
        return status;
    const std::optional<ZipEntryPath> split = Split(Record(index));
    if (!split)
        return ZipStatus::Error(ZipErrorCode::UnsafeName, wxString::Format("entry \"%s\"", EntryName(index)));
    const ZipEntryPath& path = *split;
    int error = 0;
    const std::size_t folderDepth = path.isFolder ? path.parts.size() : path.parts.size() - 1;
    // A folder made for its own entry is closed to others from the start when its mode
    // says so; the owner keeps write access until its mode is set at the end.
    const Packed packed = Record(index);
    const mode_t folderMode = path.isFolder && packed.mode != 0 ? ((packed.mode & 0777) | 0700) : 0777;
    const int dirFd = path.isFolder ? OpenFolders(rootFd, path.parts, folderDepth, error, folderMode, true)
                                    : scratch.FileFolder(rootFd, path.parts, folderDepth, error);
    if (dirFd < 0)
        return WriteFailure(error, wxString::Format("entry \"%s\": cannot create its folder (a file or link may be "
                                                    "in the way): %s",
                                                    EntryName(index), Errno(error)));
    if (!path.isFolder)
        status = S_ISLNK(packed.mode) ? WriteLink(index, dirFd, path.parts.back(), scratch, notice)
                                      : WriteEntryFile(index, dirFd, path.parts.back(), scratch, notice,
                                                       afterFirstWrite);
    else
        scratch.KeepFolder(rootFd, path.parts, folderDepth, dirFd);  // its files most often follow
    return status;
}

ZipStatus ZipReader::WriteLink(std::size_t index, int dirFd, const std::string& fileName, Scratch& scratch,
                               wxString* notice) const
{
    const Packed packed = Record(index);
    if (packed.size >= kMaxLinkTarget)
        return ZipStatus::Error(ZipErrorCode::DataError,
                                wxString::Format("entry \"%s\": a link target of %llu bytes", EntryName(index),
                                                 static_cast<unsigned long long>(packed.size)));
    std::string target;
    ZipStatus sinkStatus;
    ZipStatus status = Stream(index, scratch, [&](const unsigned char* data, std::size_t size) {
        target.append(reinterpret_cast<const char*>(data), size);
        return true;
    }, sinkStatus);
    if (!status)
        return status;
    if (target.empty() || target.find('\0') != std::string::npos)
        return ZipStatus::Error(ZipErrorCode::DataError,
                                wxString::Format("entry \"%s\": not a link target", EntryName(index)));
    const auto writeFailed = [&](const char* what, int error) {
        return WriteFailure(error, wxString::Format("entry \"%s\": %s: %s", EntryName(index), what, Errno(error)));
    };
    // Made under a temporary name and renamed over the final one, like a file: a link
    // already there is replaced, never followed.
    std::string temporary;
    int made = -1;
    for (int attempt = 0; made != 0 && attempt < 100; ++attempt) {
        temporary = ".hbzip-" + std::to_string(index) + "-" + std::to_string(attempt) + ".tmp";
        made = ::symlinkat(target.c_str(), dirFd, temporary.c_str());
        if (made != 0 && errno != EEXIST)
            break;
    }
    if (made != 0)
        return writeFailed("cannot create the link", errno);
    if (packed.bits & kBitTime) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(packed.mtime), 0}};
        if (::utimensat(dirFd, temporary.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 && notice)
            *notice = wxString::Format("cannot set the time of the link \"%s\": %s", EntryName(index), Errno(errno));
    }
    if (::renameat(dirFd, temporary.c_str(), dirFd, fileName.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(dirFd, temporary.c_str(), 0);
        return writeFailed("cannot replace the file", error);
    }
    return ZipStatus::Success();
}

void ZipReader::SetFolderFacts(std::size_t index, int rootFd, wxString* notice) const
{
    const Packed packed = Record(index);
    if (packed.mode == 0 && (packed.bits & kBitTime) == 0)
        return;
    const std::optional<ZipEntryPath> path = Split(packed);
    if (!path || !path->isFolder || !PlanStatus(index).Ok())
        return;
    int error = 0;
    const int fd = OpenFolders(rootFd, path->parts, path->parts.size(), error);
    if (fd < 0)
        return;  // its own extraction reported the folder
    const auto note = [&](const char* what) {
        if (notice && notice->empty())
            *notice = wxString::Format("cannot set the %s of the folder \"%s\": %s", what, EntryName(index),
                                       Errno(errno));
    };
    if (packed.mode != 0 && ::fchmod(fd, static_cast<mode_t>(ZipEntryFacts{packed.mode, {}}.RestoredBits())) != 0)
        note("permissions");
    if (packed.bits & kBitTime) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(packed.mtime), 0}};
        if (::futimens(fd, times) != 0)
            note("time");
    }
    ::close(fd);
}

ZipStatus ZipReader::WriteEntryFile(std::size_t index, int dirFd, const std::string& fileName, Scratch& scratch,
                                    wxString* notice, const WriteHook* afterFirstWrite) const
{
    const Packed packed = Record(index);
    const bool hasMode = packed.mode != 0 && !S_ISDIR(packed.mode);
    const mode_t bits = static_cast<mode_t>(ZipEntryFacts{packed.mode, {}}.RestoredBits());
    // Never more open than its final bits, from the first byte on.
    const mode_t createMode = hasMode ? (bits & 0777) : kDefaultFileMode;
    constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const auto writeFailed = [&](const char* what, int error) {
        return WriteFailure(error, wxString::Format("entry \"%s\": %s: %s", EntryName(index), what, Errno(error)));
    };
    // The exact bits, whatever the umask took away; the time last, after every write.
    const auto seal = [&](int fd) {
        const auto note = [&](const char* what) {
            if (notice && notice->empty())
                *notice = wxString::Format("cannot set the %s of \"%s\": %s", what, EntryName(index), Errno(errno));
        };
        if (hasMode && ::fchmod(fd, bits) != 0)
            note("permissions");
        if (packed.bits & kBitTime) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(packed.mtime), 0}};
            if (::futimens(fd, times) != 0)
                note("time");
        }
    };
    const bool hooked = afterFirstWrite != nullptr && *afterFirstWrite;

    // A small entry is read whole and checked before anything is written: its checked data
    // can then go straight under the final name when that is free, which spares the
    // temporary name and the rename (each a change of the folder, under its lock).
    bool held = false;
    if (!hooked && packed.size <= kHeldLimit) {
        scratch.held.clear();
        ZipStatus sinkStatus;
        const ZipStatus status = Stream(index, scratch, [&](const unsigned char* data, std::size_t size) {
            scratch.held.insert(scratch.held.end(), data, data + size);
            return true;
        }, sinkStatus);
        if (!status)
            return status;
        held = true;
        const int fd = ::openat(dirFd, fileName.c_str(), kCreate, createMode);
        if (fd >= 0) {
            int error = 0;
            ZipStatus written;
            if (!WriteAll(fd, scratch.held.data(), scratch.held.size(), error))
                written = writeFailed("cannot write", error);
            else
                seal(fd);
            if (::close(fd) != 0 && written)
                written = writeFailed("cannot write", errno);
            // Made here (O_EXCL), so it is ours to take away again.
            if (!written)
                ::unlinkat(dirFd, fileName.c_str(), 0);
            return written;
        }
        // Something already has the name: it is replaced by a rename, as below.
        if (errno != EEXIST)
            return writeFailed("cannot create the file", errno);
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = ".hbzip-" + std::to_string(index) + "-" + std::to_string(attempt) + ".tmp";
        fd = ::openat(dirFd, temporary.c_str(), kCreate, createMode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return writeFailed("cannot create the file", errno);

    ZipStatus status;
    if (held) {
        int error = 0;
        if (!WriteAll(fd, scratch.held.data(), scratch.held.size(), error))
            status = writeFailed("cannot write", error);
    } else {
        bool hookCalled = !hooked;
        const auto hook = [&] {
            if (!hookCalled) {
                hookCalled = true;
                (*afterFirstWrite)(dirFd, temporary);
            }
        };
        // Runs of zeros stay holes: a sparse file comes back as sparse as it was.
        HoleWriter writer(fd);
        ZipStatus sinkStatus;
        status = Stream(index, scratch, [&](const unsigned char* data, std::size_t size) {
            int writeError = 0;
            if (writer.Write(data, size, writeError)) {
                hook();
                return true;
            }
            sinkStatus = writeFailed("cannot write", writeError);
            return false;
        }, sinkStatus);
        if (int writeError = 0; status && !writer.Finish(writeError))
            status = writeFailed("cannot write", writeError);
        if (status)
            hook();
    }
    if (status)
        seal(fd);
    if (::close(fd) != 0 && status)
        status = writeFailed("cannot write", errno);
    // Only data whose CRC matched ever appears under the final name.
    if (status && ::renameat(dirFd, temporary.c_str(), dirFd, fileName.c_str()) != 0)
        status = writeFailed("cannot replace the file", errno);
    if (!status)
        ::unlinkat(dirFd, temporary.c_str(), 0);
    return status;
}

ZipStatus ZipReader::ExtractEntryToFile(std::size_t index, const wxString& filePath, Scratch* given) const
{
    if (m_fd < 0 || index >= m_count)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "no such entry");
    try {
        ZipStatus status = CheckSupported(index);
        if (!status)
            return status;
        const std::filesystem::path path = ToFsPath(filePath);
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return ZipStatus::Error(ZipErrorCode::WriteFailed,
                                    wxString::Format("folder of \"%s\": %s", filePath, Errno(errno)));
        std::unique_ptr<Scratch> own;
        Scratch& scratch = given ? *given : *(own = std::make_unique<Scratch>());
        wxString notice;
        const std::string name = path.filename().string();
        status = S_ISLNK(Record(index).mode) ? WriteLink(index, dirFd, name, scratch, &notice)
                                               : WriteEntryFile(index, dirFd, name, scratch, &notice);
        ::close(dirFd);
        if (!notice.empty())
            HB_LOG_DEBUG(notice);
        return status;
    } catch (const std::exception& e) {
        return ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    }
}

ZipStatus ZipReader::ExtractEntry(std::size_t index, wxOutputStream& out) const
{
    if (m_fd < 0 || index >= m_count)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "no such entry");
    try {
        Scratch scratch;
        ZipStatus sinkStatus;
        return Stream(index, scratch, [&](const unsigned char* data, std::size_t size) {
            out.Write(data, size);
            if (out.LastWrite() == size)
                return true;
            sinkStatus = ZipStatus::Error(ZipErrorCode::WriteFailed,
                                          wxString::Format("entry \"%s\": the output stream refused data", EntryName(index)));
            return false;
        }, sinkStatus);
    } catch (const std::exception& e) {
        return ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    }
}

ZipStatus ZipReader::TestEntry(std::size_t index, Scratch* given) const
{
    if (m_fd < 0 || index >= m_count)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "no such entry");
    try {
        std::unique_ptr<Scratch> own;
        Scratch& scratch = given ? *given : *(own = std::make_unique<Scratch>());
        ZipStatus sinkStatus;
        return Stream(index, scratch, Sink(), sinkStatus);
    } catch (const std::exception& e) {
        return ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    }
}

namespace {

int OpenTargetFolder(const wxString& folder, ZipStatus& status)
{
    const std::filesystem::path path = ToFsPath(folder);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        status = WriteFailure(error, wxString::Format("target folder \"%s\": %s", folder, Errno(error)));
    }
    return fd;
}

}  // namespace

ZipStatus ZipReader::ExtractEntryToFolder(std::size_t index, const wxString& folder) const
{
    if (m_fd < 0 || index >= m_count)
        return ZipStatus::Error(ZipErrorCode::NotOpen, "no such entry");
    try {
        ZipStatus status;
        const int rootFd = OpenTargetFolder(folder, status);
        if (rootFd < 0)
            return status;
        Scratch scratch;
        wxString notice;
        status = ExtractOne(index, rootFd, scratch, &notice);
        if (status && Record(index).bits & kBitFolder)
            SetFolderFacts(index, rootFd, &notice);
        ::close(rootFd);
        if (!notice.empty())
            HB_LOG_DEBUG(notice);
        return status;
    } catch (const std::exception& e) {
        return ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
    }
}

ZipExtractResult ZipReader::ExtractAll(const wxString& folder, const ZipExtractOptions& options) const
{
    return RunAll(&folder, options);
}

ZipExtractResult ZipReader::TestAll(const ZipExtractOptions& options) const
{
    return RunAll(nullptr, options);
}

ZipExtractResult ZipReader::RunAll(const wxString* folder, const ZipExtractOptions& options) const
{
    ZipExtractResult result;
    if (m_fd < 0) {
        result.status = ZipStatus::Error(ZipErrorCode::NotOpen, "zip reader used before Open");
        return result;
    }
    int rootFd = -1;
    if (folder) {
        rootFd = OpenTargetFolder(*folder, result.status);
        if (rootFd < 0)
            return result;
    }
    const std::size_t count = m_count;
    // Only failures are kept, so a large archive costs nothing per entry here.
    std::vector<std::pair<std::size_t, ZipStatus>> failed;
    std::vector<std::pair<std::size_t, wxString>> notices;
    std::vector<std::size_t> folders;  // folder entries extracted, for their mode and time at the end
    std::size_t succeeded = 0;
    std::mutex claimLock;
    std::size_t next = 0;
    // Creating and renaming files takes their folder's lock in the kernel: threads writing
    // into one folder at once mostly wait on each other. So a thread takes the entries of
    // one folder in a row (archives keep a folder's entries together), up to a bound that
    // still lets several threads share a folder of many or large files; a claim that is
    // still small when its folder ends takes the next folders too, so that threads work in
    // different parts of the tree. `readAhead` is where the claim's data ends when entries
    // lie in archive order.
    const auto claim = [&](std::size_t& first, std::size_t& last, uint64_t& readAhead) {
        std::lock_guard<std::mutex> guard(claimLock);
        first = next;
        last = first;
        if (first >= count)
            return false;
        const std::size_t maxEntries = rootFd >= 0 ? kMaxClaimEntries : kMaxTestClaimEntries;
        const uint64_t maxBytes = rootFd >= 0 ? kMaxClaimBytes : kMaxTestClaimBytes;
        PrefetchRecords(first, std::min(count, first + maxEntries + 1));
        const Packed start = Record(first);
        std::string folderPath = rootFd >= 0 ? PathBytes(start) : std::string();
        uint64_t bytes = 0;
        do {
            bytes += Record(last).size;
            ++last;
            if (rootFd < 0 || last >= count)
                continue;
            std::string path = PathBytes(Record(last));
            if (ParentBytes(path) == ParentBytes(folderPath))
                continue;
            if (last - first >= kMinClaimEntries || bytes >= kMinClaimBytes)
                break;
            folderPath = std::move(path);
        } while (last < count && last - first < maxEntries && bytes < maxBytes);
        next = last;
        readAhead = last < count ? Record(last).localHeaderOffset : m_centralStart;
        if (readAhead <= start.localHeaderOffset || readAhead > m_centralStart)
            readAhead = 0;
        return true;
    };
    std::mutex reportLock;
    const ZipStatus succeededStatus = ZipStatus::Success();
    const auto work = [&] {
        std::unique_ptr<Scratch> scratch;
        std::size_t first = 0;
        std::size_t last = 0;
        uint64_t readAhead = 0;
        // What one claim came to, handed over under the report lock once it is done.
        std::vector<std::pair<std::size_t, ZipStatus>> claimFailed;
        std::vector<std::pair<std::size_t, wxString>> claimNotices;
        std::vector<std::size_t> claimFolders;
        while (claim(first, last, readAhead)) {
            std::size_t claimSucceeded = 0;
            for (std::size_t i = first; i < last; ++i) {
                ZipStatus status;
                wxString notice;
                bool extracted = false;
                try {
                    if (!scratch)
                        scratch = std::make_unique<Scratch>();
                    scratch->readAhead = readAhead;
                    if (rootFd >= 0 && !(options.testOnly && options.testOnly(i))) {
                        status = ExtractOne(i, rootFd, *scratch, &notice, &options.afterFirstWrite);
                        extracted = true;
                    } else if (ZipStatus planned = PlanStatus(i); !planned.Ok()) {
                        status = planned;
                    } else {
                        ZipStatus sinkStatus;
                        status = Stream(i, *scratch, Sink(), sinkStatus);
                    }
                } catch (const std::exception& e) {
                    status = ZipStatus::Error(ZipErrorCode::Internal, wxString::FromUTF8(e.what()));
                }
                const bool ok = status.Ok();
                if (ok)
                    ++claimSucceeded;
                else
                    claimFailed.emplace_back(i, std::move(status));
                if (!notice.empty())
                    claimNotices.emplace_back(i, std::move(notice));
                if (extracted && ok && (Record(i).bits & kBitFolder))
                    claimFolders.push_back(i);
            }
            std::lock_guard<std::mutex> guard(reportLock);
            succeeded += claimSucceeded;
            if (options.onEntryDone) {
                auto failure = claimFailed.begin();
                for (std::size_t i = first; i < last; ++i) {
                    const bool failedHere = failure != claimFailed.end() && failure->first == i;
                    try {
                        options.onEntryDone(i, failedHere ? failure->second : succeededStatus);
                    } catch (...) {
                    }
                    if (failedHere)
                        ++failure;
                }
            }
            std::move(claimFailed.begin(), claimFailed.end(), std::back_inserter(failed));
            std::move(claimNotices.begin(), claimNotices.end(), std::back_inserter(notices));
            folders.insert(folders.end(), claimFolders.begin(), claimFolders.end());
            claimFailed.clear();
            claimNotices.clear();
            claimFolders.clear();
        }
        ReleasePrefetched();
    };

    const unsigned threads = options.threads ? options.threads : ZipThreadPool::DefaultThreads();
    // Runs job on up to `threads` threads (this one among them), never more than `jobs`.
    const auto onThreads = [threads](std::size_t jobs, const std::function<void()>& job) {
        const std::size_t used = std::min<std::size_t>(threads, std::max<std::size_t>(jobs, 1));
        std::vector<std::thread> helpers;
        for (std::size_t t = 1; t < used; ++t) {
            try {
                helpers.emplace_back(job);
            } catch (...) {
                break;  // fewer threads still finish the work
            }
        }
        job();
        for (auto& helper : helpers)
            helper.join();
    };
    onThreads(count, work);
    if (rootFd >= 0) {
        // Deepest first, so that a folder's mode is set only once what it holds is done, and
        // its time after the last change inside it; the folders of one depth in parallel.
        std::vector<std::pair<std::size_t, std::size_t>> byDepth;
        for (const std::size_t index : folders) {
            const std::string bytes = PathBytes(Record(index));
            byDepth.emplace_back(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '/')), index);
        }
        std::sort(byDepth.begin(), byDepth.end(), std::greater<>());
        std::vector<wxString> levelNotices;
        for (std::size_t level = 0; level < byDepth.size();) {
            std::size_t levelEnd = level;
            while (levelEnd < byDepth.size() && byDepth[levelEnd].first == byDepth[level].first)
                ++levelEnd;
            levelNotices.assign(levelEnd - level, wxString());
            std::atomic<std::size_t> nextFolder{level};
            const auto setFacts = [&] {
                for (std::size_t k = nextFolder++; k < levelEnd; k = nextFolder++) {
                    try {
                        SetFolderFacts(byDepth[k].second, rootFd, &levelNotices[k - level]);
                    } catch (const std::exception& e) {
                        levelNotices[k - level] = wxString::FromUTF8(e.what());
                    }
                }
            };
            // Setting one folder's facts takes a few calls: threads pay only for many.
            constexpr std::size_t kFoldersPerThread = 64;
            onThreads((levelEnd - level + kFoldersPerThread - 1) / kFoldersPerThread, setFacts);
            for (std::size_t k = level; k < levelEnd; ++k)
                if (!levelNotices[k - level].empty())
                    notices.emplace_back(byDepth[k].second, std::move(levelNotices[k - level]));
            level = levelEnd;
        }
        ::close(rootFd);
    }

    std::sort(failed.begin(), failed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    result.succeeded = succeeded;
    for (auto& [index, status] : failed) {
        if (result.status.Ok())
            result.status = status;
        result.failures.push_back({index, EntryName(index), std::move(status)});
    }
    std::sort(notices.begin(), notices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, text] : notices)
        result.notices.push_back({index, EntryName(index), ZipStatus::Error(ZipErrorCode::None, text)});
    return result;
}
