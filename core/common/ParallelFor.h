#pragma once

#include <cstddef>
#include <functional>

// The cores this process may run on (its affinity mask), at least 1.
unsigned UsableCores();

// Calls work(i) for every i in [0, count) on a few threads (one per usable core by
// default, never more than count), each index at most once, and returns when all are done.
// work should not throw: an exception ends that thread's share (its index is lost) and
// the other threads take the rest. When no thread can be started the caller's thread
// does all the work.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work, unsigned threads = 0);
