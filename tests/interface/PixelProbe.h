#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/image.h>
#include <wx/listctrl.h>

// Drawing into a picture and reading its pixels back, for tests of painting code.
namespace gui {

// Whether `list` can be scrolled sideways: its columns are wider than its view (GTK is
// asked through the symbols the program already runs on; the tests build without its
// headers).
inline bool ScrollsSideways(wxWindow* list)
{
    using Adjustment = void* (*)(void* scrolled);
    using Value = double (*)(void* adjustment);
    static const auto horizontal =
        reinterpret_cast<Adjustment>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_hadjustment"));
    static const auto upper = reinterpret_cast<Value>(::dlsym(RTLD_DEFAULT, "gtk_adjustment_get_upper"));
    static const auto page = reinterpret_cast<Value>(::dlsym(RTLD_DEFAULT, "gtk_adjustment_get_page_size"));
    if (!horizontal || !upper || !page || !list->GetHandle())
        return false;
    void* adjustment = horizontal(list->GetHandle());
    return adjustment && upper(adjustment) > page(adjustment) + 0.5;
}

// The root window's pixels of a screen rectangle, read on a connection of their own.
std::vector<unsigned long> ScreenPixels(int x, int y, int width, int height);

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

// The colour the screen shows most at the left and right edges of page tab `index`, beside
// its picture, over the middle of the item's height.
inline unsigned long TabEdgeColour(wxListView* list, int index)
{
    wxRect rect;
    list->GetItemRect(index, rect);
    const wxPoint at = list->ClientToScreen(wxPoint(0, rect.y + rect.height / 3));
    const int edge = list->FromDIP(6);
    std::map<unsigned long, int> counts;
    for (int x : {at.x + edge, at.x + list->GetClientSize().x - edge - 1})
        for (unsigned long pixel : gui::ScreenPixels(x, at.y, 1, rect.height / 3))
            ++counts[pixel & 0xFFFFFF];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

// How a control looks on screen, as the X server shows it: the colour most of its pixels
// have (a button's fill) and the lightness of its darkest pixel (its label's ink). Its
// window goes on top first, and `settle` lets it paint.
struct OnScreen {
    std::string fill;
    int darkest = 255;
    std::string ink;  // the colour that differs most in lightness from the fill
};

// The contrast ratio of two "r,g,b" colours as the accessibility guidelines measure it:
// from 1 (the same lightness) to 21 (black on white).
inline double ContrastRatio(const std::string& first, const std::string& second)
{
    const auto luminance = [](const std::string& rgb) {
        int channel[3] = {0, 0, 0};
        std::sscanf(rgb.c_str(), "%d,%d,%d", &channel[0], &channel[1], &channel[2]);
        const double weight[3] = {0.2126, 0.7152, 0.0722};
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const double c = channel[i] / 255.0;
            sum += weight[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Moves the pointer off `controls`, where an earlier test may have left it: a control under
// the pointer shows its hover look.
inline void PointerOff(std::initializer_list<wxWindow*> controls)
{
    wxRect covered;
    for (wxWindow* control : controls)
        covered.Union(control->GetScreenRect());
    if (covered.Contains(wxGetMousePosition()))
        wxUIActionSimulator().MouseMove(covered.x >= 20 ? covered.x - 20 : covered.GetRight() + 20, covered.y);
}

inline OnScreen LookOf(wxWindow* control, const std::function<void()>& settle)
{
    wxGetTopLevelParent(control)->Raise();
    const wxRect area = control->GetScreenRect();
    settle();
    std::map<std::string, int> counts;
    OnScreen look;
    for (const unsigned long pixel : ScreenPixels(area.x, area.y, area.width, area.height)) {
        const int red = static_cast<int>((pixel >> 16) & 0xFF);
        const int green = static_cast<int>((pixel >> 8) & 0xFF);
        const int blue = static_cast<int>(pixel & 0xFF);
        ++counts[std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue)];
        look.darkest = std::min(look.darkest, (red + green + blue) / 3);
    }
    if (!counts.empty())
        look.fill = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                    })->first;
    double farthest = 0;
    for (const auto& [rgb, count] : counts)
        if (const double ratio = ContrastRatio(rgb, look.fill); ratio > farthest) {
            farthest = ratio;
            look.ink = rgb;
        }
    return look;
}

}  // namespace gui
