#include "core/app/WindowLayout.h"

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
