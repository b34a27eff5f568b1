#include "core/common/ShownWords.h"

#include <vector>

#include <wx/translation.h>

bool IsStoredText(const wxString& stored, const char* english)
{
    return stored == english || stored == wxGetTranslation(english);
}

wxString ShownStoredText(const wxString& stored, std::span<const char* const> known)
{
    for (const char* english : known)
        if (IsStoredText(stored, english))
            return wxGetTranslation(english);
    return stored;
}

wxString ShownComposedText(const wxString& stored, std::span<const char* const> patterns,
                           std::span<const char* const> parts)
{
    for (const char* pattern : patterns) {
        const wxString shown = wxGetTranslation(pattern);
        for (const wxString& form : {wxString(pattern), shown}) {
            const int at = form.Find("%s");
            if (at == wxNOT_FOUND)
                continue;
            const wxString before = form.Left(at);
            const wxString after = form.Mid(at + 2);
            if (stored.length() <= before.length() + after.length() || !stored.StartsWith(before) ||
                !stored.EndsWith(after))
                continue;
            const wxString part = stored.Mid(before.length(), stored.length() - before.length() - after.length());
            return wxString::Format(shown, ShownStoredText(part, parts));
        }
    }
    return stored;
}

namespace {

// Reads parts[index...] of `stored` from `at` on, between the literals of the pattern.
bool ReadParts(const wxString& stored, size_t at, const std::vector<wxString>& literals,
               std::span<const ShownPart> parts, size_t index, std::vector<wxString>& shown)
{
    const wxString& next = literals[index + 1];
    const bool last = index + 1 == parts.size();
    for (size_t end = stored.find(next, at + 1); end != wxString::npos; end = stored.find(next, end + 1)) {
        if (last && end + next.length() != stored.length())
            continue;
        const std::optional<wxString> part = parts[index](stored.substr(at, end - at));
        if (!part)
            continue;
        shown.push_back(*part);
        if (last || ReadParts(stored, end + next.length(), literals, parts, index + 1, shown))
            return true;
        shown.pop_back();
    }
    return false;
}

}  // namespace

std::optional<wxString> ShownComposition(const wxString& stored, const char* pattern,
                                         std::span<const ShownPart> parts)
{
    const wxString translated = wxGetTranslation(pattern);
    for (const wxString& form : {wxString(pattern), translated}) {
        std::vector<wxString> literals;
        wxString rest = form;
        for (int at = rest.Find("%s"); at != wxNOT_FOUND; at = rest.Find("%s")) {
            literals.push_back(rest.Left(at));
            rest = rest.Mid(at + 2);
        }
        literals.push_back(rest);
        if (literals.size() != parts.size() + 1 || parts.empty() || !stored.StartsWith(literals.front()))
            continue;
        std::vector<wxString> shown;
        if (!ReadParts(stored, literals.front().length(), literals, parts, 0, shown))
            continue;
        // The translated pattern with its "%s" filled in order.
        wxString text;
        wxString tail = translated;
        for (const wxString& part : shown) {
            const int at = tail.Find("%s");
            if (at == wxNOT_FOUND)
                return std::nullopt;
            text += tail.Left(at) + part;
            tail = tail.Mid(at + 2);
        }
        return text + tail;
    }
    return std::nullopt;
}

wxString ShownBackupKind(const wxString& stored)
{
    static const char* const kKinds[] = {
        wxTRANSLATE_IN_CONTEXT("backup kind", "Full"), wxTRANSLATE_IN_CONTEXT("backup kind", "Mirror"),
        wxTRANSLATE_IN_CONTEXT("backup kind", "Differential"), wxTRANSLATE_IN_CONTEXT("backup kind", "Incremental")};
    for (const char* kind : kKinds)
        if (stored == kind)
            return wxGetTranslation(kind, wxString(), "backup kind");
    return stored;
}
