#include <gtest/gtest.h>

#include <set>

#include <wx/frame.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/gallery.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>

#include "core/foundation/InterfaceManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/art/CustomRibbonArt.h"
#include "interface/art/SchemeColours.h"
#include "interface/frame/HarbStatusBar.h"
#include "interface/frame/HarbellFrame.h"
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

// A hidden ribbon with a panel and a gallery whose hovered and expanded states a test sets.
class TestRibbon {
public:
    struct Panel : wxRibbonPanel {
        using wxRibbonPanel::wxRibbonPanel;
        void SetExpanded(wxRibbonPanel* expanded) { m_expanded_panel = expanded; }
    };
    struct Gallery : wxRibbonGallery {
        using wxRibbonGallery::wxRibbonGallery;
        void SetHovered(wxRibbonGalleryItem* item) { m_hovered_item = item; }
        void SetHovered(bool hovered) { m_hovered = hovered; }
    };

    TestRibbon()
        : m_frame(new wxFrame(nullptr, wxID_ANY, "ribbon")),
          m_bar(new wxRibbonBar(m_frame, wxID_ANY)),
          m_page(new wxRibbonPage(m_bar, wxID_ANY, "Page")),
          panel(new Panel(m_page, wxID_ANY, "P")),
          gallery(new Gallery(panel, wxID_ANY))
    {
    }
    ~TestRibbon()
    {
        panel->SetExpanded(nullptr);
        m_frame->Destroy();
    }

private:
    wxFrame* m_frame;
    wxRibbonBar* m_bar;
    wxRibbonPage* m_page;

public:
    Panel* panel;
    Gallery* gallery;
};

// Sets colours by id; returns each as the probe reads it.
std::string Set(HarbellRibbonArtProvider& art, int id, const wxColour& colour)
{
    art.SetColour(id, colour);
    return Rgb(colour);
}

// Scroll buttons of each direction: the upper band (half the inside for up and down, a fifth
// for left and right) flat in the page background top colour, the rest flat in the page
// background colour, the outline and the arrow over them.
TEST(RibbonArtTest, ScrollButtonBandsAreFlat)
{
    HarbellRibbonArtProvider art;
    const std::string top = Set(art, wxRIBBON_ART_PAGE_BACKGROUND_TOP_COLOUR, wxColour(250, 200, 0));
    const std::string page = Set(art, wxRIBBON_ART_PAGE_BACKGROUND_COLOUR, wxColour(0, 200, 250));
    Set(art, wxRIBBON_ART_PAGE_BACKGROUND_TOP_GRADIENT_COLOUR, *wxBLACK);
    Set(art, wxRIBBON_ART_PAGE_BACKGROUND_GRADIENT_COLOUR, *wxBLACK);
    const std::string border = Set(art, wxRIBBON_ART_PAGE_BORDER_COLOUR, wxColour(90, 0, 0));
    const std::string arrow = Set(art, wxRIBBON_ART_TAB_LABEL_COLOUR, wxColour(0, 90, 0));
    const std::string hoveredArrow = Set(art, wxRIBBON_ART_TAB_ACTIVE_BACKGROUND_COLOUR, wxColour(0, 0, 90));

    // A 20 x 30 button at (10, 10): the inside is rows 11 to 38.
    struct Case { long style; int lastTopRow; std::string arrow; };
    const Case cases[] = {
        {wxRIBBON_SCROLL_BTN_LEFT, 15, arrow},
        {wxRIBBON_SCROLL_BTN_RIGHT | wxRIBBON_SCROLL_BTN_HOVERED, 15, hoveredArrow},
        {wxRIBBON_SCROLL_BTN_UP | wxRIBBON_SCROLL_BTN_HOVERED, 24, hoveredArrow},
        {wxRIBBON_SCROLL_BTN_DOWN, 24, arrow},
    };
    for (const Case& c : cases) {
        const wxImage image = Draw([&](wxDC& dc) { art.DrawScrollButton(dc, nullptr, wxRect(10, 10, 20, 30), c.style); });
        EXPECT_EQ(At(image, 14, 11), top) << c.style;
        EXPECT_EQ(At(image, 14, c.lastTopRow), top) << c.style;
        EXPECT_EQ(At(image, 14, c.lastTopRow + 1), page) << c.style;
        EXPECT_EQ(At(image, 14, 38), page) << c.style;
        EXPECT_EQ(At(image, 10, 25), border) << c.style;
        EXPECT_EQ(At(image, 20, 25), c.arrow) << c.style;
    }
    EXPECT_EQ(Rgb(art.GetColour(wxRIBBON_ART_PAGE_BACKGROUND_GRADIENT_COLOUR)), "0,0,0") << "put back after drawing";
}

// Gallery buttons in each state: the upper half in the state's top colour, the lower half
// flat in its background colour; gallery items the same below their upper third; the
// gallery itself on the flat page background inside its border.
TEST(RibbonArtTest, GalleryBandsAreFlat)
{
    HarbellRibbonArtProvider art;
    struct State { wxRibbonGalleryButtonState state; int colourId; int gradientId; int topId; };
    const State states[] = {
        {wxRIBBON_GALLERY_BUTTON_NORMAL, wxRIBBON_ART_GALLERY_BUTTON_BACKGROUND_COLOUR,
         wxRIBBON_ART_GALLERY_BUTTON_BACKGROUND_GRADIENT_COLOUR, wxRIBBON_ART_GALLERY_BUTTON_BACKGROUND_TOP_COLOUR},
        {wxRIBBON_GALLERY_BUTTON_HOVERED, wxRIBBON_ART_GALLERY_BUTTON_HOVER_BACKGROUND_COLOUR,
         wxRIBBON_ART_GALLERY_BUTTON_HOVER_BACKGROUND_GRADIENT_COLOUR,
         wxRIBBON_ART_GALLERY_BUTTON_HOVER_BACKGROUND_TOP_COLOUR},
        {wxRIBBON_GALLERY_BUTTON_ACTIVE, wxRIBBON_ART_GALLERY_BUTTON_ACTIVE_BACKGROUND_COLOUR,
         wxRIBBON_ART_GALLERY_BUTTON_ACTIVE_BACKGROUND_GRADIENT_COLOUR, 0},
        {wxRIBBON_GALLERY_BUTTON_DISABLED, wxRIBBON_ART_GALLERY_BUTTON_DISABLED_BACKGROUND_COLOUR,
         wxRIBBON_ART_GALLERY_BUTTON_DISABLED_BACKGROUND_GRADIENT_COLOUR,
         wxRIBBON_ART_GALLERY_BUTTON_DISABLED_BACKGROUND_TOP_COLOUR},
    };
    wxBitmap pictures[4];
    for (wxBitmap& picture : pictures)
        picture = gui::Solid(5, 3, wxColour(0, 128, 0));
    int shade = 0;
    for (const State& s : states) {
        shade += 40;
        const std::string lower = Set(art, s.colourId, wxColour(shade, 100, 200));
        Set(art, s.gradientId, *wxBLACK);
        const std::string top = s.topId ? Set(art, s.topId, wxColour(200, shade, 100)) : "";
        // A 20 x 16 button: inside (1, 1, 18, 15), upper half rows 1 to 7, lower rows 8 to 15.
        const wxImage image = Draw([&](wxDC& dc) { art.DrawGalleryButton(dc, wxRect(0, 0, 20, 16), s.state, pictures); });
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{2, 8}, {17, 8}, {2, 15}, {17, 15}})
            EXPECT_EQ(At(image, x, y), lower) << s.state << " at " << x << "," << y;
        if (!top.empty()) {
            EXPECT_EQ(At(image, 2, 7), top) << s.state;
        }
        EXPECT_EQ(Rgb(art.GetColour(s.gradientId)), "0,0,0") << "put back after drawing";
    }

    TestRibbon ribbon;
    wxRibbonGalleryItem* selected = ribbon.gallery->Append(gui::Solid(16, 16, *wxRED), wxID_ANY);
    wxRibbonGalleryItem* hovered = ribbon.gallery->Append(gui::Solid(16, 16, *wxRED), wxID_ANY);
    wxRibbonGalleryItem* plain = ribbon.gallery->Append(gui::Solid(16, 16, *wxRED), wxID_ANY);
    ribbon.gallery->SetSelection(selected);
    ribbon.gallery->SetHovered(hovered);
    const std::string active = Set(art, wxRIBBON_ART_GALLERY_BUTTON_ACTIVE_BACKGROUND_COLOUR, wxColour(10, 60, 110));
    const std::string hover = Set(art, wxRIBBON_ART_GALLERY_BUTTON_HOVER_BACKGROUND_COLOUR, wxColour(110, 60, 10));
    struct Item { wxRibbonGalleryItem* item; std::string lower; };
    for (const Item& item : {Item{selected, active}, Item{hovered, hover}, Item{plain, kProbeBackground}}) {
        // A 30 x 30 item: upper third rows 1 to 10, the lower part rows 11 to 28.
        const wxImage image = Draw([&](wxDC& dc) {
            art.DrawGalleryItemBackground(dc, ribbon.gallery, wxRect(0, 0, 30, 30), item.item);
        });
        EXPECT_EQ(At(image, 15, 11), item.lower);
        EXPECT_EQ(At(image, 15, 28), item.lower);
    }

    const std::string page = Set(art, wxRIBBON_ART_PAGE_BACKGROUND_COLOUR, wxColour(230, 240, 250));
    const std::string border = Set(art, wxRIBBON_ART_GALLERY_BORDER_COLOUR, wxColour(90, 0, 0));
    const std::string hoverFill = Set(art, wxRIBBON_ART_GALLERY_HOVER_BACKGROUND_COLOUR, wxColour(0, 0, 200));
    for (bool isHovered : {false, true}) {
        ribbon.gallery->SetHovered(isHovered);
        // A 120 x 60 gallery: the items' area up to column 104, then the button strip.
        const wxImage image = Draw([&](wxDC& dc) { art.DrawGalleryBackground(dc, ribbon.gallery, wxRect(0, 0, 120, 60)); });
        EXPECT_EQ(At(image, 1, 1), isHovered ? hoverFill : page);
        EXPECT_EQ(At(image, 104, 58), isHovered ? hoverFill : page);
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{50, 0}, {0, 30}, {50, 59}, {119, 30}, {105, 30}})
            EXPECT_EQ(At(image, x, y), border) << isHovered << " at " << x << "," << y;
    }
}

// A minimised panel 60 x 100: flat page background, an expanded one's two flat bands split a
// fifth of the way down, the preview's flat bands, label strip and picture, and only the
// right edges of the preview and the panel.
TEST(RibbonArtTest, MinimisedPanelFillsAreFlat)
{
    HarbellRibbonArtProvider art;
    const std::string page = Set(art, wxRIBBON_ART_PAGE_BACKGROUND_COLOUR, wxColour(230, 240, 250));
    const std::string expandedTop = Set(art, wxRIBBON_ART_PANEL_ACTIVE_BACKGROUND_TOP_COLOUR, wxColour(250, 200, 0));
    const std::string expanded = Set(art, wxRIBBON_ART_PANEL_ACTIVE_BACKGROUND_COLOUR, wxColour(0, 200, 250));
    const std::string previewTop = Set(art, wxRIBBON_ART_PAGE_HOVER_BACKGROUND_TOP_COLOUR, wxColour(200, 0, 200));
    const std::string preview = Set(art, wxRIBBON_ART_PAGE_HOVER_BACKGROUND_COLOUR, wxColour(0, 100, 0));
    const std::string strip = Set(art, wxRIBBON_ART_PANEL_HOVER_LABEL_BACKGROUND_COLOUR, wxColour(100, 0, 0));
    for (int id : {wxRIBBON_ART_PANEL_ACTIVE_BACKGROUND_TOP_GRADIENT_COLOUR,
                   wxRIBBON_ART_PANEL_ACTIVE_BACKGROUND_GRADIENT_COLOUR,
                   wxRIBBON_ART_PAGE_HOVER_BACKGROUND_TOP_GRADIENT_COLOUR,
                   wxRIBBON_ART_PAGE_HOVER_BACKGROUND_GRADIENT_COLOUR})
        Set(art, id, *wxBLACK);
    const std::string previewEdge = Set(art, wxRIBBON_ART_PANEL_BORDER_GRADIENT_COLOUR, wxColour(0, 0, 120));
    const std::string panelEdge = Set(art, wxRIBBON_ART_PANEL_MINIMISED_BORDER_GRADIENT_COLOUR, wxColour(120, 0, 120));

    TestRibbon ribbon;
    wxBitmap picture = gui::Solid(16, 16, wxColour(0, 255, 0));
    for (bool isExpanded : {false, true}) {
        ribbon.panel->SetExpanded(isExpanded ? ribbon.panel : nullptr);
        const wxImage image = Draw([&](wxDC& dc) { art.DrawMinimisedPanel(dc, ribbon.panel, wxRect(0, 0, 60, 100), picture); });
        // The panel without its padding spans columns 1 to 58; the preview (14, 4, 32, 32).
        EXPECT_EQ(At(image, 0, 50), page) << isExpanded;
        EXPECT_EQ(At(image, 5, 1), isExpanded ? expandedTop : page);
        EXPECT_EQ(At(image, 5, 19), isExpanded ? expandedTop : page);
        EXPECT_EQ(At(image, 5, 20), isExpanded ? expanded : page);
        EXPECT_EQ(At(image, 5, 90), isExpanded ? expanded : page);
        EXPECT_EQ(At(image, 1, 50), page) << "no left edge";
        EXPECT_EQ(At(image, 16, 5), previewTop) << isExpanded;
        EXPECT_EQ(At(image, 16, 19), previewTop) << isExpanded;
        EXPECT_EQ(At(image, 16, 20), preview) << isExpanded;
        EXPECT_EQ(At(image, 16, 28), preview) << isExpanded;
        EXPECT_EQ(At(image, 16, 29), strip) << isExpanded;
        EXPECT_EQ(At(image, 16, 34), strip) << isExpanded;
        EXPECT_EQ(At(image, 30, 15), "0,255,0") << "the picture centred above the strip";
        EXPECT_EQ(At(image, 45, 20), previewEdge) << isExpanded;
        EXPECT_EQ(At(image, 58, 60), panelEdge) << isExpanded;
    }
}

// Tools in each state: the upper two fifths and the rest each one flat colour, different
// for normal, hovered and active tools.
TEST(RibbonArtTest, ToolBandsAreFlat)
{
    HarbellRibbonArtProvider art;
    art.SetColourScheme(wxColour(200, 120, 60), wxColour(140, 199, 224), *wxBLACK);
    const wxBitmap picture = gui::Solid(8, 8, wxColour(0, 255, 0));
    const long position = wxRIBBON_TOOLBAR_TOOL_FIRST | wxRIBBON_TOOLBAR_TOOL_LAST;
    std::set<std::string> seen;
    for (long state : {0L, long{wxRIBBON_TOOLBAR_TOOL_NORMAL_HOVERED}, long{wxRIBBON_TOOLBAR_TOOL_NORMAL_ACTIVE}}) {
        // A 40 x 30 tool: inside (1, 1, 38, 28), upper band rows 1 to 11, lower rows 12 to 28.
        const wxImage image = Draw([&](wxDC& dc) {
            art.DrawTool(dc, nullptr, wxRect(0, 0, 40, 30), picture, wxRIBBON_BUTTON_NORMAL, position | state);
        });
        const std::string top = At(image, 3, 2), lower = At(image, 3, 12);
        EXPECT_NE(top, lower) << state;
        EXPECT_EQ(At(image, 3, 11), top) << state;
        EXPECT_EQ(At(image, 36, 6), top) << state;
        EXPECT_EQ(At(image, 3, 28), lower) << state;
        EXPECT_EQ(At(image, 36, 20), lower) << state;
        EXPECT_EQ(At(image, 20, 15), "0,255,0") << "the picture centred";
        seen.insert(top);
        seen.insert(lower);
    }
    EXPECT_EQ(seen.size(), 6u) << "each state its own pair";
}

// The ribbon's minimise button: flat page background, and when hovered the toggle outline
// and fill under the picture.
TEST(RibbonArtTest, ToggleButtonOnFlatBackground)
{
    struct Bar : wxRibbonBar {
        using wxRibbonBar::wxRibbonBar;
        void SetHovered(bool hovered) { m_toggle_button_hovered = hovered; }
    };
    HarbellRibbonArtProvider art;
    const std::string page = Set(art, wxRIBBON_ART_PAGE_BACKGROUND_COLOUR, wxColour(230, 240, 250));
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "ribbon");
    auto* bar = new Bar(frame, wxID_ANY);
    for (bool hovered : {false, true}) {
        bar->SetHovered(hovered);
        const wxImage image = Draw([&](wxDC& dc) { art.DrawToggleButton(dc, bar, wxRect(10, 10, 24, 24), wxRIBBON_BAR_PINNED); });
        EXPECT_EQ(At(image, 32, 32), page) << hovered;
        // The toggle fill is the accent tint that the gallery's hovered buttons have too.
        EXPECT_EQ(At(image, 12, 28),
                  hovered ? Rgb(art.GetColour(wxRIBBON_ART_GALLERY_BUTTON_HOVER_BACKGROUND_COLOUR)) : page);
    }
    frame->Destroy();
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

// A scheme applied from anywhere reaches the main window: its ribbon takes the scheme and
// accent colours, its panes the stored scheme colour.
TEST(RibbonArtTest, AnAppliedSchemeReachesTheMainWindow)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    ConfigManager& settings = ConfigManager::Get();
    const long scheme = settings.GetLongSetting(SettingKey::ColorScheme, 1);
    const long accent = settings.GetLongSetting(SettingKey::ColorSchemeAccent, 4);
    ASSERT_FALSE(InterfaceManager::GetAccentColour(2) == InterfaceManager::GetAccentColour(5));
    for (const auto& [newScheme, newAccent] : {std::pair{0L, 2L}, std::pair{1L, 5L}}) {
        SCOPED_TRACE(newAccent);
        settings.SetLongSetting(SettingKey::ColorScheme, newScheme);
        settings.SetLongSetting(SettingKey::ColorSchemeAccent, newAccent);
        ApplyColorScheme(newScheme, newAccent);
        wxColour primary, secondary;
        frame->GetRibbonBar()->GetArtProvider()->GetColourScheme(&primary, &secondary, nullptr);
        EXPECT_EQ(primary, ToColour(InterfaceManager::GetSchemeColour(newScheme)));
        EXPECT_EQ(secondary, ToColour(InterfaceManager::GetAccentColour(newAccent)));
        EXPECT_EQ(frame->GetHarbStatusBar()->GetBackgroundColour(), CurrentSchemeColour());
    }
    settings.SetLongSetting(SettingKey::ColorScheme, scheme);
    settings.SetLongSetting(SettingKey::ColorSchemeAccent, accent);
    ApplyColorScheme(scheme, accent);
}

}  // namespace
