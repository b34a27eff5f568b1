#pragma once

#include <functional>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

// Drawing into a picture and reading its pixels back, for tests of painting code.
namespace gui {

inline std::string Rgb(const wxColour& colour)
{
    return colour.IsOk() ? std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," +
                               std::to_string(colour.Blue())
                         : "invalid";
}

constexpr const char* kProbeBackground = "255,0,255";

// Draws into a `width` x `height` picture first filled with magenta; the pixels after.
inline wxImage Draw(const std::function<void(wxDC&)>& draw, int width = 200, int height = 100)
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

inline std::string At(const wxImage& image, int x, int y)
{
    return std::to_string(image.GetRed(x, y)) + "," + std::to_string(image.GetGreen(x, y)) + "," +
           std::to_string(image.GetBlue(x, y));
}

// A picture of one colour.
inline wxBitmap Solid(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

}  // namespace gui
