#pragma once

#include <functional>
#include <optional>
#include <span>

#include <wx/string.h>

// Records keep a text of ours in the interface language of the day they were written:
// English, or its translation then. Shown, such a text follows today's interface language;
// a text the program does not know (another language's, a user's) shows as stored.

// True when `stored` is `english` (an original marked for translation) in English or in the
// interface language.
bool IsStoredText(const wxString& stored, const char* english);

// `stored` as shown: one of the originals in `known`, stored in English or in the interface
// language, in the interface language; any other text as stored.
wxString ShownStoredText(const wxString& stored, std::span<const char* const> known);

// A text one of `patterns` (originals holding one "%s", stored in English or translated)
// composed around a part: the translated pattern around that part as ShownStoredText shows
// it with `parts`. Any other text as stored.
wxString ShownComposedText(const wxString& stored, std::span<const char* const> patterns,
                           std::span<const char* const> parts);

// How one "%s" of a pattern shows: the part as shown, or nothing when the text there cannot be
// that part.
using ShownPart = std::function<std::optional<wxString>(const wxString& part)>;

// `stored` as `pattern` (an original holding one "%s" per entry of `parts`, stored in English
// or translated) composed it: the translated pattern around the parts as `parts` show them.
// Nothing when `stored` is not such a text. Of several ways to read `stored`, the first
// that every part accepts, the earlier parts taken as short as they can be.
std::optional<wxString> ShownComposition(const wxString& stored, const char* pattern,
                                         std::span<const ShownPart> parts);

// A backup's stored kind ("Full", "Mirror", "Differential", "Incremental") in the interface
// language; any other text as stored.
wxString ShownBackupKind(const wxString& stored);
