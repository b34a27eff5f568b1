#include <cstdlib>

#include <gtest/gtest.h>

#include "interface/app/WindowLayout.h"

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

// A remembered window opens wholly on a screen: the one it overlaps most, else the
// primary; too large a window is shrunk to that screen.
TEST(WindowLayoutTest, PlacesARememberedWindowOnAScreen)
{
    const std::vector<WindowBox> screens = {{0, 0, 1600, 1000}, {1600, 200, 1280, 1024}};
    struct Case { const char* name; WindowBox saved; WindowBox placed; };
    const Case cases[] = {
        {"inside the primary", {100, 80, 900, 700}, {100, 80, 900, 700}},
        {"inside the second", {1700, 300, 800, 600}, {1700, 300, 800, 600}},
        {"past the primary's right edge", {1000, 50, 900, 700}, {700, 50, 900, 700}},
        {"mostly on the second, above its top", {1800, 100, 800, 600}, {1800, 200, 800, 600}},
        {"slightly off the left edge", {-5, 10, 900, 700}, {0, 10, 900, 700}},
        {"on no screen (a removed monitor)", {5000, 3000, 800, 600}, {800, 400, 800, 600}},
        {"far off to the upper left", {-32000, -32000, 640, 480}, {0, 0, 640, 480}},
        {"larger than the screen", {-100, -100, 2000, 1200}, {0, 0, 1600, 1000}},
        {"larger than the second, on it", {1650, 250, 1500, 1500}, {1600, 200, 1280, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowBox placed = PlaceOnScreens(c.saved, screens);
        EXPECT_EQ(placed.X, c.placed.X);
        EXPECT_EQ(placed.Y, c.placed.Y);
        EXPECT_EQ(placed.Width, c.placed.Width);
        EXPECT_EQ(placed.Height, c.placed.Height);
    }
    EXPECT_EQ(PlaceOnScreens({5000, 5000, 10, 10}, {}), (WindowBox{5000, 5000, 10, 10})) << "no screens known";
}

// A new window opens within its screen's usable area with a margin round it, centred; the
// main window is widened on a wide screen, a dialog keeps the width it asked for.
TEST(WindowLayoutTest, OpensWithinTheWorkAreaWithAMargin)
{
    struct Case { const char* name; int width, height; WindowBox area; bool wide; WindowBox opened; };
    const Case cases[] = {
        {"main window, laptop under a 24 px panel", 1068, 938, {0, 24, 1366, 744}, true, {0, 0, 1190, 712}},
        {"main window, 1600 x 1000 without a panel", 1068, 938, {0, 0, 1600, 1000}, true, {0, 0, 1400, 938}},
        {"main window, small screen narrower than wanted", 1068, 938, {0, 0, 1024, 600}, true, {0, 0, 992, 568}},
        {"main window, screen right of another", 1068, 938, {1920, 0, 1366, 768}, true, {0, 0, 1190, 736}},
        {"dialog keeps its width on a wide screen", 1000, 650, {0, 0, 1600, 1000}, false, {0, 0, 1000, 650}},
        {"dialog taller than a laptop's work area", 1000, 900, {0, 24, 1366, 744}, false, {0, 0, 1000, 712}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowBox opened = OpeningBox(c.width, c.height, c.area, 16, c.wide);
        EXPECT_EQ(opened.Width, c.opened.Width);
        EXPECT_EQ(opened.Height, c.opened.Height);
        EXPECT_GE(opened.X, c.area.X + 16);
        EXPECT_GE(opened.Y, c.area.Y + 16);
        EXPECT_LE(opened.X + opened.Width, c.area.X + c.area.Width - 16);
        EXPECT_LE(opened.Y + opened.Height, c.area.Y + c.area.Height - 16);
        EXPECT_LE(std::abs((opened.X - c.area.X) - (c.area.X + c.area.Width - opened.X - opened.Width)), 1)
            << "centred across";
    }
}

}  // namespace
