#include "core/common/Crc32.h"

#include <zlib.h>

#include <cstdio>

void Crc32::Update(const void* data, size_t size)
{
    m_value = static_cast<uint32_t>(crc32_z(m_value, static_cast<const Bytef*>(data), size));
}

std::string Crc32::ToHex() const
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", m_value);
    return text;
}
