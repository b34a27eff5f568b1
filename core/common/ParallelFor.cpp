#include "core/common/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work, unsigned threads)
{
    if (count == 0)
        return;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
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
