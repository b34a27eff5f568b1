#include "interface/art/CustomToolbarArt.h"

#include <algorithm>
#include <map>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>

namespace {

const wxColour kMaskColour(255, 0, 255);
const char* const kLabelSample = "ABCDHgj";
constexpr int kDropDownExtraWidth = 14;
constexpr int kArrowPartWidth = 11;

// A picture from rows of '#' (drawn in `colour`) and ' ' (transparent).
wxBitmap PictureFromRows(std::initializer_list<const char*> rows, int width, const wxColour& colour)
{
    wxImage image(width, static_cast<int>(rows.size()));
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x) {
            const wxColour& pixel = row[x] == '#' ? colour : kMaskColour;
            image.SetRGB(x, y, pixel.Red(), pixel.Green(), pixel.Blue());
        }
        ++y;
    }
    image.SetMaskColour(kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
    return wxBitmap(image);
}

wxBitmap DropDownArrow(const wxColour& colour)
{
    return PictureFromRows({"#####", " ### ", "  #  "}, 5, colour);
}

wxBitmap OverflowMark(const wxColour& colour)
{
    return PictureFromRows({"#######", "       ", "#######", " ##### ", "  ###  ", "   #   "}, 7, colour);
}

wxColour Opaque(const wxColour& colour)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue());
}

void FillOpaque(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Opaque(colour)));
    dc.DrawRectangle(rect);
}

int LabelHeight(wxDC& dc)
{
    return dc.GetTextExtent(kLabelSample).GetHeight();
}

wxBitmap ItemBitmap(const wxAuiToolBarItem& item)
{
    return item.GetBitmapBundle().GetBitmap(wxDefaultSize);
}

// The toolbar makes no disabled picture of its own for a tool given none: the normal one
// in greys, half see-through, stands in, so a disabled tool stays in sight and its shape
// still reads.
wxBitmap ItemDisabledBitmap(const wxAuiToolBarItem& item)
{
    const wxBitmap disabled = item.GetDisabledBitmapBundle().GetBitmap(wxDefaultSize);
    if (disabled.IsOk())
        return disabled;
    const wxBitmap normal = ItemBitmap(item);
    if (!normal.IsOk())
        return wxBitmap();
    wxImage image = normal.ConvertToImage().ConvertToGreyscale();
    if (!image.HasAlpha())
        image.InitAlpha();  // opaque, or see-through where the mask is
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0, pixels = image.GetWidth() * image.GetHeight(); i < pixels; ++i)
        alpha[i] = static_cast<unsigned char>(alpha[i] * 11 / 20);
    return wxBitmap(image);
}

// The toolbars whose tools show their captions (ShowToolCaptions), each with whether its
// width holds them now.
std::map<const wxWindow*, bool>& CaptionedToolbars()
{
    static std::map<const wxWindow*, bool> toolbars;
    return toolbars;
}

bool ShowsCaptions(const wxWindow* toolbar)
{
    const auto found = CaptionedToolbars().find(toolbar);
    return toolbar && found != CaptionedToolbars().end() && found->second;
}

// Captions where the toolbar is wide enough for every tool with its caption; pictures alone
// otherwise, so that no tool is left out for want of room.
void FitCaptions(wxAuiToolBar* toolbar)
{
    const auto found = CaptionedToolbars().find(toolbar);
    if (found == CaptionedToolbars().end() || !toolbar->GetArtProvider() || toolbar->GetClientSize().x <= 0)
        return;
    const bool shown = found->second;
    found->second = true;
    wxClientDC dc(toolbar);
    int needed = 0;
    for (size_t index = 0; index < toolbar->GetToolCount(); ++index)
        if (const wxAuiToolBarItem* tool = toolbar->FindToolByIndex(static_cast<int>(index)))
            needed += toolbar->GetArtProvider()->GetToolSize(dc, toolbar, *tool).x + toolbar->GetToolPacking() +
                      2 * toolbar->GetToolBorderPadding();
    found->second = needed <= toolbar->GetClientSize().x;
    if (found->second != shown) {
        toolbar->Realize();
        toolbar->Refresh();
    }
}

// Room around a caption and between it and the picture above.
constexpr int kCaptionMargin = 4;
constexpr int kCaptionGap = 2;

// Records the id of the menu command chosen while the overflow menu is up.
class MenuChoiceRecorder : public wxEvtHandler {
public:
    MenuChoiceRecorder()
    {
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) { Chosen = event.GetId(); });
    }
    int Chosen = 0;
};

}  // namespace

void ShowToolCaptions(wxAuiToolBar* toolbar)
{
    CaptionedToolbars()[toolbar] = true;
    toolbar->Bind(wxEVT_SIZE, [toolbar](wxSizeEvent& event) {
        event.Skip();
        toolbar->CallAfter([toolbar] { FitCaptions(toolbar); });
    });
    toolbar->Bind(wxEVT_DESTROY, [toolbar](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == toolbar)
            CaptionedToolbars().erase(toolbar);
    });
}

std::vector<wxString> HbToolbarArt::CaptionLines(const wxString& caption, const wxDC& dc)
{
    std::vector<wxString> lines{caption};
    int narrowest = dc.GetTextExtent(caption).x;
    for (size_t blank = caption.find(' '); blank != wxString::npos; blank = caption.find(' ', blank + 1)) {
        const wxString first = caption.Left(blank), second = caption.Mid(blank + 1);
        const int wider = std::max(dc.GetTextExtent(first).x, dc.GetTextExtent(second).x);
        if (wider < narrowest) {
            narrowest = wider;
            lines = {first, second};
        }
    }
    return lines;
}

wxFont HbToolbarArt::GetCaptionFont() const
{
    // A tenth smaller than the art's font, as the ribbon's labels stand to its pictures.
    wxFont font = m_Font;
    font.SetFractionalPointSize(m_Font.GetFractionalPointSize() * 0.9);
    return font;
}

void HbToolbarArt::DrawCaptionedButton(wxDC& dc, const wxAuiToolBarItem& item, const wxRect& rect,
                                       const wxBitmap& bitmap) const
{
    dc.SetFont(GetCaptionFont());
    const int lineHeight = LabelHeight(dc);
    const std::vector<wxString> lines = CaptionLines(item.GetShortHelp(), dc);
    const wxSize picture = bitmap.IsOk() ? bitmap.GetSize() : wxSize();
    // Room for two lines below every picture, as GetToolSize gives it: the pictures stand level.
    const int height = picture.y + kCaptionGap + lineHeight * 2;
    int y = rect.y + (rect.height - height) / 2;
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, rect.x + (rect.width - picture.x) / 2, y, true);
    y += picture.y + kCaptionGap;
    const bool disabled = (item.GetState() & wxAUI_BUTTON_STATE_DISABLED) != 0;
    dc.SetTextForeground(disabled ? ToolbarDisabledCaptionGrey : *wxBLACK);
    for (const wxString& line : lines) {
        dc.DrawText(line, rect.x + (rect.width - dc.GetTextExtent(line).x) / 2, y);
        y += lineHeight;
    }
}

HbToolbarArt::HbToolbarArt()
    : m_DropDownArrow(DropDownArrow(*wxBLACK)),
      m_DisabledDropDownArrow(DropDownArrow(ToolbarDisabledGrey)),
      m_OverflowMark(OverflowMark(*wxBLACK)),
      m_DisabledOverflowMark(OverflowMark(ToolbarDisabledGrey)),
      m_BaseColour(255, 255, 255),
      m_HighlightColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)),
      m_Font(*wxNORMAL_FONT),
      m_GripperPen1(Lightness(m_BaseColour, 40)),
      m_GripperPen2(Lightness(m_BaseColour, 60)),
      m_GripperPen3(*wxWHITE_PEN)
{
}

wxColour HbToolbarArt::Lightness(const wxColour& colour, int amount)
{
    amount = std::clamp(amount, 0, 200);
    auto channel = [amount](int value) {
        if (amount > 100)
            return value + (255 - value) * (amount - 100) / 100;
        return value * amount / 100;
    };
    return wxColour(static_cast<unsigned char>(channel(colour.Red())),
                    static_cast<unsigned char>(channel(colour.Green())),
                    static_cast<unsigned char>(channel(colour.Blue())));
}

wxAuiToolBarArt* HbToolbarArt::Clone()
{
    return new HbToolbarArt;
}

void HbToolbarArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    FillOpaque(dc, wxRect(rect.x, rect.y, rect.width, rect.height + 1), m_BaseColour);
}

void HbToolbarArt::DrawPlainBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2);
}

void HbToolbarArt::DrawLabel(wxDC& dc, wxWindow*, const wxAuiToolBarItem& item, const wxRect& rect)
{
    dc.SetFont(m_Font);
    dc.SetTextForeground(*wxBLACK);
    const int height = LabelHeight(dc);
    dc.SetClippingRegion(rect.x, rect.y, rect.width - 1, rect.height);
    dc.DrawText(item.GetLabel(), rect.x + 1, rect.y + (rect.height - height) / 2);
    dc.DestroyClippingRegion();
}

HbToolbarArt::TextPlacement HbToolbarArt::PlaceTool(wxDC& dc, const wxAuiToolBarItem& item, const wxRect& rect,
                                                    wxSize& text) const
{
    text = wxSize();
    if (m_Flags & wxAUI_TB_TEXT) {
        dc.SetFont(m_Font);
        text = wxSize(dc.GetTextExtent(item.GetLabel()).GetWidth(), LabelHeight(dc));
    }
    const wxBitmap bitmap = ItemBitmap(item);
    const wxSize picture = bitmap.IsOk() ? bitmap.GetSize() : wxSize();
    if (m_TextOrientation == wxAUI_TBTOOL_TEXT_BOTTOM)
        return {{rect.x + rect.width / 2 - picture.x / 2, rect.y + (rect.height - text.y) / 2 - picture.y / 2},
                {rect.x + rect.width / 2 - text.x / 2 + 1, rect.y + rect.height - text.y - 1}};
    if (m_TextOrientation == wxAUI_TBTOOL_TEXT_RIGHT)
        return {{rect.x + 3, rect.y + rect.height / 2 - picture.y / 2},
                {rect.x + 3 + 3 + picture.x, rect.y + rect.height / 2 - text.y / 2}};
    return {};
}

void HbToolbarArt::DrawToolText(wxDC& dc, const wxAuiToolBarItem& item, const wxPoint& at) const
{
    const bool disabled = (item.GetState() & wxAUI_BUTTON_STATE_DISABLED) != 0;
    dc.SetTextForeground(disabled ? ToolbarDisabledGrey : *wxBLACK);
    if ((m_Flags & wxAUI_TB_TEXT) && !item.GetLabel().empty())
        dc.DrawText(item.GetLabel(), at);
}

void HbToolbarArt::DrawButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect)
{
    wxSize text;
    const TextPlacement place = PlaceTool(dc, item, rect, text);
    const int state = item.GetState();
    if (!(state & wxAUI_BUTTON_STATE_DISABLED)) {
        int lightness = 0;
        if (state & wxAUI_BUTTON_STATE_PRESSED)
            lightness = 150;
        else if ((state & wxAUI_BUTTON_STATE_HOVER) || item.IsSticky())
            lightness = (state & wxAUI_BUTTON_STATE_CHECKED) ? 180 : 170;
        else if (state & wxAUI_BUTTON_STATE_CHECKED)
            lightness = 170;
        if (lightness) {
            dc.SetPen(wxPen(m_HighlightColour));
            dc.SetBrush(wxBrush(Lightness(m_HighlightColour, lightness)));
            dc.DrawRectangle(rect);
        }
    }
    const wxBitmap bitmap = (state & wxAUI_BUTTON_STATE_DISABLED) ? ItemDisabledBitmap(item) : ItemBitmap(item);
    if (ShowsCaptions(wnd) && !item.GetShortHelp().empty()) {
        DrawCaptionedButton(dc, item, rect, bitmap);
        return;
    }
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, place.Bitmap, true);
    DrawToolText(dc, item, place.Text);
}

void HbToolbarArt::DrawDropDownButton(wxDC& dc, wxWindow*, const wxAuiToolBarItem& item, const wxRect& rect)
{
    const wxRect buttonPart(rect.x, rect.y, rect.width - 10, rect.height);
    const wxRect arrowPart(rect.x + rect.width - kArrowPartWidth, rect.y, kArrowPartWidth, rect.height);
    const wxPoint arrowAt(arrowPart.x + 5 - m_DropDownArrow.GetWidth() / 2,
                          rect.y + rect.height / 2 - m_DropDownArrow.GetHeight() / 2);
    wxSize text;
    TextPlacement place = PlaceTool(dc, item, rect, text);
    if (m_TextOrientation == wxAUI_TBTOOL_TEXT_BOTTOM) {
        const wxBitmap normal = ItemBitmap(item);
        const wxSize picture = normal.IsOk() ? normal.GetSize() : wxSize();
        place.Bitmap = wxPoint(buttonPart.x + buttonPart.width / 2 - picture.x / 2,
                               rect.y + (rect.height - text.y) / 2 - picture.y / 2);
    }

    const int state = item.GetState();
    dc.SetPen(wxPen(m_HighlightColour));
    if (state & wxAUI_BUTTON_STATE_PRESSED) {
        dc.SetBrush(wxBrush(Lightness(m_HighlightColour, 140)));
        dc.DrawRectangle(buttonPart);
        dc.SetBrush(wxBrush(Lightness(m_HighlightColour, 170)));
        dc.DrawRectangle(arrowPart);
    } else if ((state & (wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_CHECKED)) || item.IsSticky()) {
        dc.SetBrush(wxBrush(Lightness(m_HighlightColour, 170)));
        dc.DrawRectangle(buttonPart);
        dc.DrawRectangle(arrowPart);
    }

    const bool disabled = (state & wxAUI_BUTTON_STATE_DISABLED) != 0;
    const wxBitmap bitmap = disabled ? ItemDisabledBitmap(item) : ItemBitmap(item);
    if (!bitmap.IsOk())
        return;
    dc.DrawBitmap(bitmap, place.Bitmap, true);
    dc.DrawBitmap(disabled ? m_DisabledDropDownArrow : m_DropDownArrow, arrowAt, true);
    DrawToolText(dc, item, place.Text);
}

void HbToolbarArt::DrawControlLabel(wxDC& dc, wxWindow*, const wxAuiToolBarItem& item, const wxRect& rect)
{
    if (!(m_Flags & wxAUI_TB_TEXT) || m_TextOrientation != wxAUI_TBTOOL_TEXT_BOTTOM)
        return;
    dc.SetFont(m_Font);
    const int height = LabelHeight(dc);
    const int width = dc.GetTextExtent(item.GetLabel()).GetWidth();
    if (width > rect.width)
        return;
    dc.SetTextForeground(*wxBLACK);
    if (!item.GetLabel().empty())
        dc.DrawText(item.GetLabel(), rect.x + rect.width / 2 - width / 2 + 1, rect.y + rect.height - height - 1);
}

void HbToolbarArt::DrawSeparator(wxDC& dc, wxWindow*, const wxRect& rect)
{
    wxRect line = rect;
    if (m_Flags & wxAUI_TB_VERTICAL) {
        line.y += rect.height / 2;
        line.height = 1;
        const int length = rect.width * 3 / 4;
        line.x += rect.width / 2 - length / 2;
        line.width = length;
    } else {
        line.x += rect.width / 2;
        line.width = 1;
        const int length = rect.height * 3 / 4;
        line.y += rect.height / 2 - length / 2;
        line.height = length;
    }
    FillOpaque(dc, line, Lightness(m_BaseColour, 80));
}

void HbToolbarArt::DrawGripper(wxDC& dc, wxWindow*, const wxRect& rect)
{
    const bool vertical = (m_Flags & wxAUI_TB_VERTICAL) != 0;
    for (int i = 0;; ++i) {
        // The bound is the rectangle's extent, not its far edge.
        const int x = vertical ? rect.x + 4 * i + 5 : rect.x + 3;
        const int y = vertical ? rect.y + 3 : rect.y + 4 * i + 5;
        if (vertical ? x > rect.width - 5 : y > rect.height - 5)
            break;
        dc.SetPen(m_GripperPen1);
        dc.DrawPoint(x, y);
        dc.SetPen(m_GripperPen2);
        dc.DrawPoint(x, y + 1);
        dc.DrawPoint(x + 1, y);
        dc.SetPen(m_GripperPen3);
        dc.DrawPoint(x + 2, y + 1);
        dc.DrawPoint(x + 2, y + 2);
        dc.DrawPoint(x + 1, y + 2);
    }
}

void HbToolbarArt::DrawOverflowButton(wxDC& dc, wxWindow*, const wxRect& rect, int state)
{
    if (state & (wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_PRESSED)) {
        const wxColour light = Lightness(m_HighlightColour, 170);
        dc.SetPen(wxPen(m_HighlightColour));
        if (m_Flags & wxAUI_TB_VERTICAL) {
            dc.DrawLine(rect.x, rect.y, rect.x + rect.width, rect.y);
            dc.SetPen(wxPen(light));
            dc.SetBrush(wxBrush(light));
            dc.DrawRectangle(rect.x, rect.y + 1, rect.width, rect.height);
        } else {
            dc.DrawLine(rect.x, rect.y, rect.x, rect.y + rect.height);
            dc.SetPen(wxPen(light));
            dc.SetBrush(wxBrush(light));
            dc.DrawRectangle(rect.x + 1, rect.y, rect.width, rect.height);
        }
    }
    dc.DrawBitmap(m_OverflowMark, rect.x + 1 + (rect.width - m_OverflowMark.GetWidth()) / 2,
                  rect.y + 1 + (rect.height - m_OverflowMark.GetHeight()) / 2, true);
}

wxSize HbToolbarArt::GetLabelSize(wxDC& dc, wxWindow*, const wxAuiToolBarItem& item)
{
    dc.SetFont(m_Font);
    const int height = LabelHeight(dc);
    int width = item.GetMinSize().GetWidth();
    if (width == -1)
        width = dc.GetTextExtent(item.GetLabel()).GetWidth();
    return wxSize(width, height);
}

wxSize HbToolbarArt::GetToolSize(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item)
{
    const wxBitmap bitmap = ItemBitmap(item);
    if (ShowsCaptions(wnd) && !item.GetShortHelp().empty()) {
        dc.SetFont(GetCaptionFont());
        const std::vector<wxString> lines = CaptionLines(item.GetShortHelp(), dc);
        int widest = 0;
        for (const wxString& line : lines)
            widest = std::max(widest, dc.GetTextExtent(line).x);
        const wxSize picture = bitmap.IsOk() ? bitmap.GetSize() : wxSize();
        // Two lines' room for every tool, so that the pictures of a toolbar stand level.
        return wxSize(std::max(picture.x, widest) + 2 * kCaptionMargin,
                      picture.y + kCaptionGap + 2 * LabelHeight(dc) + kCaptionMargin);
    }
    const bool showText = (m_Flags & wxAUI_TB_TEXT) != 0;
    if (!bitmap.IsOk() && !showText)
        return wxSize(16, 16);
    wxSize size = bitmap.IsOk() ? bitmap.GetSize() : wxSize();
    if (showText) {
        dc.SetFont(m_Font);
        const wxString& label = item.GetLabel();
        if (m_TextOrientation == wxAUI_TBTOOL_TEXT_BOTTOM) {
            size.y += LabelHeight(dc);
            if (!label.empty())
                size.x = std::max(size.x, dc.GetTextExtent(label).GetWidth() + 6);
        } else if (m_TextOrientation == wxAUI_TBTOOL_TEXT_RIGHT && !label.empty()) {
            const wxSize extent = dc.GetTextExtent(label);
            size.x += 6 + extent.GetWidth();
            size.y = std::max(size.y, extent.GetHeight());
        }
    }
    if (item.HasDropDown())
        size.x += kDropDownExtraWidth;
    return size;
}

int HbToolbarArt::GetElementSize(int elementId)
{
    switch (elementId) {
    case wxAUI_TBART_SEPARATOR_SIZE:
        return m_SeparatorSize;
    case wxAUI_TBART_GRIPPER_SIZE:
        return m_GripperSize;
    case wxAUI_TBART_OVERFLOW_SIZE:
        return m_OverflowSize;
    default:
        return 0;
    }
}

void HbToolbarArt::SetElementSize(int elementId, int size)
{
    switch (elementId) {
    case wxAUI_TBART_SEPARATOR_SIZE:
        m_SeparatorSize = size;
        break;
    case wxAUI_TBART_GRIPPER_SIZE:
        m_GripperSize = size;
        break;
    case wxAUI_TBART_OVERFLOW_SIZE:
        m_OverflowSize = size;
        break;
    default:
        break;
    }
}

int HbToolbarArt::ShowDropDown(wxWindow* wnd, const wxAuiToolBarItemArray& items)
{
    wxMenu menu;
    size_t entries = 0;
    for (size_t i = 0; i < items.GetCount(); ++i) {
        const wxAuiToolBarItem& item = items.Item(i);
        if (item.GetKind() == wxITEM_NORMAL) {
            wxString text = item.GetShortHelp();
            if (text.empty())
                text = item.GetLabel();
            if (text.empty())
                text = " ";
            auto* entry = new wxMenuItem(&menu, item.GetId(), text, item.GetShortHelp());
            entry->SetBitmap(ItemBitmap(item));
            menu.Append(entry);
            ++entries;
        } else if (item.GetKind() == wxITEM_SEPARATOR && entries > 0) {
            menu.AppendSeparator();
        }
    }

    wxPoint at = wnd->ScreenToClient(wxGetMousePosition());
    at.y = wnd->GetClientAreaOrigin().y + wnd->GetClientSize().GetHeight();

    auto* recorder = new MenuChoiceRecorder;
    wnd->PushEventHandler(recorder);
    wnd->PopupMenu(&menu, at);
    const int chosen = recorder->Chosen;
    wnd->PopEventHandler(true);
    return chosen;
}
