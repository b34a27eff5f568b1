#pragma once

#include <cstddef>

// Blocks of at least this size that find no free room in an arena are mapped from the
// system one by one, and go back to it when freed.
constexpr std::size_t kMappedBlockBytes = 256 << 10;

// Settles how the C library's allocator serves the process; called once by the
// program's entry, before any thread starts. Large blocks (compression, checksum and read
// buffers, pages of a task log) are always mapped apart. Left to itself the allocator
// raises that limit to the largest mapped block freed so far, and from then on such
// buffers come from the threads' arenas, which keep what they held at their fullest:
// over a run of a million small files that alone added some 20-30 MiB of resident memory.
void SettleHeapForLongRuns();
