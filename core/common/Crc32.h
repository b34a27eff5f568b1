#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The CRC-32 of `size` bytes continued from `crc` (0 to begin), as zlib's crc32_z gives it.
uint32_t Crc32Of(uint32_t crc, const void* data, size_t size);

// Running CRC-32 (ISO-HDLC / zlib / ZIP: reflected 0xEDB88320, init and final XOR
// 0xFFFFFFFF), always in finished form: a new value is 0 and updates can be chained.
// Local to one task; no shared state.
class Crc32 {
public:
    void Update(const void* data, size_t size);
    uint32_t GetValue() const { return m_value; }
    std::string ToHex() const;  // 8 lower-case hex digits, most significant first

private:
    uint32_t m_value = 0;
};
