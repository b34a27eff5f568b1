#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "core/common/PositionedIo.h"
#include "core/common/UniqueFd.h"


// Size of a regular file, or -1 (also for anything that is not a regular file).
std::int64_t RegularFileSize(int fd);

// CRC-32 of the file's bytes as eight lower-case hexadecimal digits, read through
// the given buffer; empty when a read fails.
wxString FileCrc32Text(int fd, char* buffer, std::size_t bufferSize);
