#pragma once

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
