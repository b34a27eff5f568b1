#include "interface/art/CustomRibbonArt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/ribbon/art_internal.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/gallery.h>
#include <wx/ribbon/panel.h>
#include <wx/settings.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A scheme colour in HSL with the luminance (and saturation) mapping of the derivation.
struct Base {
    wxRibbonHSLColour Hsl;
    bool Grey = false;
    // (hue shift, saturation shift, luminance shift); the saturation stays for a grey.
    wxColour Like(float hue, float saturation, float luminance) const
    {
        return Hsl.ShiftHue(hue).Saturated(Grey ? 0.0f : saturation).Lighter(luminance).ToRGB();
    }
    // Luminance scaled: darker below 1, towards white above 1.
    wxColour Scaled(float amount) const { return wxRibbonShiftLuminance(Hsl, amount).ToRGB(); }
    wxColour Plain() const { return Hsl.ToRGB(); }
};

float Cos(float value)
{
    return static_cast<float>(std::cos(kPi * value));
}

// For one drawing call of the base provider: each gradient's end colour set to its start
// colour, so the gradient fills come out flat; the colours are put back afterwards.
class FlatGradients {
public:
    FlatGradients(std::initializer_list<std::pair<wxColour*, wxColour>> ends)
    {
        for (const auto& [end, start] : ends) {
            m_saved.emplace_back(end, *end);
            *end = start;
        }
    }
    ~FlatGradients()
    {
        for (const auto& [end, saved] : m_saved)
            *end = saved;
    }
    FlatGradients(const FlatGradients&) = delete;
    FlatGradients& operator=(const FlatGradients&) = delete;

private:
    std::vector<std::pair<wxColour*, wxColour>> m_saved;
};

}  // namespace

HarbellRibbonArtProvider::HarbellRibbonArtProvider() : wxRibbonMSWArtProvider(false)
{
    m_flags = 0;
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_tab_label_font = font;
    m_panel_label_font = font;
    m_button_bar_label_font = font;
    SetColourScheme(wxColour(255, 255, 255), wxColour(140, 199, 224), wxColour(0, 0, 0));
    m_cached_tab_separator_visibility = -10.0;
    m_tab_separation_size = 3;
    m_page_border_left = 2;
    m_page_border_top = 1;
    m_page_border_right = 2;
    m_page_border_bottom = 3;
    m_panel_x_separation_size = 1;
    m_panel_y_separation_size = 1;
    m_tool_group_separation_size = 3;
    m_gallery_bitmap_padding_left_size = 4;
    m_gallery_bitmap_padding_right_size = 4;
    m_gallery_bitmap_padding_top_size = 4;
    m_gallery_bitmap_padding_bottom_size = 4;
    m_toggle_button_offset = 22;
    m_help_button_offset = 22;
}

// The copy keeps the default scheme's hover fill, as a fresh provider has it.
wxRibbonArtProvider* HarbellRibbonArtProvider::Clone() const
{
    auto* copy = new HarbellRibbonArtProvider;
    const wxBrush hoverFill = copy->m_button_hover_fill_brush;
    CloneTo(copy);
    copy->m_button_hover_fill_brush = hoverFill;
    return copy;
}

void HarbellRibbonArtProvider::SetColourScheme(const wxColour& primary, const wxColour& secondary,
                                               const wxColour& tertiary)
{
    Base P{wxRibbonHSLColour(primary)};
    Base S{wxRibbonHSLColour(secondary)};
    const Base T{wxRibbonHSLColour(tertiary)};
    // More contrast than the base provider's mapping alone gives.
    P.Hsl.luminance = 0.5f - 0.35f * Cos(P.Hsl.luminance);
    S.Hsl.luminance = 0.5f - 0.35f * Cos(S.Hsl.luminance);
    m_primary_scheme_colour = primary;
    m_secondary_scheme_colour = secondary;
    m_tertiary_scheme_colour = tertiary;
    P.Grey = P.Hsl.saturation <= 0.01f;
    S.Grey = S.Hsl.saturation <= 0.01f;
    if (!P.Grey)
        P.Hsl.saturation = 0.5f - 0.25f * Cos(P.Hsl.saturation);
    P.Hsl.luminance = 0.53f - 0.3f * Cos(P.Hsl.luminance);
    if (!S.Grey)
        S.Hsl.saturation = 0.5f - 0.34f * Cos(S.Hsl.saturation);
    S.Hsl.luminance = 0.5f - 0.4f * Cos(S.Hsl.luminance);

    const wxColour label = P.Scaled(0.1f);
    const wxColour border = P.Scaled(0.75f);
    m_tab_ctrl_background_brush = wxBrush(primary);
    m_tab_label_colour = label;
    m_tab_active_label_colour = label;
    m_tab_hover_label_colour = label;
    m_tab_separator_colour = P.Like(0.9f, 0.24f, 0.05f);
    m_tab_separator_gradient_colour = P.Like(1.7f, -0.15f, -0.18f);
    m_tab_active_background_colour = primary;
    m_tab_active_background_gradient_colour = primary;
    m_tab_hover_background_colour = P.Like(1.3f, 0.15f, 0.10f);
    m_tab_hover_background_gradient_colour = S.Like(-1.5f, -0.34f, 0.01f);
    m_tab_hover_background_top_colour = P.Plain();
    m_tab_hover_background_top_gradient_colour = P.Scaled(1.6f);
    m_tab_highlight_top_colour = primary;
    m_tab_highlight_top_gradient_colour = primary;
    m_tab_highlight_colour = primary;
    m_tab_highlight_gradient_colour = primary;
    m_tab_border_pen = wxPen(border);
    m_page_border_pen = wxPen(border);
    m_page_background_colour = primary;
    m_page_background_gradient_colour = P.Like(-3.2f, 0.27f, 0.10f);
    m_page_background_top_colour = primary;
    m_page_background_top_gradient_colour = P.Like(0.1f, -0.10f, 0.08f);
    m_page_hover_background_colour = P.Scaled(1.5f);
    m_page_hover_background_gradient_colour = P.Scaled(0.9f);
    m_page_hover_background_top_colour = P.Like(-2.8f, 0.27f, 0.17f);
    m_page_hover_background_top_gradient_colour = P.Like(3.2f, 0.16f, 0.13f);
    m_panel_border_pen = wxPen(border);
    m_panel_border_gradient_pen = wxPen(P.Like(-5.2f, -0.15f, -0.06f));
    m_panel_hover_border_pen = m_panel_border_pen;
    m_panel_hover_border_gradient_pen = m_panel_border_gradient_pen;
    m_panel_minimised_border_pen = wxPen(P.Like(-5.3f, -0.24f, -0.06f));
    m_panel_minimised_border_gradient_pen = wxPen(P.Like(-6.9f, -0.17f, -0.09f));
    m_panel_label_background_brush = wxBrush(P.Like(-1.5f, 0.03f, 0.05f));
    m_panel_hover_label_background_brush = wxBrush(P.Like(1.0f, 0.30f, 0.09f));
    m_panel_label_colour = label;
    m_panel_minimised_label_colour = label;
    m_panel_hover_label_colour = T.Plain();
    m_panel_active_background_colour = P.Like(0.4f, -0.09f, 0.05f);
    m_panel_active_background_gradient_colour = P.Like(0.5f, 0.34f, 0.05f);
    m_panel_active_background_top_colour = P.Like(1.7f, -0.20f, -0.03f);
    m_panel_active_background_top_gradient_colour = P.Like(1.4f, -0.17f, -0.13f);
    m_panel_hover_button_background_brush = wxBrush(S.Like(-0.9f, 0.16f, -0.07f));
    m_panel_hover_button_border_pen = wxPen(S.Like(-3.9f, -0.16f, -0.14f));
    SetColour(wxRIBBON_ART_PANEL_BUTTON_FACE_COLOUR, P.Like(1.4f, -0.21f, -0.23f));
    SetColour(wxRIBBON_ART_PANEL_BUTTON_HOVER_FACE_COLOUR, P.Like(1.5f, -0.24f, -0.29f));
    m_ribbon_toggle_brush = wxBrush(S.Like(-0.9f, 0.16f, -0.07f));
    m_ribbon_toggle_pen = wxPen(S.Like(-3.9f, -0.16f, -0.14f));
    SetColour(wxRIBBON_ART_PAGE_TOGGLE_FACE_COLOUR, P.Like(1.7f, -0.20f, -0.15f));
    SetColour(wxRIBBON_ART_PAGE_TOGGLE_HOVER_FACE_COLOUR, P.Like(1.8f, -0.23f, -0.21f));
    m_button_bar_label_colour = label;
    m_button_bar_label_disabled_colour = label;
    m_button_bar_hover_border_pen = wxPen(S.Plain());
    m_button_bar_hover_background_colour = S.Like(-0.2f, 0.16f, -0.10f);
    m_button_bar_hover_background_gradient_colour = S.Like(-0.6f, 0.16f, 0.04f);
    m_button_bar_hover_background_top_colour = S.Like(8.8f, 0.16f, 0.17f);
    m_button_bar_hover_background_top_gradient_colour = S.Like(0.2f, 0.16f, 0.03f);
    m_button_bar_active_border_pen = wxPen(S.Like(-6.2f, -0.47f, -0.25f));
    m_button_bar_active_background_colour = S.Like(-9.9f, 0.14f, -0.14f);
    m_button_bar_active_background_gradient_colour = S.Like(-8.7f, 0.17f, -0.03f);
    m_button_bar_active_background_top_colour = S.Like(-8.4f, 0.08f, 0.06f);
    m_button_bar_active_background_top_gradient_colour = S.Like(-9.7f, 0.13f, -0.07f);
    m_button_hover_fill_brush = wxBrush(S.Scaled(1.7f));
    m_gallery_border_pen = wxPen(border);
    m_gallery_hover_background_brush = wxBrush(P.Scaled(1.2f));
    m_gallery_item_border_pen = wxPen(S.Plain());
    m_gallery_button_background_colour = P.Scaled(1.5f);
    m_gallery_button_background_gradient_colour = P.Scaled(0.9f);
    m_gallery_button_background_top_brush = wxBrush(P.Like(0.8f, 0.34f, 0.13f));
    SetColour(wxRIBBON_ART_GALLERY_BUTTON_FACE_COLOUR, label);
    m_gallery_button_hover_background_colour = S.Like(-0.9f, 0.16f, -0.07f);
    m_gallery_button_hover_background_gradient_colour = S.Like(0.1f, 0.12f, 0.03f);
    m_gallery_button_hover_background_top_brush = wxBrush(S.Like(4.3f, 0.16f, 0.17f));
    SetColour(wxRIBBON_ART_GALLERY_BUTTON_HOVER_FACE_COLOUR, S.Scaled(0.1f));
    m_gallery_button_active_background_colour = S.Like(-9.9f, 0.03f, -0.22f);
    m_gallery_button_active_background_gradient_colour = S.Like(-9.5f, 0.14f, -0.11f);
    m_gallery_button_active_background_top_brush = wxBrush(S.Like(-9.0f, 0.15f, -0.08f));
    SetColour(wxRIBBON_ART_GALLERY_BUTTON_ACTIVE_FACE_COLOUR, S.Scaled(0.1f));
    m_gallery_button_disabled_background_colour = P.Like(-2.8f, -0.46f, 0.09f);
    m_gallery_button_disabled_background_gradient_colour = P.Like(1.5f, -0.43f, 0.12f);
    m_gallery_button_disabled_background_top_brush = wxBrush(P.Like(-2.8f, -0.36f, 0.15f));
    SetColour(wxRIBBON_ART_GALLERY_BUTTON_DISABLED_FACE_COLOUR, wxColour(128, 128, 128));
    m_toolbar_border_pen = wxPen(border);
    SetColour(wxRIBBON_ART_TOOLBAR_FACE_COLOUR, label);
    m_tool_background_top_colour = P.Like(-1.9f, -0.07f, 0.06f);
    m_tool_background_top_gradient_colour = P.Like(1.4f, 0.12f, 0.08f);
    m_tool_background_colour = P.Scaled(1.5f);
    m_tool_background_gradient_colour = P.Scaled(0.9f);
    m_tool_hover_background_top_colour = S.Like(3.4f, 0.11f, 0.16f);
    m_tool_hover_background_top_gradient_colour = S.Like(-1.4f, 0.04f, 0.08f);
    m_tool_hover_background_colour = S.Like(-1.8f, 0.16f, -0.12f);
    m_tool_hover_background_gradient_colour = S.Like(-2.6f, 0.16f, 0.05f);
    m_tool_active_background_top_colour = S.Like(-9.9f, -0.12f, -0.09f);
    m_tool_active_background_top_gradient_colour = S.Like(-8.5f, 0.16f, -0.12f);
    m_tool_active_background_colour = S.Like(-7.9f, 0.16f, -0.20f);
    m_tool_active_background_gradient_colour = S.Like(-6.6f, 0.16f, -0.10f);
    m_cached_tab_separator_visibility = -10.0;
}

void HarbellRibbonArtProvider::FillFlat(wxDC& dc, const wxRect& rect, const wxColour& colour) const
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

void HarbellRibbonArtProvider::DrawTab(wxDC& dc, wxWindow*, const wxRibbonPageTabInfo& tab)
{
    const wxRect& rect = tab.rect;
    if (rect.height <= 2)
        return;
    if (tab.active) {
        FillFlat(dc, wxRect(rect.x + 2, rect.y + 1, rect.width - 3, rect.height - 1), m_tab_active_background_colour);
        const wxPoint outline[] = {{1, rect.height - 2}, {1, 0}, {rect.width - 1, 0}, {rect.width - 1, rect.height - 1}};
        dc.SetPen(m_tab_border_pen);
        dc.DrawLines(4, outline, rect.x, rect.y);
    }
    int iconWidth = 0;
    if (m_flags & wxRIBBON_BAR_SHOW_PAGE_ICONS) {
        const wxBitmap& icon = tab.page->GetIcon();
        if (icon.IsOk()) {
            iconWidth = icon.GetWidth();
            int x = rect.x + 4;
            if (!(m_flags & wxRIBBON_BAR_SHOW_PAGE_LABELS))
                x = rect.x + (rect.width - iconWidth) / 2;
            dc.DrawBitmap(icon, x, rect.y + 1 + (rect.height - 1 - icon.GetHeight()) / 2, true);
        }
    }
    if (!(m_flags & wxRIBBON_BAR_SHOW_PAGE_LABELS))
        return;
    const wxString label = tab.page->GetLabel();
    if (label.empty())
        return;
    dc.SetFont(m_tab_label_font);
    dc.SetTextForeground(tab.active || tab.hovered ? m_button_bar_hover_background_colour : m_tab_label_colour);
    dc.SetBackgroundMode(wxTRANSPARENT);
    int textWidth = 0, textHeight = 0;
    dc.GetTextExtent(label, &textWidth, &textHeight);
    int width = rect.width - 5;
    int x = rect.x + 3;
    if (m_flags & wxRIBBON_BAR_SHOW_PAGE_ICONS) {
        x += 3 + iconWidth;
        width -= 3 + iconWidth;
    }
    const int y = rect.y + (rect.height - textHeight) / 2;
    if (width <= textWidth) {
        dc.SetClippingRegion(x, rect.y, width, rect.height);
        dc.DrawText(label, x, y);
    } else {
        dc.DrawText(label, x + (width - textWidth) / 2 + 1, y);
    }
}

void HarbellRibbonArtProvider::DrawPageBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    FillFlat(dc, wxRect(rect.x + 1, rect.y, rect.width - 2, rect.height - 1), m_page_background_colour);
    dc.SetPen(m_page_border_pen);
    dc.DrawLine(rect.x, rect.y, rect.x, rect.y + rect.height);
    dc.DrawLine(rect.x + rect.width - 1, rect.y, rect.x + rect.width - 1, rect.y + rect.height);
    dc.DrawLine(rect.x, rect.y + rect.height - 1, rect.x + rect.width, rect.y + rect.height - 1);
}

void HarbellRibbonArtProvider::DrawScrollButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, long style)
{
    const FlatGradients flat{{&m_page_background_top_gradient_colour, m_page_background_top_colour},
                             {&m_page_background_gradient_colour, m_page_background_colour}};
    wxRibbonMSWArtProvider::DrawScrollButton(dc, wnd, rect, style);
}

void HarbellRibbonArtProvider::DrawPanelEdge(wxDC& dc, const wxRect& rect, const wxPen& first,
                                             const wxPen& second) const
{
    if (first.GetColour() == second.GetColour())
        return;
    const int x = rect.x + rect.width - 1;
    dc.SetPen(first);
    dc.DrawLine(x, rect.y + 3, x, rect.y + rect.height - 3);
    dc.SetPen(second);
    dc.DrawLine(x, rect.y + rect.height - 3, x, rect.y + 3);
}

void HarbellRibbonArtProvider::DrawPanelBackground(wxDC& dc, wxRibbonPanel* wnd, const wxRect& rect)
{
    FillFlat(dc, rect, m_page_background_colour);
    wxRect body = rect;
    if (m_flags & wxRIBBON_BAR_FLOW_VERTICAL) {
        body.y += 1;
        body.height -= 2;
    } else {
        body.x += 1;
        body.width -= 2;
    }

    dc.SetFont(m_panel_label_font);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_page_background_colour));
    dc.SetTextForeground(m_tab_label_colour);
    wxRect strip(body.x + 1, 0, body.width - 2, dc.GetTextExtent("ABCDEFXj").GetHeight() + 2);
    strip.y = body.y + body.height - strip.height;
    dc.DrawRectangle(strip);
    wxRect textArea = strip;
    if (wnd->HasExtButton())
        textArea.width -= 13;
    wxString label = wnd->GetLabel();
    bool clip = false;
    int textWidth = dc.GetTextExtent(label).GetWidth();
    if (textWidth > textArea.width) {
        clip = true;
        for (int length = static_cast<int>(label.length()) - 1; length >= 3; --length) {
            const wxString shortened = label.Left(static_cast<size_t>(length)) + "...";
            if (dc.GetTextExtent(shortened).GetWidth() <= textArea.width) {
                label = shortened;
                textWidth = dc.GetTextExtent(label).GetWidth();
                clip = false;
                break;
            }
        }
    }
    const int textY = textArea.y + (textArea.height - dc.GetTextExtent(label).GetHeight()) / 2;
    if (clip) {
        wxDCClipper clipper(dc, textArea);
        dc.DrawText(label, textArea.x, textY);
    } else {
        dc.DrawText(label, textArea.x + (textArea.width - textWidth) / 2, textY);
    }
    if (wnd->HasExtButton()) {
        if (wnd->IsExtButtonHovered()) {
            dc.SetPen(m_panel_hover_button_border_pen);
            dc.SetBrush(m_panel_hover_button_background_brush);
            dc.DrawRoundedRectangle(textArea.GetRight(), textArea.GetBottom() - 13, 13, 13, 1.0);
            dc.DrawBitmap(m_panel_extension_bitmap[1], textArea.GetRight() + 3, textArea.GetBottom() - 10, true);
        } else {
            dc.DrawBitmap(m_panel_extension_bitmap[0], textArea.GetRight() + 3, textArea.GetBottom() - 10, true);
        }
    }
    DrawPanelEdge(dc, body, m_panel_border_pen, m_panel_border_gradient_pen);
}

void HarbellRibbonArtProvider::DrawButtonBarBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    FillFlat(dc, rect, m_page_background_colour);
}

void HarbellRibbonArtProvider::DrawToolBarBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    FillFlat(dc, rect, m_page_background_colour);
}

void HarbellRibbonArtProvider::DrawButtonBarButton(wxDC& dc, wxWindow*, const wxRect& rect, wxRibbonButtonKind kind,
                                                   long state, const wxString& label, const wxBitmap& bitmap_large,
                                                   const wxBitmap& bitmap_small)
{
    if (kind == wxRIBBON_BUTTON_TOGGLE) {
        kind = wxRIBBON_BUTTON_NORMAL;
        if (state & wxRIBBON_BUTTONBAR_BUTTON_TOGGLED)
            state ^= wxRIBBON_BUTTONBAR_BUTTON_ACTIVE_MASK;
    }
    if (state & (wxRIBBON_BUTTONBAR_BUTTON_HOVER_MASK | wxRIBBON_BUTTONBAR_BUTTON_ACTIVE_MASK)) {
        dc.SetPen(m_button_bar_hover_border_pen);
        wxRect fill = rect;
        fill.Deflate(1);
        if (kind == wxRIBBON_BUTTON_HYBRID) {
            const bool normalHovered = (state & wxRIBBON_BUTTONBAR_BUTTON_NORMAL_HOVERED) != 0;
            switch (state & wxRIBBON_BUTTONBAR_BUTTON_SIZE_MASK) {
            case wxRIBBON_BUTTONBAR_BUTTON_MEDIUM: {
                if (normalHovered) {
                    fill.width -= 9;
                    dc.DrawLine(fill.x + fill.width, rect.y, fill.x + fill.width, rect.y + rect.height);
                } else {
                    fill.x += fill.width - 8;
                    fill.width = 8;
                    dc.DrawLine(fill.x - 1, rect.y, fill.x - 1, rect.y + rect.height);
                }
                break;
            }
            case wxRIBBON_BUTTONBAR_BUTTON_LARGE: {
                const int split = rect.y + bitmap_large.GetHeight() + 4;
                dc.DrawLine(rect.x, split, rect.x + rect.width, split);
                if (normalHovered) {
                    fill.height = split - fill.y;
                } else {
                    fill.height = fill.y + fill.height - (split + 1);
                    fill.y = split + 1;
                }
                break;
            }
            default:
                break;
            }
        }
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        const bool active = (state & wxRIBBON_BUTTONBAR_BUTTON_ACTIVE_MASK) != 0;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(active ? wxBrush(m_button_bar_active_background_colour) : m_button_hover_fill_brush);
        dc.DrawRectangle(fill);
    }
    dc.SetFont(m_button_bar_label_font);
    dc.SetTextForeground(state & wxRIBBON_BUTTONBAR_BUTTON_DISABLED ? m_button_bar_label_disabled_colour
                                                                    : m_button_bar_label_colour);
    DrawButtonBarButtonForeground(dc, rect, kind, state, label, bitmap_large, bitmap_small);
}

void HarbellRibbonArtProvider::DrawHelpButton(wxDC& dc, wxRibbonBar* wnd, const wxRect& rect)
{
    FillFlat(dc, rect, m_page_background_colour);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(rect);
    if (wnd->IsHelpButtonHovered()) {
        dc.SetPen(m_ribbon_toggle_pen);
        dc.SetBrush(m_ribbon_toggle_brush);
        dc.DrawRectangle(rect.x, rect.y, 20, 20);
        dc.DrawBitmap(m_ribbon_bar_help_button_bitmap[1], rect.x + 4, rect.y + 5, true);
    } else {
        dc.DrawBitmap(m_ribbon_bar_help_button_bitmap[0], rect.x + 4, rect.y + 5, true);
    }
}

void HarbellRibbonArtProvider::DrawGalleryBackground(wxDC& dc, wxRibbonGallery* wnd, const wxRect& rect)
{
    FillFlat(dc, rect, m_page_background_colour);
    if (wnd->IsHovered()) {
        // The items' area, beside the 15-pixel button strip.
        const bool vertical = (m_flags & wxRIBBON_BAR_FLOW_VERTICAL) != 0;
        FillFlat(dc, wxRect(rect.x + 1, rect.y + 1, rect.width - (vertical ? 2 : 16), rect.height - (vertical ? 16 : 2)),
                 m_gallery_hover_background_brush.GetColour());
    }
    const int right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
    dc.SetPen(m_gallery_border_pen);
    dc.DrawLine(rect.x + 1, rect.y, right, rect.y);
    dc.DrawLine(rect.x, rect.y + 1, rect.x, bottom);
    dc.DrawLine(rect.x + 1, bottom, right, bottom);
    dc.DrawLine(right, rect.y + 1, right, bottom);
    // The button strip's dividers take the border pen set here.
    DrawGalleryBackgroundCommon(dc, wnd, rect);
}

void HarbellRibbonArtProvider::DrawGalleryButton(wxDC& dc, wxRect rect, wxRibbonGalleryButtonState state,
                                                 wxBitmap* bitmaps)
{
    const FlatGradients flat{
        {&m_gallery_button_background_gradient_colour, m_gallery_button_background_colour},
        {&m_gallery_button_hover_background_gradient_colour, m_gallery_button_hover_background_colour},
        {&m_gallery_button_active_background_gradient_colour, m_gallery_button_active_background_colour},
        {&m_gallery_button_disabled_background_gradient_colour, m_gallery_button_disabled_background_colour}};
    wxRibbonMSWArtProvider::DrawGalleryButton(dc, rect, state, bitmaps);
}

void HarbellRibbonArtProvider::DrawGalleryItemBackground(wxDC& dc, wxRibbonGallery* wnd, const wxRect& rect,
                                                         wxRibbonGalleryItem* item)
{
    const FlatGradients flat{
        {&m_gallery_button_hover_background_gradient_colour, m_gallery_button_hover_background_colour},
        {&m_gallery_button_active_background_gradient_colour, m_gallery_button_active_background_colour}};
    wxRibbonMSWArtProvider::DrawGalleryItemBackground(dc, wnd, rect, item);
}

void HarbellRibbonArtProvider::DrawMinimisedPanel(wxDC& dc, wxRibbonPanel* wnd, const wxRect& rect, wxBitmap& bitmap)
{
    FillFlat(dc, rect, m_page_background_colour);
    wxRect body = rect;
    RemovePanelPadding(&body);
    // An expanded panel's body in two bands split a fifth of the way down; a hovered one
    // looks like any other.
    if (wnd->GetExpandedPanel() != nullptr) {
        wxRect upper(body.x + 1, body.y + 1, body.width - 2, 0);
        upper.height = std::clamp(rect.y + rect.height / 5 - upper.y, 0, body.GetBottom() + 1 - upper.y);
        FillFlat(dc, upper, m_panel_active_background_top_colour);
        const int lowerY = upper.y + upper.height;
        FillFlat(dc, wxRect(upper.x, lowerY, upper.width, body.GetBottom() + 1 - lowerY),
                 m_panel_active_background_colour);
    }

    wxRect preview;
    DrawMinimisedPanelCommon(dc, wnd, body, &preview);
    dc.SetBrush(m_panel_hover_label_background_brush);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(preview.x + 1, preview.y + preview.height - 8, preview.width - 2, 7);
    const int split = rect.y + rect.height / 5 - preview.y;
    if (split < 0 || split >= preview.height) {
        const wxRect whole(preview.x + 1, preview.y + 1, preview.width - 2, preview.height - 9);
        FillFlat(dc, whole, split < 0 ? m_page_hover_background_colour : m_page_hover_background_top_colour);
    } else {
        const wxRect upper(preview.x + 1, preview.y + 1, preview.width - 2, split);
        FillFlat(dc, upper, m_page_hover_background_top_colour);
        const int lowerY = preview.y + split;
        FillFlat(dc, wxRect(upper.x, lowerY, upper.width, preview.y + preview.height - 7 - lowerY),
                 m_page_hover_background_colour);
    }
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, preview.x + (preview.width - bitmap.GetWidth()) / 2,
                      preview.y + (preview.height - 7 - bitmap.GetHeight()) / 2, true);
    DrawPanelEdge(dc, preview, m_panel_border_pen, m_panel_border_gradient_pen);
    DrawPanelEdge(dc, body, m_panel_minimised_border_pen, m_panel_minimised_border_gradient_pen);
}

void HarbellRibbonArtProvider::DrawTool(wxDC& dc, wxWindow* wnd, const wxRect& rect, const wxBitmap& bitmap,
                                        wxRibbonButtonKind kind, long state)
{
    const FlatGradients flat{
        {&m_tool_background_top_gradient_colour, m_tool_background_top_colour},
        {&m_tool_background_gradient_colour, m_tool_background_colour},
        {&m_tool_hover_background_top_gradient_colour, m_tool_hover_background_top_colour},
        {&m_tool_hover_background_gradient_colour, m_tool_hover_background_colour},
        {&m_tool_active_background_top_gradient_colour, m_tool_active_background_top_colour},
        {&m_tool_active_background_gradient_colour, m_tool_active_background_colour}};
    wxRibbonMSWArtProvider::DrawTool(dc, wnd, rect, bitmap, kind, state);
}

void HarbellRibbonArtProvider::DrawToggleButton(wxDC& dc, wxRibbonBar* wnd, const wxRect& rect,
                                                wxRibbonDisplayMode mode)
{
    FillFlat(dc, rect, m_page_background_colour);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(rect);
    int picture = 0;
    if (wnd->IsToggleButtonHovered()) {
        dc.SetPen(m_ribbon_toggle_pen);
        dc.SetBrush(m_ribbon_toggle_brush);
        dc.DrawRoundedRectangle(rect.x, rect.y, 20, 20, 1.0);
        picture = 1;
    }
    switch (mode) {
    case wxRIBBON_BAR_PINNED:
        dc.DrawBitmap(m_ribbon_toggle_up_bitmap[picture], rect.x + 7, rect.y + 6, true);
        break;
    case wxRIBBON_BAR_MINIMIZED:
        dc.DrawBitmap(m_ribbon_toggle_down_bitmap[picture], rect.x + 7, rect.y + 6, true);
        break;
    case wxRIBBON_BAR_EXPANDED:
        dc.DrawBitmap(m_ribbon_toggle_pin_bitmap[picture], rect.x + 4, rect.y + 5, true);
        break;
    }
}
