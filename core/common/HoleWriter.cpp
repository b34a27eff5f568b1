#include "core/common/HoleWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/common/PositionedIo.h"

namespace {

bool AllZero(const unsigned char* data, std::size_t size)
{
    return size == 0 || (data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0);
}

}  // namespace

bool HoleWriter::Put(const unsigned char* data, std::size_t size, int& error)
{
    if (size == 0)
        return true;
    if (!WriteExactly(m_Fd, data, size, m_Offset)) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    m_Offset += size;
    m_End = m_Offset;
    return true;
}

// Neighbouring blocks of data go in one write; a run of zero blocks is passed over.
bool HoleWriter::Blocks(const unsigned char* data, std::size_t size, int& error)
{
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        const bool zero = AllZero(data + at, kBlock);
        while (end < size && AllZero(data + end, kBlock) == zero)
            end += kBlock;
        if (zero)
            m_Offset += end - at;
        else if (!Put(data + at, end - at, error))
            return false;
        at = end;
    }
    return true;
}

bool HoleWriter::Write(const void* data, std::size_t size, int& error)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (m_HeldSize > 0) {
        const std::size_t take = std::min(size, kBlock - m_HeldSize);
        std::memcpy(m_Held.data() + m_HeldSize, bytes, take);
        m_HeldSize += take;
        bytes += take;
        size -= take;
        if (m_HeldSize < kBlock)
            return true;
        m_HeldSize = 0;
        if (!Blocks(m_Held.data(), kBlock, error))
            return false;
    }
    const std::size_t whole = size - size % kBlock;
    if (!Blocks(bytes, whole, error))
        return false;
    std::memcpy(m_Held.data(), bytes + whole, size - whole);
    m_HeldSize = size - whole;
    return true;
}

bool HoleWriter::Finish(int& error)
{
    const std::size_t held = m_HeldSize;
    m_HeldSize = 0;
    if (!Put(m_Held.data(), held, error))
        return false;
    if (m_End < m_Offset) {
        int result;
        do {
            result = ::ftruncate(m_Fd, static_cast<off_t>(m_Offset));
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            error = errno;
            return false;
        }
        m_End = m_Offset;
    }
    return true;
}
