#include <gtest/gtest.h>

#include <algorithm>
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

// A slot keeps 32 bits of the hash: hashes that fold alike meet, and a hit is the
// caller's to confirm; hashes that fold apart never do, however large the table grows.
TEST(HashTable64Test, HashesThatFoldAlikeAreBothVisitedAndOthersAreNot)
{
    HashTable64<uint32_t> table;
    constexpr uint32_t kPairs = 3000;
    std::vector<uint64_t> hashes;
    for (uint32_t i = 0; i < kPairs; ++i) {
        const uint64_t low = 0x9e3779b9u * (i + 1);
        const uint64_t high = (uint64_t{i} << 8) | 0x5a;
        hashes.push_back((high << 32) | low);
        hashes.push_back((low << 32) | high);  // the same fold
    }
    for (uint32_t item = 0; item < hashes.size(); ++item)
        table.Insert(hashes[item], item);
    ASSERT_EQ(table.size(), hashes.size());
    for (uint32_t item = 0; item < hashes.size(); ++item) {
        std::vector<uint32_t> visited;
        EXPECT_FALSE(table.Find(hashes[item], [&](uint32_t value) {
            visited.push_back(value);
            return false;
        }));
        std::sort(visited.begin(), visited.end());
        const uint32_t pair = item & ~1u;
        ASSERT_EQ(visited, (std::vector<uint32_t>{pair, pair + 1})) << item;
    }
}

TEST(HashTable64Test, FindsEveryPathOfALargeTableWithFewForeignVisits)
{
    HashTable64<uint32_t> table;
    constexpr uint32_t kItems = 200000;
    const auto path = [](uint32_t item) { return "d" + std::to_string(item % 97) + "/f" + std::to_string(item) + ".txt"; };
    for (uint32_t item = 0; item < kItems; ++item)
        table.Insert(Hash64(path(item)), item);
    std::size_t foreign = 0;
    for (uint32_t item = 0; item < kItems; ++item) {
        EXPECT_TRUE(table.Find(Hash64(path(item)), [&](uint32_t value) {
            foreign += value != item;
            return value == item;
        })) << item;
    }
    EXPECT_FALSE(table.Find(Hash64(path(kItems)), [&](uint32_t value) { return path(value) == path(kItems); }));
    EXPECT_LT(foreign, 50u);  // 32 bits of hash: some 5 expected among 200,000 items
}
