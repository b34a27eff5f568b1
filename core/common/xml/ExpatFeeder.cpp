#include "core/common/xml/ExpatFeeder.h"

#include <algorithm>
#include <climits>

bool ExpatFeeder::Parse(const char* data, std::size_t size, bool last)
{
    do {
        const std::size_t piece = std::min<std::size_t>(size, INT_MAX / 2);
        m_progress = false;
        if (XML_Parse(m_parser, data, static_cast<int>(piece), last && piece == size) != XML_STATUS_OK) {
            m_failed = true;
            return false;
        }
        m_sinceProgress = m_progress ? 0 : m_sinceProgress + piece;
        data += piece;
        size -= piece;
    } while (size > 0);
    return true;
}

bool ExpatFeeder::Feed(const char* data, std::size_t size)
{
    if (m_failed)
        return false;
    const std::size_t threshold = std::max(kMinPiece, m_sinceProgress);
    if (m_held.empty() && size >= threshold)
        return Parse(data, size, false);
    m_held.append(data, size);
    if (m_held.size() < threshold)
        return true;
    const bool ok = Parse(m_held.data(), m_held.size(), false);
    m_held.clear();
    return ok;
}

bool ExpatFeeder::Finish()
{
    if (m_failed)
        return false;
    const bool ok = Parse(m_held.data(), m_held.size(), true);
    m_held.clear();
    m_held.shrink_to_fit();
    return ok;
}
