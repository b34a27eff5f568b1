// Fitting a list's shown columns into its width: nothing changes while they fit; when they
// do not, every header stays whole, the title gives up width last and the others in
// proportion to what they have above their headers.

#include <numeric>

#include <gtest/gtest.h>

#include "interface/ColumnFit.h"

namespace {

int Sum(const std::vector<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

TEST(ColumnFitTest, FittingColumnsKeepOthersGiveWidthAboveTheirHeaders)
{
    const struct {
        const char* name;
        std::vector<int> widths, minimums;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {"fits", {100, 100, 100}, {80, 120, 90}, 400, {100, 100, 100}},
        {"exactly fits", {196, 298}, {100, 130}, 494, {196, 298}},
        // The first-run widths of the job list in the window's first size: the narrow
        // header is widened, the columns after the title give up width first.
        {"first run", {196, 298, 140, 164, 122}, {100, 136, 177, 166, 100}, 800, {196, 158, 177, 166, 103}},
        {"title last", {196, 298, 140, 164, 122}, {100, 136, 177, 166, 100}, 760, {181, 136, 177, 166, 100}},
        {"only minimums left", {300, 300}, {200, 250}, 100, {200, 250}},
        {"one column", {500}, {120}, 300, {300}},
        {"rounding", {101, 101, 101, 101}, {100, 100, 100, 100}, 402, {101, 100, 100, 101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> fitted = FitColumnWidths(c.widths, c.minimums, c.available);
        EXPECT_EQ(fitted, c.expected);
        for (size_t i = 0; i < fitted.size(); ++i)
            EXPECT_GE(fitted[i], std::min(c.widths[i], c.minimums[i])) << i;
        if (Sum(c.minimums) <= c.available)
            EXPECT_LE(Sum(fitted), c.available);
    }
}

}  // namespace
