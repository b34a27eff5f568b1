#include "core/crypto/SecretBuffer.h"

#include <string.h>

void SecureWipe(void* data, std::size_t size)
{
    if (data && size)
        explicit_bzero(data, size);
}

void SecretBuffer::Append(std::uint8_t byte)
{
    if (m_bytes.size() == m_bytes.capacity()) {
        std::vector<std::uint8_t> grown;
        grown.reserve(m_bytes.capacity() ? m_bytes.capacity() * 2 : 64);
        grown.assign(m_bytes.begin(), m_bytes.end());
        SecureWipe(m_bytes.data(), m_bytes.size());
        m_bytes.swap(grown);
    }
    m_bytes.push_back(byte);
}

void SecretBuffer::Clear()
{
    SecureWipe(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}
