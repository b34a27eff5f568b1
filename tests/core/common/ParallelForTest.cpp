#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/common/ParallelFor.h"

namespace {

std::set<std::string> ThreadsOfProcess()
{
    std::set<std::string> tasks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        tasks.insert(task.path().filename().string());
    return tasks;
}

std::vector<int> AllowedCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    EXPECT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cores.push_back(cpu);
    return cores;
}

// How many threads ParallelFor runs beside the caller for `count` items: every helper
// is held on its first item until the caller, on its own first item, has counted them.
std::size_t HelpersStarted(std::size_t count, unsigned threads)
{
    const std::set<std::string> before = ThreadsOfProcess();
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable counted;
    bool done = false;
    std::set<std::string> during;
    ParallelFor(count, [&](std::size_t) {
        std::unique_lock guard(lock);
        if (std::this_thread::get_id() == caller) {
            if (!done)
                during = ThreadsOfProcess();
            done = true;
            counted.notify_all();
        } else {
            counted.wait(guard, [&] { return done; });
        }
    }, threads);
    // Threads new since `before`; one that an earlier test left ending is not counted.
    return static_cast<std::size_t>(std::count_if(during.begin(), during.end(),
                                                  [&](const std::string& task) { return before.count(task) == 0; }));
}

TEST(ParallelForTest, EveryIndexRunsOnce)
{
    struct Case {
        std::size_t count;
        unsigned threads;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{7, 3}, Case{1000, 0}, Case{1000, 1}, Case{5, 64}}) {
        std::vector<std::atomic<int>> runs(c.count);
        ParallelFor(c.count, [&](std::size_t i) { ++runs[i]; }, c.threads);
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& n) { return n == 1; }))
            << c.count << " items on " << c.threads << " threads";
    }
}

// By default no more threads are started than the cores the process may run on: on a
// machine shared through affinity masks, more would only wait, each with its buffers.
TEST(ParallelForTest, DefaultThreadsFollowTheAffinityMask)
{
    const std::vector<int> cores = AllowedCores();
    EXPECT_EQ(UsableCores(), cores.size());
    EXPECT_EQ(HelpersStarted(1000, 0), cores.size() - 1);
    EXPECT_EQ(HelpersStarted(1000, 3), 2u) << "an asked number stands";
    EXPECT_EQ(HelpersStarted(2, 0), std::min<std::size_t>(cores.size(), 2) - 1) << "never more than the items";
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}}) {
        if (cores.size() < count)
            continue;
        std::size_t usable = 0;
        std::size_t helpers = 99;
        std::thread([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < count; ++i)
                CPU_SET(cores[i], &some);
            if (::sched_setaffinity(0, sizeof some, &some) == 0) {
                usable = UsableCores();
                helpers = HelpersStarted(1000, 0);
            }
        }).join();
        EXPECT_EQ(usable, count);
        EXPECT_EQ(helpers, count - 1) << count << " cores";
    }
}

}  // namespace
