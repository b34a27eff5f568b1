#include <gtest/gtest.h>

#include "core/app/WindowLayout.h"

namespace {

TEST(WindowLayoutTest, StoredCoordinatesAndWidths)
{
    struct Case { const char* name; int value; int edge; int stored; };
    const Case coordinates[] = {
        {"on screen", 120, 1600, 120},        {"maximised border", -8, 1600, 0},
        {"slightly left of the desktop", -5, 1600, -5}, {"just inside the limit", -7, 1600, -7},
        {"one past the limit", -9, 1600, 0},  {"minimised far off screen", -32000, 1600, 0},
        {"on the far edge", 1600, 1600, 1600}, {"beyond the far edge", 1601, 1600, 0},
    };
    for (const Case& c : coordinates) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoredWindowCoordinate(c.value, c.edge), c.stored);
    }
    const int widths[][2] = {{20, 50}, {0, 50}, {50, 50}, {51, 51}, {300, 300}};
    for (const auto& [width, stored] : widths)
        EXPECT_EQ(StoredListColumnWidth(width), stored) << width;
}

}  // namespace
