#pragma once

#include <vector>

// Values the main window stores for its layout (window position, list column widths).
// Pure functions: the window reads its state and passes it in.

// A window edge coordinate as stored: 0 when it lies beyond the desktop's far edge
// (`desktopEdge`, the right or bottom) or left of -8 (a minimised window sits far off
// screen), and 0 for exactly -8 (a maximised window's border); anything else unchanged,
// negative values from -7 up included.
int StoredWindowCoordinate(int value, int desktopEdge);

// A list column's width as stored: at least kMinStoredColumnWidth.
inline constexpr int kMinStoredColumnWidth = 50;
int StoredListColumnWidth(int width);

// A window's or a screen's rectangle in desktop coordinates.
struct WindowBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const WindowBox&) const = default;
};

// Where a window remembered at `saved` opens on the current screens (their usable areas,
// the primary first): on the screen it overlaps most, else on the primary one, shrunk to
// fit that screen and moved just enough to lie wholly on it. No screens: unchanged.
WindowBox PlaceOnScreens(const WindowBox& saved, const std::vector<WindowBox>& screens);

// The size a window that wants `wanted` opens at in the usable area `area` of its screen:
// no wider or taller than the area less a `margin` on each side (a screen smaller than the
// window leaves room round it, so it never reads as maximised); a `wide` window (the main
// window's lists) takes at least seven eighths of the area's width, so columns show their
// values on a wide screen.
inline constexpr int kWindowMargin = 16;  // device-independent pixels
WindowBox OpeningBox(int wantedWidth, int wantedHeight, const WindowBox& area, int margin, bool wide);
