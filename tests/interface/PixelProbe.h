#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/toplevel.h>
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

// How a control looks on screen: the colour most of its pixels have (a button's fill) and
// the lightness of its darkest pixel (its label's ink). Its window goes on top first, and
// `settle` lets it paint.
struct OnScreen {
    std::string fill;
    int darkest = 255;
};

inline OnScreen LookOf(wxWindow* control, const std::function<void()>& settle)
{
    wxGetTopLevelParent(control)->Raise();
    settle();
    const wxRect area = control->GetScreenRect();
    wxBitmap picture(area.width, area.height, 24);
    {
        wxMemoryDC memory(picture);
        wxScreenDC screen;
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    const wxImage image = picture.ConvertToImage();
    std::map<std::string, int> counts;
    OnScreen look;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            ++counts[At(image, x, y)];
            look.darkest = std::min(look.darkest, (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3);
        }
    look.fill = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                })->first;
    return look;
}

}  // namespace gui
