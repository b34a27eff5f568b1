#include "interface/common/PathRenderer.h"

#include <algorithm>
#include <vector>

#include <wx/control.h>
#include <wx/dc.h>

#include "interface/common/CutText.h"

namespace {

const wxString kEllipsis = wxString::FromUTF8("\u2026");
constexpr size_t kLeastTitle = 4;  // letters of a title worth more than the date beside it

// A file name cut so that most of what shows is its end (the extension, a row's number, a
// time stamp), after a few letters of its start (a job's title): a quarter of the cell, less
// where kEndLetters of its end would not fit beside it, none where they would not beside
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

wxString ShownOfCell(const wxVariant& value)
{
    return ShownListName(value.IsNull() ? wxString() : value.GetString());
}

PathRenderer::PathRenderer()
    : wxDataViewCustomRenderer("string", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL)
{
    EnableEllipsize(wxELLIPSIZE_MIDDLE);
}

bool PathRenderer::SetValue(const wxVariant& value)
{
    m_Path = value.IsNull() ? wxString() : value.GetString();
    m_Shown = ShownListName(m_Path);
    return true;
}

bool PathRenderer::GetValue(wxVariant& value) const
{
    value = m_Path;
    return true;
}

wxSize PathRenderer::GetSize() const
{
    wxSize size = GetTextExtent(m_Shown);
    size.x += GetView() ? GetView()->FromDIP(kMargin) : kMargin;
    return size;
}

bool PathRenderer::Render(wxRect cell, wxDC* dc, int state)
{
    if (GetView())
        dc->SetFont(GetView()->GetFont());
    const int margin = GetView() ? GetView()->FromDIP(kMargin) : kMargin;
    RenderText(FitName(m_Shown, *dc, cell.width - margin), 0, cell, dc, state);
    return true;
}

wxString PathRenderer::ShownName(const wxString& path, const wxDC& dc, int width)
{
    return FitName(ShownListName(path), dc, width);
}

wxString PathRenderer::NameEnd(const wxString& shown)
{
    const size_t blank = shown.find_last_of(' ');
    const size_t dot = shown.find('.', blank == wxString::npos ? 0 : blank);
    if (dot == wxString::npos || dot == 0)
        return wxString();
    // A time stamp before the extension goes with it: it tells one run's file from the next.
    size_t start = dot;
    bool digits = false;
    while (start > 0 && (wxIsdigit(shown[start - 1]) || shown[start - 1] == '-' || shown[start - 1] == '_')) {
        digits = digits || wxIsdigit(shown[start - 1]);
        --start;
    }
    if (!digits)
        return shown.Mid(dot);
    while (start < dot && !wxIsdigit(shown[start]))
        ++start;
    return start > 0 ? shown.Mid(start) : shown.Mid(dot);
}

wxString PathRenderer::TimeEnd(const wxString& shown)
{
    const wxString end = NameEnd(shown);
    // The last three groups of digits before the extension: hours, minutes and seconds.
    size_t at = end.find('.');
    if (at == wxString::npos)
        return end;
    for (int groups = 0; groups < 3 && at > 0; ++groups) {
        while (at > 0 && wxIsdigit(end[at - 1]))
            --at;
        if (groups < 2) {
            if (at == 0 || wxIsdigit(end[at - 1]))
                return end;
            --at;  // the separator before the group
        }
    }
    return at > 0 && !wxIsdigit(end[at]) ? end : end.Mid(at);
}

wxString PathRenderer::FitName(const wxString& shown, const wxDC& dc, int width)
{
    const auto fits = [&](const wxString& text) { return dc.GetTextExtent(text).x <= width; };
    if (dc.GetTextExtent(shown).x <= width)
        return shown;
    const wxString end = NameEnd(shown);
    const wxString title = shown.Left(shown.length() - end.length());
    const int room = width - dc.GetTextExtent(end).x;
    // The job's title first (kTitleLetters of it), then the whole stamp; where both do not
    // fit, the title and the time of day. The ellipsis stands for the date at least, and the
    // separator before it goes with it.
    wxString named = title;
    while (!named.empty() && (named.Last() == '_' || named.Last() == '-' || named.Last() == ' '))
        named.RemoveLast();
    const wxString time = TimeEnd(shown);
    const wxString titleStart = named.Left(std::min(named.length(), kTitleLetters));
    if (!end.empty() && time != end && !fits(titleStart + kEllipsis + end) &&
        fits(named.Left(kLeastTitle) + kEllipsis + time)) {
        if (fits(named + kEllipsis + time))
            return named + kEllipsis + time;
        wxString start = named;
        while (start.length() > kLeastTitle && !fits(start + kEllipsis + time))
            start.RemoveLast();
        while (!start.empty() && (start.Last() == '_' || start.Last() == '-' || start.Last() == ' '))
            start.RemoveLast();
        return start + kEllipsis + time;
    }
    if (!end.empty() && dc.GetTextExtent(title.Left(kStartLetters) + kEllipsis).x <= room)
        return EndInEllipsis(title, dc, room) + end;
    // Too narrow for its start beside its end: as much of its end as fits, where the time
    // of its run reads (the list's own row names its job).
    if (!fits(kEllipsis + shown.Right(1)))
        return EndInEllipsis(shown, dc, width);
    size_t kept = 1, dropped = shown.length();
    while (kept + 1 < dropped) {
        const size_t middle = (kept + dropped) / 2;
        if (fits(kEllipsis + shown.Right(middle)))
            kept = middle;
        else
            dropped = middle;
    }
    return kEllipsis + shown.Right(kept);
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

wxString PathRenderer::MiddleCutPath(const wxString& path, const wxDC& dc, int width)
{
    const auto fits = [&](const wxString& text) { return dc.GetTextExtent(text).x <= width; };
    if (fits(path))
        return path;
    const size_t slash = path.find_last_of('/');
    if (slash == wxString::npos || slash == 0 || slash + 1 >= path.length())
        return ShownText(path, dc, width);
    // The folders between the root and the file, each with the slash before it.
    std::vector<wxString> folders;
    for (size_t at = 0; at < slash;) {
        const size_t next = path.find('/', at + 1);
        folders.push_back(path.Mid(at, next - at));
        at = next;
    }
    const wxString name = path.Mid(slash);
    size_t head = 0, tail = 0;  // folders kept from the start and from the file's end
    const auto shown = [&](size_t first, size_t last) {
        wxString text;
        for (size_t i = 0; i < first; ++i)
            text += folders[i];
        text += first > 0 ? "/" + kEllipsis : kEllipsis;
        for (size_t i = folders.size() - last; i < folders.size(); ++i)
            text += folders[i];
        return text + name;
    };
    if (!fits(shown(0, 0)))
        return ShownText(path, dc, width);
    // The folder that holds the file tells most where it is, the path's start next (a home or
    // mount folder); both sides grow by whole folders while the ellipsis still stands for one.
    for (bool grew = true; grew && head + tail + 1 < folders.size();) {
        grew = false;
        if (fits(shown(head, tail + 1))) {
            ++tail;
            grew = true;
        }
        if (head + tail + 1 < folders.size() && fits(shown(head + 1, tail))) {
            ++head;
            grew = true;
        }
    }
    return shown(head, tail);
}

WholePathRenderer::WholePathRenderer()
    : wxDataViewCustomRenderer("string", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL)
{
    EnableEllipsize(wxELLIPSIZE_MIDDLE);
}

bool WholePathRenderer::SetValue(const wxVariant& value)
{
    m_Path = value.IsNull() ? wxString() : value.GetString();
    return true;
}

bool WholePathRenderer::GetValue(wxVariant& value) const
{
    value = m_Path;
    return true;
}

wxSize WholePathRenderer::GetSize() const
{
    wxSize size = GetTextExtent(m_Path);
    size.x += GetView() ? GetView()->FromDIP(PathRenderer::kMargin) : PathRenderer::kMargin;
    return size;
}

bool WholePathRenderer::Render(wxRect cell, wxDC* dc, int state)
{
    if (GetView())
        dc->SetFont(GetView()->GetFont());
    const int margin = GetView() ? GetView()->FromDIP(PathRenderer::kMargin) : PathRenderer::kMargin;
    RenderText(PathRenderer::MiddleCutPath(m_Path, *dc, cell.width - margin), 0, cell, dc, state);
    return true;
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
