#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <vector>

#include "core/common/zip/ZipThreadPool.h"

namespace {

// The cores counted are those the calling thread may run on, not all the machine has.
TEST(ZipThreadPoolTest, UsableCoresFollowTheAffinityMask)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cores.push_back(cpu);
    EXPECT_EQ(ZipThreadPool::UsableCores(), cores.size());
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}}) {
        if (cores.size() < count)
            continue;
        unsigned seen = 0;
        std::thread([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < count; ++i)
                CPU_SET(cores[i], &some);
            if (::sched_setaffinity(0, sizeof some, &some) == 0)
                seen = ZipThreadPool::UsableCores();
        }).join();
        EXPECT_EQ(seen, count);
    }
}

}  // namespace
