// The window library's part of InterfaceManager: the colour-scheme tables and the
// taskbar measurement that places the progress windows.

#include <optional>

#include <gtest/gtest.h>

#include "core/foundation/InterfaceManager.h"
#include "core/settings/ConfigManager.h"
#include "interface/app/ScreenRect.h"
#include "interface/art/SchemeColour.h"
#include "platform/Service.h"

namespace {

TEST(InterfaceManagerLook, ColourTables)
{
    struct Case {
        long index;
        SchemeColour scheme;
        SchemeColour accent;
    };
    const Case cases[] = {
        {0, {216, 216, 216, 255}, {140, 199, 224, 255}}, {1, {255, 255, 255, 0}, {57, 181, 74, 255}},
        {2, {255, 255, 255, 255}, {141, 198, 63, 255}},  {3, {255, 255, 255, 255}, {215, 21, 117, 255}},
        {4, {255, 255, 255, 255}, {255, 215, 82, 255}},  {5, {255, 255, 255, 255}, {222, 115, 173, 255}},
        {9, {255, 255, 255, 255}, {255, 255, 255, 255}}, {-1, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(InterfaceManager::GetSchemeColour(c.index), c.scheme);
        EXPECT_EQ(InterfaceManager::GetAccentColour(c.index), c.accent);
    }
    // Read defaults while the keys are missing: scheme 1, accent 4.
    ConfigManager fresh;
    ScopedInstance<ConfigManager> useFresh{fresh};
    EXPECT_EQ(InterfaceManager::GetCurrentSchemeColour(), (SchemeColour{255, 255, 255, 0}));
    EXPECT_EQ(InterfaceManager::GetCurrentAccentColour(), (SchemeColour{255, 215, 82, 255}));
}

TEST(InterfaceManagerLook, TaskbarOffsetsForEachTaskbarEdge)
{
    constexpr int kRight = 1920, kBottom = 1080, kWidth = 400;
    struct Case {
        const char* name;
        std::optional<ScreenRect> taskbar;
        int x, y;
    };
    const Case cases[] = {
        {"bottom", ScreenRect{0, 1040, 1920, 1080}, 1920 - 400, 40},
        {"top", ScreenRect{0, 0, 1920, 40}, 1920 - 400, 0},
        {"left", ScreenRect{0, 0, 60, 1080}, 1920 - 400, 0},
        {"right", ScreenRect{1860, 0, 1920, 1080}, 1860 - 400, 0},
        {"none", std::nullopt, 0, 0},
        {"floating", ScreenRect{100, 100, 500, 140}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InterfaceManager::GetTaskbarOffsetX(kWidth, kRight, kBottom, c.taskbar), c.x);
        EXPECT_EQ(InterfaceManager::GetTaskbarOffsetY(kWidth, kRight, kBottom, c.taskbar), c.y);
    }
}

}  // namespace
