#include "core/common/ParallelFor.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

unsigned UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work, unsigned threads)
{
    if (count == 0)
        return;
    // Threads beyond the cores the process may use only wait, each holding its buffers.
    if (threads == 0)
        threads = UsableCores();
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::atomic<std::size_t> next{0};
    const auto run = [&]() {
        try {
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        } catch (...) {
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (...) {
            break;  // fewer threads share the work
        }
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
}
