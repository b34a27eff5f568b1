#include <gtest/gtest.h>

#include <memory>

#include <wx/aui/auibar.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/art/CustomToolbarArt.h"
#include "interface/art/SchemeColours.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/PixelProbe.h"

namespace {

using gui::At;
using gui::Draw;
using gui::kProbeBackground;
using gui::Rgb;

wxAuiToolBarItem Tool(int state, const wxBitmap& bitmap = wxNullBitmap, const wxBitmap& disabled = wxNullBitmap)
{
    wxAuiToolBarItem item;
    item.SetId(501);
    item.SetKind(wxITEM_NORMAL);
    item.SetState(state);
    item.SetSticky(false);           // the toolkit's item starts sticky
    item.SetMinSize(wxDefaultSize);  // as a toolbar's tool has it
    if (bitmap.IsOk())
        item.SetBitmap(bitmap);
    if (disabled.IsOk())
        item.SetDisabledBitmap(disabled);
    return item;
}

// Lightness is the toolkit's rule, truncated; the gripper greys, the separator greys of
// both schemes and the tool shades all come from it.
TEST(ToolbarArtTest, LightnessElementSizesAndClone)
{
    struct Case { wxColour colour; int amount; const char* rgb; };
    const Case cases[] = {
        {wxColour(255, 255, 255), 40, "102,102,102"}, {wxColour(255, 255, 255), 60, "153,153,153"},
        {wxColour(255, 255, 255), 80, "204,204,204"}, {wxColour(216, 216, 216), 80, "172,172,172"},
        {wxColour(10, 20, 30), 100, "10,20,30"},      {wxColour(0, 0, 0), 150, "127,127,127"},
        {wxColour(51, 102, 153), 170, "193,209,224"}, {wxColour(51, 102, 153), 250, "255,255,255"},
        {wxColour(51, 102, 153), -5, "0,0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rgb(HbToolbarArt::Lightness(c.colour, c.amount)), c.rgb) << Rgb(c.colour) << " at " << c.amount;

    // Disabled tools: black over white at 0.4, 0 x 0.4 + 255 x 0.6, opaque.
    EXPECT_EQ(Rgb(ToolbarDisabledGrey), "153,153,153");
    EXPECT_EQ(ToolbarDisabledGrey.Alpha(), 255);

    HbToolbarArt art;
    EXPECT_EQ(Rgb(art.GetBaseColour()), "255,255,255");
    EXPECT_EQ(Rgb(art.GetHighlightColour()), Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    EXPECT_EQ(art.GetTextOrientation(), wxAUI_TBTOOL_TEXT_BOTTOM);
    EXPECT_EQ(art.GetFlags(), 0u);
    const std::pair<int, int> sizes[] = {{wxAUI_TBART_SEPARATOR_SIZE, 7}, {wxAUI_TBART_GRIPPER_SIZE, 7},
                                         {wxAUI_TBART_OVERFLOW_SIZE, 16}, {3, 0}, {-1, 0}};
    for (const auto& [id, size] : sizes)
        EXPECT_EQ(art.GetElementSize(id), size) << id;
    art.SetElementSize(wxAUI_TBART_OVERFLOW_SIZE, 20);
    art.SetElementSize(7, 30);
    EXPECT_EQ(art.GetElementSize(wxAUI_TBART_OVERFLOW_SIZE), 20);
    EXPECT_EQ(art.GetElementSize(7), 0);

    art.SetColorScheme(wxColour(216, 216, 216));
    art.SetFlags(wxAUI_TB_TEXT);
    art.SetTextOrientation(wxAUI_TBTOOL_TEXT_RIGHT);
    std::unique_ptr<wxAuiToolBarArt> copy(art.Clone());
    auto* clone = dynamic_cast<HbToolbarArt*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Rgb(clone->GetBaseColour()), "255,255,255");
    EXPECT_EQ(clone->GetFlags(), 0u);
    EXPECT_EQ(clone->GetTextOrientation(), wxAUI_TBTOOL_TEXT_BOTTOM);
    EXPECT_EQ(clone->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE), 16);
}

// The background is the scheme colour, opaque, one row taller than asked; a separator
// slot gets a short line of the base colour at lightness 80; the gripper keeps the greys
// of white whatever the scheme.
TEST(ToolbarArtTest, BackgroundSeparatorAndGripper)
{
    struct Scheme { wxColour colour; const char* background; const char* separator; };
    const Scheme schemes[] = {{wxColour(216, 216, 216), "216,216,216", "172,172,172"},
                              {wxColour(255, 255, 255, 0), "255,255,255", "204,204,204"}};
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.background);
        HbToolbarArt art;
        art.SetColorScheme(scheme.colour);
        wxImage image = Draw([&](wxDC& dc) { art.DrawBackground(dc, nullptr, wxRect(10, 10, 50, 20)); });
        EXPECT_EQ(At(image, 10, 10), scheme.background);
        EXPECT_EQ(At(image, 59, 30), scheme.background) << "the extra row";
        EXPECT_EQ(At(image, 59, 31), kProbeBackground);
        EXPECT_EQ(At(image, 60, 20), kProbeBackground);

        // A 7-wide slot of height 20 at (40, 10): a 1 x 15 line at (43, 13).
        image = Draw([&](wxDC& dc) { art.DrawSeparator(dc, nullptr, wxRect(40, 10, 7, 20)); });
        EXPECT_EQ(At(image, 43, 13), scheme.separator);
        EXPECT_EQ(At(image, 43, 27), scheme.separator);
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{43, 12}, {43, 28}, {42, 20}, {44, 20}})
            EXPECT_EQ(At(image, x, y), kProbeBackground) << x << "," << y;
        art.SetFlags(wxAUI_TB_VERTICAL);
        image = Draw([&](wxDC& dc) { art.DrawSeparator(dc, nullptr, wxRect(40, 10, 20, 7)); });
        EXPECT_EQ(At(image, 43, 13), scheme.separator);
        EXPECT_EQ(At(image, 57, 13), scheme.separator);
        EXPECT_EQ(At(image, 58, 13), kProbeBackground);
        EXPECT_EQ(At(image, 43, 12), kProbeBackground);

        art.SetFlags(0);
        image = Draw([&](wxDC& dc) { art.DrawGripper(dc, nullptr, wxRect(0, 0, 10, 20)); });
        for (int y : {5, 9, 13}) {
            EXPECT_EQ(At(image, 3, y), "102,102,102") << y;
            EXPECT_EQ(At(image, 3, y + 1), "153,153,153") << y;
            EXPECT_EQ(At(image, 4, y), "153,153,153") << y;
            EXPECT_EQ(At(image, 5, y + 1), "255,255,255") << y;
            EXPECT_EQ(At(image, 5, y + 2), "255,255,255") << y;
            EXPECT_EQ(At(image, 4, y + 2), "255,255,255") << y;
        }
        EXPECT_EQ(At(image, 3, 17), kProbeBackground) << "three dots fit in 20 pixels";
    }
}

// Which fill a tool gets for each state; the outline is always the highlight colour; a
// disabled tool shows its disabled picture and no fill.
TEST(ToolbarArtTest, ButtonStates)
{
    HbToolbarArt art;
    const wxColour highlight = art.GetHighlightColour();
    auto shade = [&](int amount) { return Rgb(HbToolbarArt::Lightness(highlight, amount)); };
    const wxBitmap red = gui::Solid(8, 8, *wxRED), green = gui::Solid(8, 8, *wxGREEN);
    struct Case { const char* name; int state; bool sticky; std::string fill; const char* picture; };
    const Case cases[] = {
        {"plain", 0, false, kProbeBackground, "255,0,0"},
        {"pressed", wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_HOVER, false, shade(150), "255,0,0"},
        {"hovered", wxAUI_BUTTON_STATE_HOVER, false, shade(170), "255,0,0"},
        {"hovered and checked", wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_CHECKED, false, shade(180), "255,0,0"},
        {"checked", wxAUI_BUTTON_STATE_CHECKED, false, shade(170), "255,0,0"},
        {"sticky", 0, true, shade(170), "255,0,0"},
        {"disabled and hovered", wxAUI_BUTTON_STATE_DISABLED | wxAUI_BUTTON_STATE_HOVER, false, kProbeBackground,
         "0,255,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxAuiToolBarItem item = Tool(c.state, red, green);
        item.SetSticky(c.sticky);
        // Tool 30 x 30 at (10, 10): the picture's 8 x 8 sits at (21, 21).
        const wxImage image = Draw([&](wxDC& dc) { art.DrawButton(dc, nullptr, item, wxRect(10, 10, 30, 30)); });
        EXPECT_EQ(At(image, 25, 25), c.picture);
        EXPECT_EQ(At(image, 20, 25), c.fill);
        EXPECT_EQ(At(image, 13, 35), c.fill);
        const std::string outline = c.fill == kProbeBackground ? kProbeBackground : Rgb(highlight);
        // The outline's edges; its corners are blended by the anti-aliasing.
        EXPECT_EQ(At(image, 10, 20), outline);
        EXPECT_EQ(At(image, 39, 20), outline);
        EXPECT_EQ(At(image, 25, 39), outline);
    }
    // A disabled tool given no disabled picture shows its own picture greyed.
    const wxImage image = Draw(
        [&](wxDC& dc) { art.DrawButton(dc, nullptr, Tool(wxAUI_BUTTON_STATE_DISABLED, red), wxRect(10, 10, 30, 30)); });
    const std::string greyed = At(image, 25, 25);
    EXPECT_NE(greyed, kProbeBackground);
    EXPECT_NE(greyed, "255,0,0");
}

// Labels: black, grey (153) for a disabled tool; drawn only with the show-text flag; a
// control's label wider than its rectangle is not drawn.
TEST(ToolbarArtTest, LabelsAndTheirColours)
{
    auto darkest = [](const wxImage& image) {
        int best = 256 * 3;
        std::string colour = "none";
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const int sum = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
                if (sum < best && At(image, x, y) != kProbeBackground) {
                    best = sum;
                    colour = At(image, x, y);
                }
            }
        return colour;
    };
    HbToolbarArt art;
    wxAuiToolBarItem item = Tool(0);
    item.SetLabel("HHHH");
    const wxRect rect(0, 0, 120, 60);
    auto button = [&](wxDC& dc) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        art.DrawButton(dc, nullptr, item, rect);
    };
    EXPECT_EQ(darkest(Draw(button, 120, 60)), "255,255,255") << "no text without the flag";
    art.SetFlags(wxAUI_TB_TEXT);
    EXPECT_EQ(darkest(Draw(button, 120, 60)), "0,0,0");
    item.SetState(wxAUI_BUTTON_STATE_DISABLED);
    EXPECT_EQ(darkest(Draw(button, 120, 60)), "153,153,153");

    item.SetState(0);
    auto control = [&](const wxRect& area) {
        return Draw(
            [&](wxDC& dc) {
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                art.DrawControlLabel(dc, nullptr, item, area);
            },
            120, 60);
    };
    EXPECT_EQ(darkest(control(rect)), "0,0,0");
    EXPECT_EQ(darkest(control(wxRect(0, 0, 5, 60))), "255,255,255") << "wider than its rectangle";
    art.SetTextOrientation(wxAUI_TBTOOL_TEXT_RIGHT);
    EXPECT_EQ(darkest(control(rect)), "255,255,255") << "only for text below";
}

// A drop-down tool: the button part and an 11-pixel arrow part overlapping it by one
// column, each outlined; the arrow; nothing but the fill when the tool has no picture.
TEST(ToolbarArtTest, DropDownTool)
{
    HbToolbarArt art;
    const wxColour highlight = art.GetHighlightColour();
    auto shade = [&](int amount) { return Rgb(HbToolbarArt::Lightness(highlight, amount)); };
    const wxBitmap red = gui::Solid(8, 8, *wxRED), green = gui::Solid(8, 8, *wxGREEN);
    // Tool (10, 10, 50, 30): button part (10, 10, 40, 30), arrow part (49, 10, 11, 30);
    // the arrow's top row runs from (52, 24) to (56, 24), its tip at (54, 26).
    const wxRect rect(10, 10, 50, 30);
    struct Case { const char* name; int state; bool picture; std::string button, arrowPart, arrow; };
    const Case cases[] = {
        {"pressed", wxAUI_BUTTON_STATE_PRESSED, true, shade(140), shade(170), "0,0,0"},
        {"hovered", wxAUI_BUTTON_STATE_HOVER, true, shade(170), shade(170), "0,0,0"},
        {"disabled and checked", wxAUI_BUTTON_STATE_DISABLED | wxAUI_BUTTON_STATE_CHECKED, true, shade(170),
         shade(170), "153,153,153"},
        {"plain", 0, true, kProbeBackground, kProbeBackground, "0,0,0"},
        {"hovered without a picture", wxAUI_BUTTON_STATE_HOVER, false, shade(170), shade(170), shade(170)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxAuiToolBarItem item = c.picture ? Tool(c.state, red, green) : Tool(c.state);
        const wxImage image = Draw([&](wxDC& dc) { art.DrawDropDownButton(dc, nullptr, item, rect); });
        EXPECT_EQ(At(image, 15, 35), c.button);
        EXPECT_EQ(At(image, 57, 35), c.arrowPart);
        EXPECT_EQ(At(image, 52, 24), c.arrow);
        EXPECT_EQ(At(image, 56, 24), c.arrow);
        EXPECT_EQ(At(image, 54, 26), c.arrow);
        EXPECT_EQ(At(image, 53, 26), c.arrowPart) << "the tip is one pixel";
        if (c.button != kProbeBackground) {
            EXPECT_EQ(At(image, 49, 20), Rgb(highlight)) << "the arrow part's left edge";
            EXPECT_EQ(At(image, 59, 20), Rgb(highlight));
        }
        // The picture centred on the button part: (10 + 20 - 4, 10 + 15 - 4).
        const char* picture = !c.picture ? c.button.c_str() : (c.state & wxAUI_BUTTON_STATE_DISABLED) ? "0,255,0"
                                                                                                      : "255,0,0";
        EXPECT_EQ(At(image, 28, 23), picture);
    }
}

// The overflow button: under the mouse a highlight line on its near edge and a light
// fill; always the mark (a bar over a downward triangle) in its middle.
TEST(ToolbarArtTest, OverflowButton)
{
    HbToolbarArt art;
    const std::string highlight = Rgb(art.GetHighlightColour());
    const std::string light = Rgb(HbToolbarArt::Lightness(art.GetHighlightColour(), 170));
    // Button (20, 10, 16, 30): the 7 x 6 mark at (20 + 1 + 4, 10 + 1 + 12) = (25, 23).
    const wxRect rect(20, 10, 16, 30);
    for (int state : {0, int(wxAUI_BUTTON_STATE_HOVER), int(wxAUI_BUTTON_STATE_PRESSED)}) {
        SCOPED_TRACE(state);
        const wxImage image = Draw([&](wxDC& dc) { art.DrawOverflowButton(dc, nullptr, rect, state); });
        const std::string fill = state ? light : kProbeBackground;
        EXPECT_EQ(At(image, 20, 15), state ? highlight : kProbeBackground);
        EXPECT_EQ(At(image, 30, 15), fill);
        EXPECT_EQ(At(image, 25, 23), "0,0,0");
        EXPECT_EQ(At(image, 31, 23), "0,0,0");
        EXPECT_EQ(At(image, 28, 24), fill) << "the mark's empty second row";
        EXPECT_EQ(At(image, 25, 25), "0,0,0");
        EXPECT_EQ(At(image, 28, 28), "0,0,0") << "the tip";
        EXPECT_EQ(At(image, 27, 28), fill);
    }
    art.SetFlags(wxAUI_TB_VERTICAL);
    const wxImage image =
        Draw([&](wxDC& dc) { art.DrawOverflowButton(dc, nullptr, wxRect(20, 10, 30, 16), wxAUI_BUTTON_STATE_HOVER); });
    EXPECT_EQ(At(image, 30, 10), highlight) << "the top edge";
    EXPECT_EQ(At(image, 22, 12), light);
}

// Tool sizes: the picture, the label below or beside it, 14 more for a drop-down, and
// 16 x 16 for a tool with neither picture nor text.
TEST(ToolbarArtTest, ToolAndLabelSizes)
{
    HbToolbarArt art;
    wxBitmap canvas(10, 10, 24);
    wxMemoryDC dc(canvas);
    dc.SetFont(art.GetFont());
    const wxSize label = dc.GetTextExtent("Delete All Backups");
    const int lineHeight = dc.GetTextExtent("ABCDHgj").GetHeight();
    const wxBitmap picture = gui::Solid(24, 20, *wxRED), narrow = gui::Solid(4, 4, *wxRED);

    struct Case { const char* name; unsigned flags; int orientation; wxBitmap bitmap; bool dropDown; wxSize size; };
    const Case cases[] = {
        {"nothing", 0, wxAUI_TBTOOL_TEXT_BOTTOM, wxNullBitmap, false, wxSize(16, 16)},
        {"picture", 0, wxAUI_TBTOOL_TEXT_BOTTOM, picture, false, wxSize(24, 20)},
        {"picture with drop-down", 0, wxAUI_TBTOOL_TEXT_BOTTOM, picture, true, wxSize(38, 20)},
        {"text below", wxAUI_TB_TEXT, wxAUI_TBTOOL_TEXT_BOTTOM, narrow, false,
         wxSize(std::max(4, label.x + 6), 4 + lineHeight)},
        {"text right", wxAUI_TB_TEXT, wxAUI_TBTOOL_TEXT_RIGHT, picture, true,
         wxSize(24 + 6 + label.x + 14, std::max(20, label.y))},
        {"text only", wxAUI_TB_TEXT, wxAUI_TBTOOL_TEXT_BOTTOM, wxNullBitmap, false, wxSize(label.x + 6, lineHeight)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        art.SetFlags(c.flags);
        art.SetTextOrientation(c.orientation);
        wxAuiToolBarItem item = Tool(0, c.bitmap);
        item.SetLabel("Delete All Backups");
        item.SetHasDropDown(c.dropDown);
        EXPECT_EQ(art.GetToolSize(dc, nullptr, item), c.size);
    }

    wxAuiToolBarItem item = Tool(0);
    item.SetLabel("Delete All Backups");
    EXPECT_EQ(art.GetLabelSize(dc, nullptr, item), wxSize(label.x, lineHeight));
    item.SetMinSize(wxSize(77, -1));
    EXPECT_EQ(art.GetLabelSize(dc, nullptr, item), wxSize(77, lineHeight));
}

// The overflow menu lists the normal tools by help text, label or " ", drops a separator
// before the first entry, and gives the chosen tool's id, or 0 when dismissed.
TEST(ToolbarArtTest, OverflowMenu)
{
    auto* toolbar = new wxAuiToolBar(gui::Frame(), wxID_ANY, wxPoint(5, 200), wxSize(300, 40));
    toolbar->Show();
    HbToolbarArt art;
    wxAuiToolBarItemArray items;
    auto add = [&](int id, int kind, const char* help, const char* label) {
        wxAuiToolBarItem item;
        item.SetId(id);
        item.SetKind(kind);
        item.SetShortHelp(help);
        item.SetLabel(label);
        items.Add(item);
    };
    add(-1, wxITEM_SEPARATOR, "", "");
    add(601, wxITEM_NORMAL, "Test Backup", "test");
    add(602, wxITEM_CHECK, "Checked", "");
    add(-1, wxITEM_SEPARATOR, "", "");
    add(603, wxITEM_NORMAL, "", "Locate");
    add(604, wxITEM_NORMAL, "", "");

    std::vector<std::string> entries;
    int choose = 0;
    toolbar->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        wxMenu* menu = event.GetMenu();
        entries.clear();
        if (menu)
            for (const wxMenuItem* entry : menu->GetMenuItems())
                entries.push_back(entry->IsSeparator() ? "-" : entry->GetItemLabelText().ToStdString());
        // Once the menu is up: pick the entry as a click would (or nothing), then leave it.
        toolbar->CallAfter([menu, &choose] {
            if (choose && menu)
                menu->SendEvent(choose);
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
    });
    EXPECT_EQ(art.ShowDropDown(toolbar, items), 0) << "dismissed";
    const std::vector<std::string> expected = {"Test Backup", "-", "Locate", " "};
    EXPECT_EQ(entries, expected);
    choose = 603;
    EXPECT_EQ(art.ShowDropDown(toolbar, items), 603);
    toolbar->Destroy();
}

// The main window's Backups toolbar and the date-range toolbars of the Backups, Tests and
// Reports views draw with the program's art, in the scheme colour.
TEST(ToolbarArtTest, TheMainWindowUsesItInTheSchemeColour)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const std::vector<wxAuiToolBar*> toolbars = frame->GetPageToolbars();
    ASSERT_EQ(toolbars.size(), 4u);
    std::vector<HbToolbarArt*> arts;
    // The Reports page's range button too, drawn as the other pages' are.
    for (size_t i = 0; i < 4; ++i) {
        auto* art = dynamic_cast<HbToolbarArt*>(toolbars[i]->GetArtProvider());
        ASSERT_NE(art, nullptr) << i;
        arts.push_back(art);
    }

    ConfigManager& settings = ConfigManager::Get();
    const long scheme = settings.GetLongSetting(SettingKey::ColorScheme, 1);
    const long accent = settings.GetLongSetting(SettingKey::ColorSchemeAccent, 4);
    for (long next : {0L, 1L}) {
        settings.SetLongSetting(SettingKey::ColorScheme, next);
        ApplyColorScheme(next, accent);
        for (HbToolbarArt* art : arts)
            EXPECT_EQ(Rgb(art->GetBaseColour()), next == 0 ? "216,216,216" : "255,255,255") << next;
    }
    settings.SetLongSetting(SettingKey::ColorScheme, scheme);
    ApplyColorScheme(scheme, accent);
}

// A caption of several words breaks at the blank that leaves its wider line narrowest; one
// word, or a break that would leave a line as wide as the whole, stays on one line.
TEST(ToolbarArtTest, CaptionsBreakIntoTwoBalancedLines)
{
    wxBitmap canvas(10, 10, 24);
    wxMemoryDC dc(canvas);
    dc.SetFont(*wxNORMAL_FONT);
    const struct {
        const char* caption;
        std::vector<wxString> lines;
    } cases[] = {
        {"Delete", {"Delete"}},
        {"Test Backup", {"Test", "Backup"}},
        {"Delete All Backups", {"Delete All", "Backups"}},
        {"Edit Backup Notes", {"Edit Backup", "Notes"}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HbToolbarArt::CaptionLines(c.caption, dc), c.lines) << c.caption;
}

// The Backups page's tools show their names under their pictures, each wide enough for its
// caption's lines, all pictures level; a disabled tool's caption is grey, an enabled one's
// black. The date-range tool keeps its picture alone.
TEST(ToolbarArtTest, TheBackupToolsShowTheirNames)
{
    HarbellFrame* frame = gui::Frame();
    ASSERT_NE(frame, nullptr);
    const int page = frame->GetMainListbook()->GetSelection();
    frame->GetMainListbook()->SetSelection(2);
    gui::Settle();
    wxAuiToolBar* toolbar = frame->GetPageToolbars()[0];
    ASSERT_TRUE(toolbar->IsShownOnScreen());
    auto* art = dynamic_cast<HbToolbarArt*>(toolbar->GetArtProvider());
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(toolbar->GetToolCount(), 5u);
    wxClientDC dc(toolbar);
    dc.SetFont(art->GetCaptionFont());
    const int lineHeight = dc.GetTextExtent("ABCDHgj").GetHeight();
    for (size_t index = 0; index < toolbar->GetToolCount(); ++index) {
        wxAuiToolBarItem* tool = toolbar->FindToolByIndex(static_cast<int>(index));
        ASSERT_NE(tool, nullptr);
        SCOPED_TRACE(tool->GetShortHelp().utf8_string());
        ASSERT_FALSE(tool->GetShortHelp().empty());
        EXPECT_TRUE(toolbar->GetToolFitsByIndex(static_cast<int>(index))) << "a tool is left out for want of room";
        const wxSize size = art->GetToolSize(dc, toolbar, *tool);
        for (const wxString& line : HbToolbarArt::CaptionLines(tool->GetShortHelp(), dc))
            EXPECT_GT(size.x, dc.GetTextExtent(line).x) << line;
        const wxSize picture = tool->GetBitmap().GetSize();
        EXPECT_GE(size.y, picture.y + 2 * lineHeight);

        const auto darkest = [&](int state) {
            tool->SetState(state);
            const wxImage image = Draw(
                [&](wxDC& canvas) {
                    canvas.SetBackground(*wxWHITE_BRUSH);
                    canvas.Clear();
                    art->DrawButton(canvas, toolbar, *tool, wxRect(wxPoint(0, 0), size));
                },
                size.x, size.y);
            // Below the picture only the caption is drawn.
            int best = 256 * 3;
            std::string colour = "none";
            for (int y = (size.y - picture.y - 2 * lineHeight) / 2 + picture.y; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x) {
                    const int sum = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
                    if (sum < best) {
                        best = sum;
                        colour = At(image, x, y);
                    }
                }
            return colour;
        };
        const int state = tool->GetState();
        EXPECT_EQ(darkest(0), "0,0,0");
        EXPECT_EQ(darkest(wxAUI_BUTTON_STATE_DISABLED), Rgb(ToolbarDisabledCaptionGrey));
        tool->SetState(state);
    }
    // A toolbar too narrow for every tool with its name shows the pictures alone, every one
    // of them, and the names again once there is room.
    const wxSize before = frame->GetSize();
    wxAuiToolBarItem* first = toolbar->FindToolByIndex(0);
    ASSERT_NE(first, nullptr);
    // Narrowed step by step to the first width where the names go (it depends on the fonts and
    // panes the earlier tests left); the toolbar lays itself out again once its frame has its size.
    const auto allFit = [toolbar] {
        for (size_t index = 0; index < toolbar->GetToolCount(); ++index)
            if (!toolbar->GetToolFitsByIndex(static_cast<int>(index)))
                return false;
        return true;
    };
    for (int width = before.x; width > frame->FromDIP(500); width -= frame->FromDIP(40)) {
        frame->SetSize(wxSize(width, before.y));
        gui::Settle();
        gui::PumpFor(100ms);
        if (art->GetToolSize(dc, toolbar, *first) == first->GetBitmap().GetSize())
            break;
    }
    gui::PumpUntil(allFit, 5s);
    EXPECT_EQ(art->GetToolSize(dc, toolbar, *first), first->GetBitmap().GetSize()) << toolbar->GetClientSize().x;
    for (size_t index = 0; index < toolbar->GetToolCount(); ++index)
        EXPECT_TRUE(toolbar->GetToolFitsByIndex(static_cast<int>(index))) << index << " left out without names";
    frame->SetSize(before);
    gui::Settle();
    gui::PumpFor(300ms);
    EXPECT_NE(art->GetToolSize(dc, toolbar, *first), first->GetBitmap().GetSize()) << "the names stay away";
    // Without captions a tool is its picture: the date-range tool beside them.
    wxAuiToolBar* range = frame->GetPageToolbars()[1];
    wxAuiToolBarItem* tool = range->FindToolByIndex(0);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(range->GetArtProvider()->GetToolSize(dc, range, *tool), tool->GetBitmap().GetSize());
    frame->GetMainListbook()->SetSelection(page);
    gui::Settle();
}

}  // namespace
