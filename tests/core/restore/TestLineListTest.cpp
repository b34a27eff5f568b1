#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/restore/TestLines.h"

namespace {

using K = TestLineKind;

// Every line keeps its own kind and text, however the kinds follow each other: alone,
// in long runs, alternating, at the start and the end of the list, and in a copy.
TEST(TestLineListTest, EveryLineKeepsItsKind)
{
    const std::vector<std::vector<K>> cases = {
        {},
        {K::Bad},
        {K::Header, K::Log, K::Good, K::Bad},
        {K::Good, K::Good, K::Good, K::Bad, K::Good, K::Good},
        {K::Log, K::Header, K::Log, K::Header, K::Log},
        {K::Bad, K::Bad, K::Log, K::Log, K::Log, K::Header},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::vector<K> kinds = cases[c];
        if (c == cases.size() - 1)
            kinds.insert(kinds.begin() + 2, 50000, K::Good);  // one long run inside
        TestLineList list;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            list.push_back({kinds[i], wxString::Format("line %zu", i)});
        const TestLineList copy = list;
        ASSERT_EQ(list.size(), kinds.size()) << c;
        EXPECT_EQ(list.empty(), kinds.empty()) << c;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            ASSERT_EQ(list[i].Kind, kinds[i]) << c << " line " << i;
            ASSERT_EQ(copy[i].Kind, kinds[i]) << c << " line " << i;
            ASSERT_EQ(list[i].Text, wxString::Format("line %zu", i)) << c;
        }
        std::size_t i = 0;
        for (const TestLine& line : list)
            ASSERT_EQ(line.Kind, kinds[i++]) << c;
        EXPECT_EQ(list.Texts().size(), kinds.size()) << c;
    }
}

}  // namespace
