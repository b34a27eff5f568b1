#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "core/common/HeapSettings.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator answers instead of the C library's
#else
constexpr bool kOwnAllocator = false;
#endif

// Left alone, the allocator would serve blocks of 20 and 24 MiB from an arena once a mapped
// block of 30 MiB was freed; settled, they are mapped apart and unmapped when freed. (The
// sizes are above any free room earlier cases leave in an arena: a smaller block may be
// served from such room, settled or not.)
TEST(HeapSettingsTest, LargeBlocksStayMappedAfterALargerOneWasFreed)
{
    if (kOwnAllocator)
        GTEST_SKIP() << "the sanitizer's allocator keeps no mapped-block count";
    SettleHeapForLongRuns();
    for (const std::size_t freedFirst : {std::size_t{30} << 20, std::size_t{28} << 20}) {
        void* larger = std::malloc(freedFirst);
        ASSERT_NE(larger, nullptr);
        std::memset(larger, 1, freedFirst);
        std::free(larger);
        for (const std::size_t size : {std::size_t{24} << 20, std::size_t{20} << 20}) {
            const auto mappedBefore = ::mallinfo2().hblks;
            void* block = std::malloc(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(::mallinfo2().hblks, mappedBefore + 1) << size << " after " << freedFirst;
            std::free(block);
            EXPECT_EQ(::mallinfo2().hblks, mappedBefore) << size << " after " << freedFirst;
        }
    }
}

}  // namespace
