#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "core/common/UniqueFd.h"

// Positioned reads and writes for the patch code that loop over short counts and EINTR.
// Exactly size bytes at offset, or false (error or end of file first).
bool ReadExactly(int fd, void* buffer, std::size_t size, std::uint64_t offset);
bool WriteExactly(int fd, const void* buffer, std::size_t size, std::uint64_t offset);

// Size of a regular file, or -1 (also for anything that is not a regular file).
std::int64_t RegularFileSize(int fd);

// CRC-32 of the file's bytes as eight lower-case hexadecimal digits, read through
// the given buffer; empty when a read fails.
wxString FileCrc32Text(int fd, char* buffer, std::size_t bufferSize);
