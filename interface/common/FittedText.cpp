#include "interface/common/FittedText.h"

#include <vector>

#include <wx/stattext.h>

namespace FittedText {
namespace {

const wxString kEllipsis = wxString::FromUTF8("\u2026");
// Parts end at a comma and a blank (the job summaries also have a blank before the comma).
const wxString kPartSeparator = ", ";

bool HasDigit(const wxString& word)
{
    for (const wxUniChar c : word)
        if (c >= '0' && c <= '9')
            return true;
    return false;
}

// The start of `text` before `end`, without the blanks and commas that would stand before the ellipsis.
wxString StartBefore(const wxString& text, size_t end)
{
    wxString start = text.substr(0, end);
    while (!start.empty() && (start.Last() == ' ' || start.Last() == ','))
        start.RemoveLast();
    return start;
}

// The ends of the candidate starts, longest first: the commas of the part separators.
std::vector<size_t> PartEnds(const wxString& text)
{
    std::vector<size_t> ends;
    for (size_t at = text.rfind(kPartSeparator); at != wxString::npos && at > 0;
         at = text.rfind(kPartSeparator, at - 1))
        ends.push_back(at);
    return ends;
}

std::vector<size_t> WordEnds(const wxString& text)
{
    std::vector<size_t> ends;
    for (size_t at = text.length(); at-- > 1;) {
        if (text[at] != ' ' || text[at - 1] == ' ')
            continue;
        size_t wordStart = at;
        while (wordStart > 0 && text[wordStart - 1] != ' ')
            --wordStart;
        if (!HasDigit(text.substr(wordStart, at - wordStart)))
            ends.push_back(at);
    }
    return ends;
}

}  // namespace

wxString Narrowed(const wxString& text, int width, const std::function<int(const wxString&)>& measure)
{
    if (text.empty() || measure(text) <= width)
        return text;
    for (const auto& ends : {PartEnds(text), WordEnds(text)})
        for (const size_t end : ends) {
            const wxString start = StartBefore(text, end);
            if (!start.empty() && measure(start + kEllipsis) <= width)
                return start + kEllipsis;
        }
    return kEllipsis;
}

wxString Wrapped(const wxString& text, int width, int lines, const std::function<int(const wxString&)>& measure)
{
    if (lines <= 1 || measure(text) <= width)
        return Narrowed(text, width, measure);
    for (const size_t end : PartEnds(text)) {
        // The line keeps the separator's comma; the next one starts with the next part.
        const wxString first = text.substr(0, end + 1);
        if (measure(first) <= width)
            return first + "\n" + Wrapped(text.substr(end + kPartSeparator.length()), width, lines - 1, measure);
    }
    return Narrowed(text, width, measure);
}

namespace {

void ShowFitted(wxStaticText* label, const wxString& text, const wxString& shown)
{
    if (label->GetLabelText() != shown)
        label->SetLabelText(shown);
    // Line breaks stand where blanks were: only a cut text needs the whole one as its tip.
    wxString joined = shown;
    joined.Replace("\n", " ");
    label->SetToolTip(joined == text ? wxString() : text);
}

int Measure(wxStaticText* label, const wxString& part)
{
    return label->GetTextExtent(part).x;
}

}  // namespace

void ShowNarrowed(wxStaticText* label, const wxString& text, int width)
{
    ShowFitted(label, text, Narrowed(text, width, [label](const wxString& part) { return Measure(label, part); }));
}

void ShowWrapped(wxStaticText* label, const wxString& text, int width, int lines)
{
    ShowFitted(label, text, Wrapped(text, width, lines, [label](const wxString& part) { return Measure(label, part); }));
}

}  // namespace FittedText
