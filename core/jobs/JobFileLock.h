#pragma once

#include <mutex>

// Serialises the writes of job files and bundles: one file write at a time, so two
// saves of the same job never interleave. Held only around the write itself.
std::mutex& JobFileWriteLock();
