#pragma once

// A rectangle in screen coordinates, edges inclusive of left/top and exclusive of right/bottom.
struct ScreenRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};
