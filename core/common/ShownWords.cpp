#include "core/common/ShownWords.h"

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
