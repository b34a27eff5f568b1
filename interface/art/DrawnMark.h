#pragma once

#include <functional>

#include <wx/bitmap.h>
#include <wx/graphics.h>

// A picture `size` pixels square on a transparent ground, drawn by `draw` with antialiasing.
// Without a graphics context the picture stays empty.
wxBitmap DrawnMark(int size, const std::function<void(wxGraphicsContext& gc)>& draw);
