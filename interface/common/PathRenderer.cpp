#include "interface/common/PathRenderer.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/translation.h>

#include "core/common/Formatting.h"
#include "interface/common/CutText.h"

namespace {

const wxString kEllipsis = wxString::FromUTF8("\u2026");

// A file name cut so that most of what shows is its end (a backup's time, the extension),
// after a few letters of its start (a backup's kind): a quarter of the cell, less where the
// end's time of day and extension would not fit beside it, none where they would not beside
// kStartLetters.
wxString CutName(const wxString& name, const wxDC& dc, int width)
{
    const auto fits = [&](const wxString& text) { return dc.GetTextExtent(text).x <= width; };
    size_t start = 0;
    while (start < name.length() && dc.GetTextExtent(name.Left(start + 1)).x <= width / 4)
        ++start;
    const wxString end = kEllipsis + name.Right(PathRenderer::kEndLetters);
    while (start > PathRenderer::kStartLetters && !fits(name.Left(start) + end))
        --start;
    if (!fits(name.Left(start) + end))
        start = 0;
    size_t shown = 0, hidden = name.length() - start;
    if (!fits(name.Left(start) + kEllipsis))
        return EndInEllipsis(name, dc, width);
    while (shown + 1 < hidden) {
        const size_t middle = (shown + hidden) / 2;
        if (fits(name.Left(start) + kEllipsis + name.Right(middle)))
            shown = middle;
        else
            hidden = middle;
    }
    return name.Left(start) + kEllipsis + name.Right(shown);
}

}  // namespace

PathRenderer::PathRenderer()
    : wxDataViewCustomRenderer("string", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL)
{
    EnableEllipsize(wxELLIPSIZE_MIDDLE);
}

bool PathRenderer::SetValue(const wxVariant& value)
{
    m_Path = value.GetString();
    return true;
}

bool PathRenderer::GetValue(wxVariant& value) const
{
    value = m_Path;
    return true;
}

wxSize PathRenderer::GetSize() const
{
    wxSize size = GetTextExtent(Names(m_Path).WithDate);
    size.x += GetView() ? GetView()->FromDIP(kMargin) : kMargin;
    return size;
}

bool PathRenderer::Render(wxRect cell, wxDC* dc, int state)
{
    if (GetView())
        dc->SetFont(GetView()->GetFont());
    const int margin = GetView() ? GetView()->FromDIP(kMargin) : kMargin;
    RenderText(ShownName(Names(m_Path), *dc, cell.width - margin), 0, cell, dc, state);
    return true;
}

const ShownStoredNames& PathRenderer::Names(const wxString& path) const
{
    // A long-lived list shows many paths over time; the names of those gone are made again.
    constexpr size_t kMostNames = 4096;
    const void* translations = wxTranslations::Get();
    const wxString dateForm = ShownDateForm();
    if (translations != m_NamesTranslations || dateForm != m_NamesDateForm || m_Names.size() >= kMostNames) {
        m_Names.clear();
        m_NamesTranslations = translations;
        m_NamesDateForm = dateForm;
    }
    auto found = m_Names.find(path);
    if (found == m_Names.end())
        found = m_Names.emplace(path, ShownStoredNamesOf(path)).first;
    return found->second;
}

wxString PathRenderer::ShownName(const wxString& path, const wxDC& dc, int width)
{
    return ShownName(ShownStoredNamesOf(path), dc, width);
}

wxString PathRenderer::ShownName(const ShownStoredNames& names, const wxDC& dc, int width)
{
    const wxString& name = names.WithDate;
    if (dc.GetTextExtent(name).x <= width)
        return name;
    // The row's date shows beside it: the title and the time of day go on without it.
    const wxString& timeOnly = names.TimeOnly;
    if (dc.GetTextExtent(timeOnly).x <= width)
        return timeOnly;
    // The title's start that fits before the time of day, or where no readable start does,
    // the time alone: it tells the rows apart.
    const wxString time = wxString(timeOnly.AfterLast(',')).Trim(false);
    if (time != timeOnly && dc.GetTextExtent(time).x <= width) {
        const wxString title = timeOnly.BeforeLast(',');
        const int room = width - dc.GetTextExtent(", " + time).x;
        if (dc.GetTextExtent(title.Left(kReadableStart) + kEllipsis).x > room)
            return time;
        return EndInEllipsis(title, dc, room) + ", " + time;
    }
    return CutName(timeOnly, dc, width);
}

wxString PathRenderer::ShownText(const wxString& path, const wxDC& dc, int width)
{
    const auto fits = [&](const wxString& text) { return dc.GetTextExtent(text).x <= width; };
    if (fits(path))
        return path;
    const size_t slash = path.find_last_of('/');
    if (slash == wxString::npos || slash + 1 >= path.length())
        return wxControl::Ellipsize(path, dc, wxELLIPSIZE_MIDDLE, width);
    const wxString name = path.Mid(slash);  // with its slash
    if (!fits(kEllipsis + name))
        return CutName(path.Mid(slash + 1), dc, width);
    // The folders nearest the file that fit before it, whole: the start of a long path (a
    // temporary or mount folder) tells the rows apart least.
    wxString shown = name;
    for (size_t end = slash; end != wxString::npos && end > 0;) {
        const size_t before = path.find_last_of('/', end - 1);
        if (before == wxString::npos)
            break;
        const wxString longer = path.Mid(before, end - before) + shown;
        if (!fits(kEllipsis + longer))
            break;
        shown = longer;
        end = before;
    }
    return kEllipsis + shown;
}

wxString EndInEllipsis(const wxString& text, const wxDC& dc, int width)
{
    if (dc.GetTextExtent(text).x <= width)
        return text;
    size_t shown = 0, hidden = text.length();
    while (shown + 1 < hidden) {
        const size_t middle = (shown + hidden) / 2;
        if (dc.GetTextExtent(text.Left(middle) + kEllipsisMark).x <= width)
            shown = middle;
        else
            hidden = middle;
    }
    return wxString(text.Left(shown)).Trim() + kEllipsisMark;
}
