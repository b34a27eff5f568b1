#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/popupwin.h>
#include <wx/stattext.h>

#include "tests/interface/GuiTestSupport.h"

// Looking at a shown tip (a rich tool tip) on the screen: can its texts be read?
namespace gui {

// The shown pop-up among `window`'s children (a tip is a child of the window it points at).
inline wxPopupTransientWindow* ShownPopup(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* popup = dynamic_cast<wxPopupTransientWindow*>(child); popup && popup->IsShown())
            return popup;
    return nullptr;
}

inline void AddLabels(wxWindow* window, std::vector<wxStaticText*>& labels)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            labels.push_back(label);
        AddLabels(child, labels);
    }
}

inline int Luma(unsigned long pixel)
{
    return static_cast<int>((2126 * ((pixel >> 16) & 0xff) + 7152 * ((pixel >> 8) & 0xff) + 722 * (pixel & 0xff)) /
                            10000);
}

// How far the inkiest pixel of a screen area is from the area's commonest (background)
// brightness, 0 to 255.
inline int InkContrast(const wxRect& area)
{
    std::map<int, int> counts;
    for (unsigned long pixel : ScreenPixels(area.x, area.y, area.width, area.height))
        ++counts[Luma(pixel)];
    int background = 0;
    int most = -1;
    for (const auto& [luma, count] : counts)
        if (count > most) {
            most = count;
            background = luma;
        }
    int contrast = 0;
    for (const auto& [luma, count] : counts)
        contrast = std::max(contrast, std::abs(luma - background));
    return contrast;
}

// With HARBELL_SCREENSHOT_DIR set, saves what the screen shows in `area` there as
// `name`.png (ImageMagick's import reads the screen), for a person to look at.
inline void SaveScreenArea(const std::string& name, const wxRect& area)
{
    const char* folder = std::getenv("HARBELL_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    RunTool({"import", "-window", "root", "-crop",
             std::to_string(area.width) + "x" + std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
                 std::to_string(area.y),
             "+repage", std::string(folder) + "/" + name + ".png"});
}

// Waits for the tip shown over `target`, checks that each of its texts stands out from the
// tip's background and is wide enough for all of it, closes it, and returns the texts.
inline std::vector<std::string> ExpectReadableTip(wxWindow* target, const std::string& shotName = "tip")
{
    using namespace std::chrono_literals;
    std::vector<std::string> texts;
    wxPopupTransientWindow* tip = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (tip = ShownPopup(target)) != nullptr; }, 10s)) << "no tip shown";
    if (!tip)
        return texts;
    PumpFor(300ms);  // drawn
    SaveScreenArea(shotName, tip->GetScreenRect().Inflate(60).Intersect(wxRect(wxGetDisplaySize())));
    std::vector<wxStaticText*> labels;
    AddLabels(tip, labels);
    for (wxStaticText* label : labels) {
        texts.push_back(label->GetLabel().utf8_string());
        SCOPED_TRACE(texts.back());
        wxClientDC dc(label);
        dc.SetFont(label->GetFont());
        EXPECT_LE(dc.GetTextExtent(label->GetLabel()).x, label->GetClientSize().x) << "the text is cut";
        EXPECT_GE(InkContrast(label->GetScreenRect()), 100) << "the text does not stand out";
    }
    tip->Dismiss();
    return texts;
}

}  // namespace gui
