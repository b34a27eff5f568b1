#include "core/backup/ComparisonEngineRuns.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends go straight to the file (the writers buffer them), and reads are in order
// through the readers' buffers, so the file needs neither a write buffer nor a cache.
CachedScratchFile::Options Unbuffered()
{
    CachedScratchFile::Options options;
    options.writeBuffer = 0;
    return options;
}

}  // namespace

SpillFile::SpillFile(const wxString& folder) : m_file(Unbuffered())
{
    if (!folder.empty())
        m_file.Create(folder);
}

bool SpillFile::Append(const void* data, std::size_t size)
{
    if (InMemory())
        m_memory.append(static_cast<const char*>(data), size);
    else if (!m_file.Append(data, size))
        return false;
    m_size += size;
    return true;
}

bool SpillFile::ReadAt(void* data, std::size_t size, uint64_t offset) const
{
    if (offset > m_size || size > m_size - offset)
        return false;
    if (!InMemory())
        return m_file.ReadDirect(offset, data, size);
    std::memcpy(data, m_memory.data() + offset, size);
    return true;
}

SpillWriter::SpillWriter(SpillFile& file, std::size_t bufferBytes) : m_file(file), m_buffer(bufferBytes) {}

void SpillWriter::Write(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && !m_failed) {
        if (m_used == m_buffer.size() && !Flush())
            return;
        const std::size_t chunk = std::min(size, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, bytes, chunk);
        m_used += chunk;
        bytes += chunk;
        size -= chunk;
    }
}

void SpillWriter::WriteU32(uint32_t value)
{
    Write(&value, sizeof value);
}

void SpillWriter::WriteU64(uint64_t value)
{
    Write(&value, sizeof value);
}

void SpillWriter::WriteBytes(std::string_view bytes)
{
    WriteU32(static_cast<uint32_t>(bytes.size()));
    Write(bytes.data(), bytes.size());
}

void SpillWriter::WriteText(const wxString& text)
{
    WriteBytes(std::string_view(reinterpret_cast<const char*>(text.wx_str()), text.length() * sizeof(wxStringCharType)));
}

bool SpillWriter::Flush()
{
    if (!m_failed && m_used > 0 && !m_file.Append(m_buffer.data(), m_used))
        m_failed = true;
    m_used = 0;
    return !m_failed;
}

SpillReader::SpillReader(const SpillFile& file, uint64_t begin, uint64_t end, std::size_t bufferBytes)
    : m_file(file), m_position(begin), m_end(std::max(begin, end)), m_buffer(bufferBytes)
{
}

bool SpillReader::Read(void* data, std::size_t size)
{
    char* out = static_cast<char*>(data);
    while (size > 0) {
        if (m_next == m_filled) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(m_buffer.size(), m_end - m_position));
            if (chunk == 0 || !m_file.ReadAt(m_buffer.data(), chunk, m_position))
                return false;
            m_position += chunk;
            m_next = 0;
            m_filled = chunk;
        }
        const std::size_t take = std::min(size, m_filled - m_next);
        std::memcpy(out, m_buffer.data() + m_next, take);
        m_next += take;
        out += take;
        size -= take;
    }
    return true;
}

bool SpillReader::ReadBytes(std::string& bytes)
{
    uint32_t length = 0;
    if (!ReadU32(length))
        return false;
    bytes.resize(length);
    return Read(bytes.data(), length);
}

bool SpillReader::ReadText(wxString& text)
{
    if (!ReadBytes(m_text) || m_text.size() % sizeof(wxStringCharType) != 0)
        return false;
    text.assign(reinterpret_cast<const wxStringCharType*>(m_text.data()), m_text.size() / sizeof(wxStringCharType));
    return true;
}

KeyRunSorter::KeyRunSorter(SpillFile& file, std::size_t runBytes)
    : m_file(file), m_runBytes(std::max<std::size_t>(runBytes, 2 * sizeof(Pair)))
{
}

void KeyRunSorter::Add(std::string_view key, uint64_t value)
{
    if (m_failed)
        return;
    const bool full = m_keys.size() + key.size() > m_keys.capacity() || m_pairs.size() == m_pairs.capacity();
    if (!m_pairs.empty() && full && !WriteBatch()) {
        m_failed = true;
        return;
    }
    if (m_pairs.empty()) {
        // Room for the batch up front: growing by doubling would hold up to twice as much.
        m_keys.reserve(m_runBytes / 2);
        m_pairs.reserve(m_runBytes / 2 / sizeof(Pair));
    }
    m_pairs.push_back({m_keys.size(), static_cast<uint32_t>(key.size()), value});
    m_keys.append(key);
    ++m_count;
}

void KeyRunSorter::SortBatch()
{
    const char* keys = m_keys.data();
    std::sort(m_pairs.begin(), m_pairs.end(), [keys](const Pair& a, const Pair& b) {
        const int order = std::string_view(keys + a.offset, a.length).compare(std::string_view(keys + b.offset, b.length));
        return order != 0 ? order < 0 : a.value < b.value;
    });
}

bool KeyRunSorter::WriteBatch()
{
    SortBatch();
    const uint64_t begin = m_file.Size();
    SpillWriter writer(m_file);
    for (const Pair& pair : m_pairs) {
        writer.WriteBytes(std::string_view(m_keys.data() + pair.offset, pair.length));
        writer.WriteU64(pair.value);
    }
    if (!writer.Flush())
        return false;
    m_runRanges.emplace_back(begin, m_file.Size());
    std::string().swap(m_keys);
    std::vector<Pair>().swap(m_pairs);
    return true;
}

bool KeyRunSorter::Advance(Run& run)
{
    if (run.reader->AtEnd())
        return false;
    if (!run.reader->ReadBytes(run.key) || !run.reader->ReadU64(run.value)) {
        m_failed = true;
        return false;
    }
    return true;
}

bool KeyRunSorter::Finish()
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (m_failed)
        return false;
    if (m_runRanges.empty()) {
        SortBatch();  // everything fitted in memory
        return true;
    }
    if (!m_pairs.empty() && !WriteBatch()) {
        m_failed = true;
        return false;
    }
    m_merging = true;
    // A small read buffer per run: there are few runs, and each is read in order.
    for (const auto& [begin, end] : m_runRanges) {
        Run run;
        run.reader = std::make_unique<SpillReader>(m_file, begin, end, 64 << 10);
        m_runs.push_back(std::move(run));
    }
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        if (Advance(m_runs[i]))
            m_live.push_back(i);
    return !m_failed;
}

bool KeyRunSorter::Next(std::string& key, uint64_t& value)
{
    if (!m_finished || m_failed)
        return false;
    if (!m_merging) {
        if (m_nextPair == m_pairs.size()) {
            std::string().swap(m_keys);  // read to the end: the batch is not needed again
            std::vector<Pair>().swap(m_pairs);
            m_nextPair = 0;
            return false;
        }
        const Pair& pair = m_pairs[m_nextPair++];
        key.assign(m_keys.data() + pair.offset, pair.length);
        value = pair.value;
        return true;
    }
    if (m_live.empty()) {
        m_runs.clear();
        return false;
    }
    // Few runs: a linear pick of the smallest head costs less than keeping a heap.
    std::size_t best = 0;
    for (std::size_t i = 1; i < m_live.size(); ++i) {
        const Run& a = m_runs[m_live[i]];
        const Run& b = m_runs[m_live[best]];
        const int order = a.key.compare(b.key);
        if (order < 0 || (order == 0 && a.value < b.value))
            best = i;
    }
    Run& run = m_runs[m_live[best]];
    key.swap(run.key);
    value = run.value;
    if (!Advance(run)) {
        m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(best));
        if (m_failed)
            return false;
    }
    return true;
}
