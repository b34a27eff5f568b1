#include <gtest/gtest.h>

#include <wx/ribbon/bar.h>

#include "interface/CustomRibbonArt.h"
#include "interface/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"

namespace {

using gui::At;
using gui::Draw;
using gui::kProbeBackground;
using gui::Rgb;

// The provider's colours for the default scheme (white, (140,199,224), black), by the
// toolkit's colour names, and its metrics.
TEST(RibbonArtTest, DefaultSchemeColoursAndMetrics)
{
    HarbellRibbonArtProvider art;
    struct Case { const char* name; int id; const char* rgb; };
    const Case colours[] = {
        {"page background", wxRIBBON_ART_PAGE_BACKGROUND_COLOUR, "255,255,255"},
        {"page background top", wxRIBBON_ART_PAGE_BACKGROUND_TOP_COLOUR, "255,255,255"},
        {"tab active background", wxRIBBON_ART_TAB_ACTIVE_BACKGROUND_COLOUR, "255,255,255"},
        {"tab control background", wxRIBBON_ART_TAB_CTRL_BACKGROUND_COLOUR, "255,255,255"},
        {"tab label", wxRIBBON_ART_TAB_LABEL_COLOUR, "20,20,20"},
        {"panel label", wxRIBBON_ART_PANEL_LABEL_COLOUR, "20,20,20"},
        {"button bar label", wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR, "20,20,20"},
        {"tab border", wxRIBBON_ART_TAB_BORDER_COLOUR, "152,152,152"},
        {"page border", wxRIBBON_ART_PAGE_BORDER_COLOUR, "152,152,152"},
        {"panel border", wxRIBBON_ART_PANEL_BORDER_COLOUR, "152,152,152"},
        {"gallery border", wxRIBBON_ART_GALLERY_BORDER_COLOUR, "152,152,152"},
        {"toolbar border", wxRIBBON_ART_TOOLBAR_BORDER_COLOUR, "152,152,152"},
        {"tab hover background top", wxRIBBON_ART_TAB_HOVER_BACKGROUND_TOP_COLOUR, "203,203,203"},
        {"button bar hover border", wxRIBBON_ART_BUTTON_BAR_HOVER_BORDER_COLOUR, "155,206,228"},
        {"button bar hover background", wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_COLOUR, "100,193,231"},
        {"panel hover label", wxRIBBON_ART_PANEL_HOVER_LABEL_COLOUR, "0,0,0"},
        {"gallery button disabled face", wxRIBBON_ART_GALLERY_BUTTON_DISABLED_FACE_COLOUR, "128,128,128"},
    };
    for (const Case& c : colours)
        EXPECT_EQ(Rgb(art.GetColour(c.id)), c.rgb) << c.name;
    EXPECT_EQ(Rgb(art.GetButtonHoverFillColour()), "225,240,247");

    const std::pair<int, int> metrics[] = {
        {wxRIBBON_ART_TAB_SEPARATION_SIZE, 3},          {wxRIBBON_ART_PAGE_BORDER_LEFT_SIZE, 2},
        {wxRIBBON_ART_PAGE_BORDER_TOP_SIZE, 1},          {wxRIBBON_ART_PAGE_BORDER_RIGHT_SIZE, 2},
        {wxRIBBON_ART_PAGE_BORDER_BOTTOM_SIZE, 3},       {wxRIBBON_ART_PANEL_X_SEPARATION_SIZE, 1},
        {wxRIBBON_ART_PANEL_Y_SEPARATION_SIZE, 1},       {wxRIBBON_ART_TOOL_GROUP_SEPARATION_SIZE, 3},
        {wxRIBBON_ART_GALLERY_BITMAP_PADDING_LEFT_SIZE, 4}, {wxRIBBON_ART_GALLERY_BITMAP_PADDING_RIGHT_SIZE, 4},
        {wxRIBBON_ART_GALLERY_BITMAP_PADDING_TOP_SIZE, 4},  {wxRIBBON_ART_GALLERY_BITMAP_PADDING_BOTTOM_SIZE, 4},
    };
    for (const auto& [id, value] : metrics)
        EXPECT_EQ(art.GetMetric(id), value) << id;
    EXPECT_EQ(art.GetFlags(), 0);
}

// A grey primary gives greys in every primary rule; the scheme reads back as set; a clone
// has the source's colours but the default scheme's hover fill.
TEST(RibbonArtTest, SchemesGreysAndClones)
{
    HarbellRibbonArtProvider art;
    const wxColour primary(216, 216, 216), secondary(10, 120, 200, 128), tertiary(1, 2, 3);
    art.SetColourScheme(primary, secondary, tertiary);
    wxColour p, s, t;
    art.GetColourScheme(&p, &s, &t);
    EXPECT_EQ(p, primary);
    EXPECT_EQ(s, secondary);
    EXPECT_EQ(s.Alpha(), 128);
    EXPECT_EQ(t, tertiary);
    art.GetColourScheme(nullptr, &s, nullptr);
    for (int id : {wxRIBBON_ART_TAB_SEPARATOR_COLOUR, wxRIBBON_ART_PAGE_BACKGROUND_GRADIENT_COLOUR,
                   wxRIBBON_ART_PANEL_ACTIVE_BACKGROUND_COLOUR, wxRIBBON_ART_GALLERY_BUTTON_DISABLED_BACKGROUND_COLOUR}) {
        const wxColour c = art.GetColour(id);
        EXPECT_TRUE(c.Red() == c.Green() && c.Green() == c.Blue()) << id << " " << Rgb(c);
    }
    const wxColour hoverFill = art.GetButtonHoverFillColour();
    EXPECT_NE(Rgb(hoverFill), "225,240,247");

    std::unique_ptr<wxRibbonArtProvider> copy(art.Clone());
    auto* clone = dynamic_cast<HarbellRibbonArtProvider*>(copy.get());
    ASSERT_NE(clone, nullptr);
    for (int id : {wxRIBBON_ART_TAB_SEPARATOR_COLOUR, wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_COLOUR,
                   wxRIBBON_ART_PAGE_BORDER_COLOUR, wxRIBBON_ART_PANEL_LABEL_COLOUR})
        EXPECT_EQ(clone->GetColour(id), art.GetColour(id)) << id;
    EXPECT_EQ(Rgb(clone->GetButtonHoverFillColour()), "225,240,247");
}

// The flat shapes: an active tab's fill and square outline, a hovered or active button's
// outline and fill, and the same flat fill behind button bars and toolbars.
TEST(RibbonArtTest, DrawsFlatTabsButtonsAndBackgrounds)
{
    HarbellRibbonArtProvider art;
    art.SetColourScheme(wxColour(200, 120, 60), wxColour(140, 199, 224), *wxBLACK);
    const std::string tabFill = Rgb(art.GetColour(wxRIBBON_ART_TAB_ACTIVE_BACKGROUND_COLOUR));
    const std::string tabBorder = Rgb(art.GetColour(wxRIBBON_ART_TAB_BORDER_COLOUR));
    ASSERT_NE(tabFill, tabBorder);

    wxRibbonPageTabInfo tab;
    tab.rect = wxRect(10, 0, 100, 24);
    tab.active = true;
    wxImage image = Draw([&](wxDC& dc) { art.DrawTab(dc, nullptr, tab); });
    EXPECT_EQ(At(image, 60, 12), tabFill);
    EXPECT_EQ(At(image, 12, 1), tabFill);
    EXPECT_EQ(At(image, 11, 10), tabBorder) << "left edge";
    EXPECT_EQ(At(image, 60, 0), tabBorder) << "top edge";
    EXPECT_EQ(At(image, 109, 10), tabBorder) << "right edge";
    EXPECT_EQ(At(image, 10, 10), kProbeBackground) << "nothing left of the outline";
    EXPECT_EQ(At(image, 60, 23), tabFill) << "no bottom edge";
    tab.active = false;
    tab.hovered = true;
    EXPECT_EQ(At(Draw([&](wxDC& dc) { art.DrawTab(dc, nullptr, tab); }), 60, 12), kProbeBackground)
        << "an inactive tab gets no fill";
    tab.rect = wxRect(10, 0, 100, 2);
    tab.active = true;
    EXPECT_EQ(At(Draw([&](wxDC& dc) { art.DrawTab(dc, nullptr, tab); }), 60, 1), kProbeBackground);

    // A picture with no pixels set would make the memory DC paint all of it with the last brush.
    const wxBitmap icon = gui::Solid(32, 32, wxColour(0, 128, 0));
    const std::string border = Rgb(art.GetColour(wxRIBBON_ART_BUTTON_BAR_HOVER_BORDER_COLOUR));
    struct Button { long state; std::string fill; };
    const Button buttons[] = {
        {wxRIBBON_BUTTONBAR_BUTTON_LARGE | wxRIBBON_BUTTONBAR_BUTTON_NORMAL_HOVERED, Rgb(art.GetButtonHoverFillColour())},
        {wxRIBBON_BUTTONBAR_BUTTON_LARGE | wxRIBBON_BUTTONBAR_BUTTON_NORMAL_ACTIVE,
         Rgb(art.GetColour(wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_COLOUR))},
        {wxRIBBON_BUTTONBAR_BUTTON_LARGE, kProbeBackground},
    };
    for (const Button& button : buttons) {
        image = Draw([&](wxDC& dc) {
            art.DrawButtonBarButton(dc, nullptr, wxRect(0, 0, 40, 60), wxRIBBON_BUTTON_NORMAL, button.state, "",
                                    icon, icon);
        });
        EXPECT_EQ(At(image, 20, 50), button.fill) << button.state;
        EXPECT_EQ(At(image, 1, 30), button.fill) << button.state;
        EXPECT_EQ(At(image, 38, 58), button.fill) << button.state;
        EXPECT_EQ(At(image, 20, 20), "0,128,0") << "the picture over the fill";
        EXPECT_EQ(At(image, 45, 30), kProbeBackground) << "nothing outside the button";
        // The outline's edges; its corners are blended by the anti-aliasing.
        const std::string outline = button.fill == kProbeBackground ? kProbeBackground : border;
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{0, 30}, {39, 30}, {20, 0}, {20, 59}})
            EXPECT_EQ(At(image, x, y), outline) << button.state << " at " << x << "," << y;
    }

    const std::string page = Rgb(art.GetColour(wxRIBBON_ART_PAGE_BACKGROUND_COLOUR));
    EXPECT_EQ(At(Draw([&](wxDC& dc) { art.DrawButtonBarBackground(dc, nullptr, wxRect(5, 5, 50, 50)); }), 30, 30),
              page);
    EXPECT_EQ(At(Draw([&](wxDC& dc) { art.DrawToolBarBackground(dc, nullptr, wxRect(5, 5, 50, 50)); }), 30, 30), page);
}

// The main window's ribbon draws with the program's provider in the user's scheme.
TEST(RibbonArtTest, TheMainWindowUsesIt)
{
    auto* art = dynamic_cast<HarbellRibbonArtProvider*>(gui::Frame()->GetRibbonBar()->GetArtProvider());
    ASSERT_NE(art, nullptr);
    wxColour primary;
    art->GetColourScheme(&primary, nullptr, nullptr);
    EXPECT_TRUE(primary.IsOk());
}

}  // namespace
