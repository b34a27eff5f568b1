#include "core/common/SafeJoin.h"

#include "core/common/Paths.h"

namespace {

bool IsSeparator(wxUniChar c)
{
    return c == '/' || c == '\\';
}

bool IsDrive(const wxString& component)
{
    return component.length() >= 2 && component[1] == ':' &&
           ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

}  // namespace

std::optional<wxString> SafeJoin(const wxString& base, const wxString& relative)
{
    if (base.empty() || relative.empty() || IsSeparator(relative[0]))
        return std::nullopt;
    wxString joined = WithTrailingSeparator(base);
    wxString component;
    bool first = true;
    auto accept = [&](bool last) {
        if (component.empty())
            return last;  // only a single trailing separator may leave an empty component
        // Wide literals: comparing with a narrow one would convert it through the C library each time.
        if (component == wxS(".") || component == wxS("..") || (first && IsDrive(component)))
            return false;
        joined += component;
        first = false;
        component.clear();
        return true;
    };
    for (size_t i = 0; i < relative.length(); ++i) {
        const wxUniChar c = relative[i];
        if (c == '\0')
            return std::nullopt;
        if (!IsSeparator(c)) {
            component += c;
            continue;
        }
        if (component.empty() || !accept(false))
            return std::nullopt;
        joined += kPathSeparator;
    }
    if (!accept(true))
        return std::nullopt;
    return joined;
}
