#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/HashTable64.h"

TEST(HashTable64Test, KeepsEveryItemOfAHashThroughGrowth)
{
    // Items share a handful of hashes, so every lookup has to walk past the others.
    HashTable64<uint32_t> table;
    constexpr uint32_t kItems = 5000;
    const auto hashOf = [](uint32_t item) { return uint64_t{item % 3} + 1; };
    for (uint32_t item = 0; item < kItems; ++item)
        table.Insert(hashOf(item), item);
    EXPECT_EQ(table.size(), kItems);

    for (const uint32_t wanted : {0u, 1u, 2u, 2500u, kItems - 1}) {
        SCOPED_TRACE(wanted);
        std::size_t visited = 0;
        EXPECT_TRUE(table.Find(hashOf(wanted), [&](uint32_t item) {
            EXPECT_EQ(hashOf(item), hashOf(wanted));
            ++visited;
            return item == wanted;
        }));
        EXPECT_LE(visited, kItems / 3 + 1);
    }
    std::vector<char> seen(kItems, 0);
    table.Find(hashOf(1), [&](uint32_t item) {
        ++seen[item];
        return false;
    });
    for (uint32_t item = 0; item < kItems; ++item)
        EXPECT_EQ(seen[item], hashOf(item) == hashOf(1) ? 1 : 0) << item;
    EXPECT_FALSE(table.Contains(99));
    table.clear();
    EXPECT_FALSE(table.Contains(hashOf(0)));
}

TEST(HashTable64Test, HashesOfBytesAreNeverTheFreeMark)
{
    for (const std::string& bytes : {std::string(), std::string("a"), std::string(1000, 'x'), std::string("\0", 1)})
        EXPECT_NE(Hash64(bytes), 0u);
    EXPECT_NE(Hash64("d1/d2/a.txt"), Hash64("d1/d2/b.txt"));
}
