#include "interface/common/FittedText.h"

#include <vector>

#include <wx/stattext.h>

namespace FittedText {
namespace {

const wxString kEllipsis = wxString::FromUTF8("\u2026");
const wxString kPartSeparator = " , ";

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

// The ends of the candidate starts, longest first.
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

void ShowNarrowed(wxStaticText* label, const wxString& text, int width)
{
    const auto measure = [label](const wxString& part) { return label->GetTextExtent(part).x; };
    const wxString shown = Narrowed(text, width, measure);
    if (label->GetLabelText() != shown)
        label->SetLabelText(shown);
    label->SetToolTip(shown == text ? wxString() : text);
}

}  // namespace FittedText
