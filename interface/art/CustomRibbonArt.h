#pragma once

#include <wx/ribbon/art.h>

// The main window ribbon's flat look: the toolkit's Windows-look provider with every colour
// derived from the program's colour scheme (a contrast step, the primary colour itself for
// the tab and page backgrounds, labels and borders as luminance scalings), flat fills in
// place of gradients, square tabs and page edges, panels divided by one right-edge line,
// and hovered buttons filled with a light tint of the accent colour. Where the base draws a
// band as a gradient, this draws it flat in the gradient's first colour. Measuring is the
// base provider's. Colours are addressed by the toolkit's names. GUI thread only.
class HarbellRibbonArtProvider final : public wxRibbonMSWArtProvider {
public:
    HarbellRibbonArtProvider();

    wxRibbonArtProvider* Clone() const override;
    void SetColourScheme(const wxColour& primary, const wxColour& secondary, const wxColour& tertiary) override;
    // The fill of hovered buttons (the accent colour lightened), which has no colour id.
    wxColour GetButtonHoverFillColour() const { return m_button_hover_fill_brush.GetColour(); }

    void DrawTab(wxDC& dc, wxWindow* wnd, const wxRibbonPageTabInfo& tab) override;
    void DrawPageBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawScrollButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, long style) override;
    void DrawPanelBackground(wxDC& dc, wxRibbonPanel* wnd, const wxRect& rect) override;
    void DrawGalleryBackground(wxDC& dc, wxRibbonGallery* wnd, const wxRect& rect) override;
    void DrawGalleryItemBackground(wxDC& dc, wxRibbonGallery* wnd, const wxRect& rect,
                                   wxRibbonGalleryItem* item) override;
    void DrawMinimisedPanel(wxDC& dc, wxRibbonPanel* wnd, const wxRect& rect, wxBitmap& bitmap) override;
    void DrawButtonBarBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawToolBarBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawButtonBarButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, wxRibbonButtonKind kind, long state,
                             const wxString& label, const wxBitmap& bitmap_large,
                             const wxBitmap& bitmap_small) override;
    void DrawTool(wxDC& dc, wxWindow* wnd, const wxRect& rect, const wxBitmap& bitmap, wxRibbonButtonKind kind,
                  long state) override;
    void DrawToggleButton(wxDC& dc, wxRibbonBar* wnd, const wxRect& rect, wxRibbonDisplayMode mode) override;
    void DrawHelpButton(wxDC& dc, wxRibbonBar* wnd, const wxRect& rect) override;
    // One of a gallery's scroll or extension buttons; `bitmaps` holds the four states' pictures.
    void DrawGalleryButton(wxDC& dc, wxRect rect, wxRibbonGalleryButtonState state, wxBitmap* bitmaps) override;

private:
    void FillFlat(wxDC& dc, const wxRect& rect, const wxColour& colour) const;
    // Only the right edge, from 3 pixels below the top to 3 above the bottom.
    void DrawPanelEdge(wxDC& dc, const wxRect& rect, const wxPen& first, const wxPen& second) const;

    wxBrush m_button_hover_fill_brush;
};
