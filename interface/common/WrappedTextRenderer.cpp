#include "interface/common/WrappedTextRenderer.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/settings.h>

#include "interface/common/CutText.h"

WrappedTextRenderer::WrappedTextRenderer()
    : wxDataViewCustomRenderer("string", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL)
{
}

bool WrappedTextRenderer::SetValue(const wxVariant& value)
{
    m_Text = value.GetString();
    return true;
}

bool WrappedTextRenderer::GetValue(wxVariant& value) const
{
    value = m_Text;
    return true;
}

wxSize WrappedTextRenderer::GetSize() const
{
    // The toolkit gives a cell no more height than this, whatever the row's.
    wxSize size = GetTextExtent(m_Text);
    size.x += GetView() ? GetView()->FromDIP(kMargin) : kMargin;
    size.y = std::max(size.y * static_cast<int>(kMostLines), m_LeastHeight);
    return size;
}

std::vector<wxString> WrappedTextRenderer::Lines(const wxString& text, const wxDC& dc, int width, size_t most)
{
    std::vector<wxString> lines;
    if (most == 0 || width <= 0)
        return lines;
    const auto fits = [&](const wxString& line) { return dc.GetTextExtent(line).x <= width; };
    wxString line, rest = text;
    rest.Trim().Trim(false);
    while (!rest.empty() && lines.size() + 1 < most) {
        if (fits(rest))
            break;
        // The words that fit; a word wider than the line by itself ends the lines there. A
        // number keeps the word after it, its unit ("3 s.") on the same line.
        size_t end = 0;
        for (size_t blank = rest.find(' '); blank != wxString::npos && fits(rest.Left(blank));
             blank = rest.find(' ', blank + 1))
            if (blank == 0 || !wxIsdigit(rest[blank - 1]))
                end = blank;
        if (end == 0)
            break;
        lines.push_back(rest.Left(end));
        rest = rest.Mid(end + 1).Trim(false);
    }
    if (!rest.empty() && !fits(rest)) {
        // Cut after the last whole word that leaves room for the ellipsis, unless that
        // gives up more than half the line.
        const wxString cut = EndInEllipsis(rest, dc, width);
        const size_t blank = cut.find_last_of(' ');
        rest = blank != wxString::npos && blank * 2 >= cut.length()
                   ? wxString(rest.Left(blank)).Trim().Trim(false) + kEllipsisMark
                   : cut;
        // The word before the ellipsis keeps no stop or comma of its own.
        while (rest.length() > 1 && wxString(".,;:").Contains(rest[rest.length() - 2]))
            rest.erase(rest.length() - 2, 1);
    }
    if (!rest.empty())
        lines.push_back(rest);
    return lines;
}

bool WrappedTextRenderer::Render(wxRect cell, wxDC* dc, int state)
{
    // Drawn here, not through the toolkit's text cell, which would cut each line again in
    // its own measure.
    wxWindow* view = GetView();
    if (view)
        dc->SetFont(view->GetFont());
    const int margin = view ? view->FromDIP(kMargin) : kMargin;
    const int lineHeight = std::max(1, dc->GetCharHeight());
    const size_t most = std::min(kMostLines, static_cast<size_t>(std::max(1, cell.height / lineHeight)));
    const std::vector<wxString> lines = Lines(m_Text, *dc, cell.width - margin, most);
    const bool selected = (state & wxDATAVIEW_CELL_SELECTED) != 0;
    dc->SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                   : (view ? view->GetForegroundColour()
                                           : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT)));
    int top = cell.y + (cell.height - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const wxString& line : lines) {
        dc->DrawText(line, cell.x + margin / 2, top);
        top += lineHeight;
    }
    return true;
}
