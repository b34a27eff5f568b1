#pragma once

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>  // the tool state bits

#include <vector>

// Disabled tools: black blended over white with factor 0.4.
inline const wxColour ToolbarDisabledGrey(153, 153, 153, 255);
// A disabled tool's caption: greyer than an enabled one's black, dark enough to read.
inline const wxColour ToolbarDisabledCaptionGrey(112, 112, 112, 255);

// Has the art of `toolbar` draw each tool's name (its short help) under its picture, in at
// most two lines, so the tools read without pointing at them; while the toolbar is too
// narrow for every tool with its name, the pictures alone. Before the toolbar is realised.
void ShowToolCaptions(wxAuiToolBar* toolbar);

// Flat look of the page toolbars: one plain background colour from the colour scheme,
// tools under the mouse, pressed or checked outlined and filled in shades of the system
// highlight colour. GUI thread only.
class HbToolbarArt : public wxAuiToolBarArt {
public:
    HbToolbarArt();

    // A fresh white-based instance: nothing of this one is carried over.
    wxAuiToolBarArt* Clone() override;
    void SetFlags(unsigned int flags) override { m_Flags = flags; }
    unsigned int GetFlags() override { return m_Flags; }
    void SetFont(const wxFont& font) override { m_Font = font; }
    wxFont GetFont() override { return m_Font; }
    // The font of a tool's caption (ShowToolCaptions).
    wxFont GetCaptionFont() const;
    void SetTextOrientation(int orientation) override { m_TextOrientation = orientation; }
    int GetTextOrientation() override { return m_TextOrientation; }

    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawPlainBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawLabel(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void DrawButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void DrawDropDownButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void DrawControlLabel(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void DrawSeparator(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawGripper(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawOverflowButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, int state) override;
    wxSize GetLabelSize(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item) override;
    wxSize GetToolSize(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item) override;
    // 0 separator, 1 gripper, 2 overflow button; other ids read 0 and are not stored.
    int GetElementSize(int elementId) override;
    void SetElementSize(int elementId, int size) override;
    // The overflow menu of `items`; the chosen tool's id, 0 when none was chosen.
    int ShowDropDown(wxWindow* wnd, const wxAuiToolBarItemArray& items) override;

    // The background colour; the caller refreshes the toolbar.
    void SetColorScheme(const wxColour& colour) { m_BaseColour = colour; }
    wxColour GetBaseColour() const { return m_BaseColour; }
    wxColour GetHighlightColour() const { return m_HighlightColour; }

    // `colour` at lightness `amount` (0..200, 100 unchanged, 0 black, 200 white).
    static wxColour Lightness(const wxColour& colour, int amount);
    // The lines a caption shows in `dc`'s font: one, or two broken at the blank that leaves
    // the wider line narrowest.
    static std::vector<wxString> CaptionLines(const wxString& caption, const wxDC& dc);

private:
    struct TextPlacement {
        wxPoint Bitmap, Text;
    };
    // Where a tool's bitmap and label go in `rect`; the label's size is measured with the
    // art's font when labels are shown.
    TextPlacement PlaceTool(wxDC& dc, const wxAuiToolBarItem& item, const wxRect& rect, wxSize& text) const;
    void DrawToolText(wxDC& dc, const wxAuiToolBarItem& item, const wxPoint& at) const;
    // A captioned tool (ShowToolCaptions): its picture at the top of `rect`, its caption below.
    void DrawCaptionedButton(wxDC& dc, const wxAuiToolBarItem& item, const wxRect& rect, const wxBitmap& bitmap) const;

    wxBitmap m_DropDownArrow, m_DisabledDropDownArrow, m_OverflowMark, m_DisabledOverflowMark;
    wxColour m_BaseColour;
    wxColour m_HighlightColour;
    wxFont m_Font;
    unsigned int m_Flags = 0;
    int m_TextOrientation = wxAUI_TBTOOL_TEXT_BOTTOM;
    wxPen m_GripperPen1, m_GripperPen2, m_GripperPen3;
    int m_SeparatorSize = 7;
    int m_GripperSize = 7;
    int m_OverflowSize = 16;
};
