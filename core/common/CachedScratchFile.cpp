#include "core/common/CachedScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/common/Utf8.h"
#include "core/common/PositionedIo.h"
#include "core/common/ScratchFolders.h"

CachedScratchFile::CachedScratchFile() : CachedScratchFile(Options{}) {}

CachedScratchFile::CachedScratchFile(const Options& options) : m_options(options)
{
    m_options.blockSize = std::max<std::size_t>(m_options.blockSize, 16);
    m_options.shards = std::clamp<std::size_t>(m_options.shards, 1, std::max<std::size_t>(1, m_options.blocks / 2));
    m_options.blocks = std::max<std::size_t>(m_options.blocks / m_options.shards, 2);  // per shard
    m_shards = std::make_unique<Shard[]>(m_options.shards);
}

CachedScratchFile::~CachedScratchFile() { Close(); }

bool CachedScratchFile::Create(const wxString& folder)
{
    Close();
    const wxString place = folder.empty() ? GetHarbellTempFolder() : folder;
    if (!PrepareOwnFolder(place))
        return false;
    std::string bytes = ToFsBytes(place);
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    m_fd = ::open(bytes.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = bytes + "/spill-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            return false;
        ::unlink(name.c_str());
    }
    return true;
}

bool CachedScratchFile::Append(const void* data, std::size_t size)
{
    if (m_fd < 0 || m_failed)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    m_pending.insert(m_pending.end(), bytes, bytes + size);
    m_size += size;
    if (m_pending.size() >= m_options.writeBuffer)
        return Flush();
    return true;
}

bool CachedScratchFile::Flush()
{
    if (m_fd < 0 || m_failed)
        return false;
    if (!m_pending.empty()) {
        const std::uint64_t at = m_size - m_pending.size();
        if (!WriteExactly(m_fd, m_pending.data(), m_pending.size(), at)) {
            m_failed = true;
            return false;
        }
        m_pending.clear();
    }
    if (m_pending.capacity() > m_options.writeBuffer * 2)
        m_pending.shrink_to_fit();
    return true;
}

CachedScratchFile::Shard& CachedScratchFile::ShardOf(std::uint64_t number) const
{
    if (m_options.shards == 1)
        return m_shards[0];
    return m_shards[((number * 0x9E3779B97F4A7C15ull) >> 32) % m_options.shards];
}

const CachedScratchFile::Block* CachedScratchFile::Load(Shard& shard, std::uint64_t number) const
{
    std::vector<Block>& blocks = shard.blocks;
    if (blocks.empty())
        blocks.resize(m_options.blocks);
    // Readers mostly go forward through the file: the last block found is the likely one.
    if (Block& last = blocks[shard.lastHit]; last.number == number) {
        last.lastUse = ++shard.clock;
        return &last;
    }
    Block* victim = &blocks[0];
    for (Block& block : blocks) {
        if (block.number == number) {
            block.lastUse = ++shard.clock;
            shard.lastHit = static_cast<std::size_t>(&block - blocks.data());
            return &block;
        }
        if (block.lastUse < victim->lastUse)
            victim = &block;
    }
    if (!victim->bytes)
        victim->bytes = std::make_unique_for_overwrite<char[]>(m_options.blockSize);
    const std::uint64_t start = number * m_options.blockSize;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(m_options.blockSize, m_size - start));
    victim->number = UINT64_MAX;
    if (!ReadExactly(m_fd, victim->bytes.get(), length, start))
        return nullptr;
    victim->number = number;
    victim->length = length;
    victim->lastUse = ++shard.clock;
    shard.lastHit = static_cast<std::size_t>(victim - blocks.data());
    return victim;
}

bool CachedScratchFile::Read(std::uint64_t offset, void* out, std::size_t size) const
{
    if (m_fd < 0 || offset > m_size || size > m_size - offset || !m_pending.empty())
        return false;
    auto* to = static_cast<char*>(out);
    while (size > 0) {
        const std::uint64_t number = offset / m_options.blockSize;
        Shard& shard = ShardOf(number);
        const std::lock_guard<std::mutex> guard(shard.lock);
        const Block* block = Load(shard, number);
        if (!block)
            return false;
        const std::size_t within = static_cast<std::size_t>(offset % m_options.blockSize);
        const std::size_t n = std::min(size, block->length - within);
        std::memcpy(to, block->bytes.get() + within, n);
        to += n;
        offset += n;
        size -= n;
    }
    return true;
}

bool CachedScratchFile::ReadDirect(std::uint64_t offset, void* out, std::size_t size) const
{
    if (m_fd < 0 || offset > m_size || size > m_size - offset || !m_pending.empty())
        return false;
    return ReadExactly(m_fd, out, size, offset);
}

void CachedScratchFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_failed = false;
    m_pending = {};
    for (std::size_t i = 0; i < m_options.shards; ++i) {
        Shard& shard = m_shards[i];
        const std::lock_guard<std::mutex> guard(shard.lock);
        shard.blocks.clear();
        shard.blocks.shrink_to_fit();
        shard.clock = 0;
        shard.lastHit = 0;
    }
}
