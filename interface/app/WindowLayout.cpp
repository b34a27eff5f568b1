#include "interface/app/WindowLayout.h"

#include <algorithm>

namespace {

constexpr int kMaximisedEdge = -8;

}  // namespace

int StoredWindowCoordinate(int value, int desktopEdge)
{
    if (value > desktopEdge || value < kMaximisedEdge || value == kMaximisedEdge)
        return 0;
    return value;
}

int StoredListColumnWidth(int width)
{
    return std::max(width, kMinStoredColumnWidth);
}

namespace {

long long Overlap(const WindowBox& a, const WindowBox& b)
{
    const long long width = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
    const long long height = std::min(a.Y + a.Height, b.Y + b.Height) - std::max(a.Y, b.Y);
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

WindowBox PlaceOnScreens(const WindowBox& saved, const std::vector<WindowBox>& screens)
{
    if (screens.empty())
        return saved;
    const WindowBox* screen = &screens.front();
    long long best = 0;
    for (const WindowBox& candidate : screens) {
        const long long overlap = Overlap(saved, candidate);
        if (overlap > best) {
            best = overlap;
            screen = &candidate;
        }
    }
    WindowBox placed = saved;
    placed.Width = std::min(saved.Width, screen->Width);
    placed.Height = std::min(saved.Height, screen->Height);
    placed.X = std::clamp(saved.X, screen->X, screen->X + screen->Width - placed.Width);
    placed.Y = std::clamp(saved.Y, screen->Y, screen->Y + screen->Height - placed.Height);
    return placed;
}

WindowBox OpeningBox(int wantedWidth, int wantedHeight, const WindowBox& area, int margin, bool wide)
{
    const int roomWidth = std::max(0, area.Width - 2 * margin);
    const int roomHeight = std::max(0, area.Height - 2 * margin);
    const int width = std::min(roomWidth, wide ? std::max(wantedWidth, area.Width / 8 * 7) : wantedWidth);
    const int height = std::min(roomHeight, wantedHeight);
    return {area.X + (area.Width - width) / 2, area.Y + (area.Height - height) / 2, width, height};
}
