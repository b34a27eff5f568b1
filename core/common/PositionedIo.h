#pragma once

#include <cstddef>
#include <cstdint>

// Positioned reads and writes that loop over short counts and EINTR: exactly size bytes
// at offset, or false (an error, or the end of the file first).
bool ReadExactly(int fd, void* buffer, std::size_t size, std::uint64_t offset);
bool WriteExactly(int fd, const void* buffer, std::size_t size, std::uint64_t offset);
