#include "core/backup/FileRecordSpill.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "core/common/HashTable64.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"

namespace {

std::mutex g_limitsMutex;
FileRecordLimits g_limits;

constexpr std::size_t kWriteBuffer = 1 << 16;
constexpr std::size_t kPairBytes = 16;

// The three files read back share the cache's blocks; each cache is split into shards
// so that the test's matching threads, which look records up all at once, seldom wait
// for one another.
CachedScratchFile::Options ReadBackOptions(const FileRecordLimits& limits)
{
    return {.blockSize = limits.blockBytes,
            .blocks = std::max<std::size_t>(1, limits.cacheBlocks / 3),
            .writeBuffer = kWriteBuffer,
            .shards = 16};
}

// The reader's next guess, per thread: callers often look names up in the order they
// were recorded, so the record after the last one found is tried first.
struct FindHint {
    const void* owner = nullptr;
    std::size_t next = 0;
};
thread_local FindHint t_hint;

}  // namespace

FileRecordLimits CurrentFileRecordLimits()
{
    const std::lock_guard<std::mutex> lock(g_limitsMutex);
    return g_limits;
}

ScopedFileRecordLimits::ScopedFileRecordLimits(const FileRecordLimits& limits)
{
    const std::lock_guard<std::mutex> lock(g_limitsMutex);
    m_Previous = g_limits;
    g_limits = limits;
}

ScopedFileRecordLimits::~ScopedFileRecordLimits()
{
    const std::lock_guard<std::mutex> lock(g_limitsMutex);
    g_limits = m_Previous;
}

FileRecordLimits FileRecordSpill::Checked(FileRecordLimits limits)
{
    limits.blockBytes = std::max<std::size_t>(kPairBytes, limits.blockBytes / kPairBytes * kPairBytes);
    limits.runEntries = std::max<std::size_t>(1, limits.runEntries);
    limits.cacheBlocks = std::max<std::size_t>(1, limits.cacheBlocks);
    return limits;
}

FileRecordSpill::FileRecordSpill(const FileRecordLimits& limits)
    : m_Limits(Checked(limits)),
      m_Packed(ReadBackOptions(m_Limits)),
      m_Bytes(ReadBackOptions(m_Limits)),
      m_Runs({.writeBuffer = kWriteBuffer}),
      m_Table(ReadBackOptions(m_Limits))
{
}

std::unique_ptr<FileRecordSpill> FileRecordSpill::Create(const FileRecordLimits& limits)
{
    std::unique_ptr<FileRecordSpill> spill(new FileRecordSpill(limits));
    try {
        CreateTempWorkFolder(spill->m_Folder);
    } catch (const std::exception&) {
        return nullptr;
    }
    // The files have no names: only this object can reach them, and nothing is left
    // behind however the process ends.
    for (CachedScratchFile* file : {&spill->m_Packed, &spill->m_Bytes, &spill->m_Runs, &spill->m_Table}) {
        if (!file->Create(spill->m_Folder))
            return nullptr;
    }
    spill->m_Run.reserve(std::min<std::size_t>(spill->m_Limits.runEntries, 1 << 17));
    return spill;
}

FileRecordSpill::~FileRecordSpill()
{
    if (t_hint.owner == this)
        t_hint = {};
    if (!m_Folder.empty())
        RemoveFolderTree(m_Folder);
}

void FileRecordSpill::Add(std::string_view name, std::string_view checksum, std::uint64_t size)
{
    Packed packed;
    packed.at = m_Bytes.Size();
    packed.nameLength = static_cast<std::uint32_t>(name.size());
    packed.checksumLength = static_cast<std::uint32_t>(checksum.size());
    packed.size = size;
    Append(m_Bytes, name.data(), name.size());
    Append(m_Bytes, checksum.data(), checksum.size());
    Append(m_Packed, &packed, sizeof packed);
    m_Run.push_back({Hash64(name), m_Added++});
    if (m_Run.size() >= m_Limits.runEntries)
        FlushRun();
}

void FileRecordSpill::Append(CachedScratchFile& file, const void* data, std::size_t size)
{
    if (!file.Append(data, size))
        m_WriteFailed = true;
}

void FileRecordSpill::FlushRun()
{
    if (m_Run.empty())
        return;
    // Within a run the records ascend, so equal hashes keep their order.
    std::stable_sort(m_Run.begin(), m_Run.end(), [](const Pair& a, const Pair& b) { return a.hash < b.hash; });
    m_RunSpans.emplace_back(m_Runs.Size() / kPairBytes, m_Run.size());
    Append(m_Runs, m_Run.data(), m_Run.size() * kPairBytes);
    m_Run.clear();
}

bool FileRecordSpill::Seal()
{
    std::call_once(m_Sealing, [this] {
        FlushRun();
        m_Run = {};
        for (CachedScratchFile* file : {&m_Packed, &m_Bytes, &m_Runs})
            m_Sound = file->Flush() && m_Sound;
        m_Sound = m_Sound && !m_WriteFailed;
        if (m_Sound)
            Merge();
        m_Sound = m_Table.Flush() && m_Sound && !m_WriteFailed;
        // The runs are merged into the table and no longer needed.
        m_Runs.Close();
    });
    return m_Sound && !m_ReadFailed;
}

void FileRecordSpill::Merge()
{
    struct Cursor {
        std::uint64_t next = 0;  // pairs, in the runs file
        std::uint64_t end = 0;
        std::vector<Pair> buffer;
        std::size_t at = 0;
    };
    const std::size_t buffered =
        std::clamp<std::size_t>((1 << 20) / kPairBytes / std::max<std::size_t>(1, m_RunSpans.size()), 16, 4096);
    std::vector<Cursor> cursors(m_RunSpans.size());
    const auto refill = [&](Cursor& cursor) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(buffered, cursor.end - cursor.next));
        cursor.buffer.resize(count);
        cursor.at = 0;
        if (count > 0 &&
            !m_Runs.ReadDirect(cursor.next * kPairBytes, cursor.buffer.data(), count * kPairBytes)) {
            m_ReadFailed = true;
            cursor.buffer.clear();
        }
        cursor.next += count;
        return !cursor.buffer.empty();
    };
    const auto later = [&](std::size_t a, std::size_t b) {
        const Pair& x = cursors[a].buffer[cursors[a].at];
        const Pair& y = cursors[b].buffer[cursors[b].at];
        return x.hash != y.hash ? x.hash > y.hash : x.raw > y.raw;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        cursors[i].next = m_RunSpans[i].first;
        cursors[i].end = m_RunSpans[i].first + m_RunSpans[i].second;
        if (refill(cursors[i]))
            heap.push(i);
    }

    // The distinct names met under the current hash, in the order of their first record.
    struct Distinct {
        std::uint64_t first = 0;
        bool named = false;
        std::string name;
        std::size_t replacement = SIZE_MAX;  // in m_Replaced
    };
    std::vector<Distinct> distinct;
    std::uint64_t current = 0;  // Hash64 is never 0
    const std::size_t perBlock = m_Limits.blockBytes / kPairBytes;
    const auto emit = [&](const Pair& pair) {
        if (m_TableSize % perBlock == 0)
            m_BlockFirstHash.push_back(pair.hash);
        Append(m_Table, &pair, kPairBytes);
        ++m_TableSize;
    };
    const auto nameOf = [&](std::uint64_t raw, std::string& name) {
        Packed packed;
        if (!ReadPacked(raw, packed) || !ReadName(packed, name))
            m_ReadFailed = true;
    };
    std::string name;
    while (!heap.empty() && !m_ReadFailed) {
        const std::size_t top = heap.top();
        heap.pop();
        Cursor& cursor = cursors[top];
        const Pair pair = cursor.buffer[cursor.at];
        if (++cursor.at < cursor.buffer.size() || refill(cursor))
            heap.push(top);

        if (pair.hash != current) {
            current = pair.hash;
            distinct.clear();
            distinct.push_back({pair.raw, false, {}, SIZE_MAX});
            emit(pair);
            continue;
        }
        // Equal hashes: the same name again, or (seldom) another name.
        nameOf(pair.raw, name);
        bool same = false;
        for (Distinct& earlier : distinct) {
            if (!earlier.named) {
                nameOf(earlier.first, earlier.name);
                earlier.named = true;
            }
            if (earlier.name != name)
                continue;
            m_Dropped.push_back(pair.raw);
            if (earlier.replacement == SIZE_MAX) {
                earlier.replacement = m_Replaced.size();
                m_Replaced.emplace_back(earlier.first, pair.raw);
            } else {
                m_Replaced[earlier.replacement].second = pair.raw;
            }
            same = true;
            break;
        }
        if (!same) {
            distinct.push_back({pair.raw, true, name, SIZE_MAX});
            emit(pair);
        }
    }
    std::sort(m_Dropped.begin(), m_Dropped.end());
    std::sort(m_Replaced.begin(), m_Replaced.end());
}

bool FileRecordSpill::ReadPacked(std::uint64_t raw, Packed& packed)
{
    return m_Packed.Read(raw * sizeof(Packed), &packed, sizeof(Packed));
}

bool FileRecordSpill::ReadName(const Packed& packed, std::string& name)
{
    name.resize(packed.nameLength);
    return m_Bytes.Read(packed.at, name.data(), packed.nameLength);
}

std::uint64_t FileRecordSpill::RawOf(std::size_t index) const
{
    // m_Dropped[j] - j records are kept before the j-th dropped one.
    std::size_t low = 0;
    std::size_t high = m_Dropped.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (m_Dropped[middle] - middle <= index)
            low = middle + 1;
        else
            high = middle;
    }
    return index + low;
}

std::size_t FileRecordSpill::IndexOf(std::uint64_t raw) const
{
    return static_cast<std::size_t>(raw - (std::lower_bound(m_Dropped.begin(), m_Dropped.end(), raw) - m_Dropped.begin()));
}

std::uint64_t FileRecordSpill::SourceOf(std::uint64_t raw) const
{
    const auto found = std::lower_bound(m_Replaced.begin(), m_Replaced.end(), std::make_pair(raw, std::uint64_t{0}));
    return found != m_Replaced.end() && found->first == raw ? found->second : raw;
}

std::size_t FileRecordSpill::Size()
{
    Seal();
    return static_cast<std::size_t>(m_Added - m_Dropped.size());
}

bool FileRecordSpill::Read(std::size_t index, std::string& name, std::string& checksum, std::uint64_t& size)
{
    if (index >= Size())
        return false;
    Packed packed;
    if (!ReadPacked(SourceOf(RawOf(index)), packed) || !ReadName(packed, name)) {
        m_ReadFailed = true;
        return false;
    }
    checksum.resize(packed.checksumLength);
    if (!m_Bytes.Read(packed.at + packed.nameLength, checksum.data(), packed.checksumLength)) {
        m_ReadFailed = true;
        return false;
    }
    size = packed.size;
    return true;
}

bool FileRecordSpill::NameIs(std::size_t index, std::string_view name)
{
    thread_local std::string stored;
    Packed packed;
    if (!ReadPacked(SourceOf(RawOf(index)), packed) || !ReadName(packed, stored)) {
        m_ReadFailed = true;
        return false;
    }
    return stored == name;
}

std::optional<std::size_t> FileRecordSpill::Find(std::string_view name)
{
    const std::size_t count = Size();
    if (t_hint.owner == this && t_hint.next < count && NameIs(t_hint.next, name))
        return t_hint.next++;
    if (m_TableSize == 0)
        return std::nullopt;
    const std::uint64_t hash = Hash64(name);
    const std::size_t perBlock = m_Limits.blockBytes / kPairBytes;
    // The pairs of `hash` start in the last block that begins below it, or in the first
    // block that begins with it.
    std::size_t block =
        std::lower_bound(m_BlockFirstHash.begin(), m_BlockFirstHash.end(), hash) - m_BlockFirstHash.begin();
    if (block > 0)
        --block;
    thread_local std::vector<Pair> pairs;
    for (; block < m_BlockFirstHash.size(); ++block) {
        const std::uint64_t first = static_cast<std::uint64_t>(block) * perBlock;
        const std::size_t inBlock = static_cast<std::size_t>(std::min<std::uint64_t>(perBlock, m_TableSize - first));
        pairs.resize(inBlock);
        if (!m_Table.Read(first * kPairBytes, pairs.data(), inBlock * kPairBytes)) {
            m_ReadFailed = true;
            return std::nullopt;
        }
        auto at = std::lower_bound(pairs.begin(), pairs.end(), hash,
                                   [](const Pair& pair, std::uint64_t value) { return pair.hash < value; });
        for (; at != pairs.end() && at->hash == hash; ++at) {
            const std::size_t index = IndexOf(at->raw);
            if (NameIs(index, name)) {
                t_hint = {this, index + 1};
                return index;
            }
        }
        if (at != pairs.end())
            break;
    }
    return std::nullopt;
}
