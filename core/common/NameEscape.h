#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

// A Linux file name may hold any byte but '/' and NUL; some stored forms cannot hold
// them all (XML 1.0 text, paths that use '\' between parts). Such forms use one escape:
// '%', '\', the control bytes 0x01-0x1F and 0x7F, and every byte that is not part of
// valid UTF-8 are written as '%' and two upper-case hexadecimal digits. Every other
// byte is written as it is, so a name without those bytes reads the same either way.

// One name (or one part of a path) in escaped form.
std::string EscapeNameBytes(std::string_view bytes);
// Undoes EscapeNameBytes. Only the escapes it makes are undone: "%2F", "%00", "%41" or
// a '%' without two digits stay as written, so no '/' or NUL can come out of a name.
std::string UnescapeNameBytes(std::string_view escaped);

// A text to show or log, with what a reader cannot see or a log cannot carry written
// with the same escape: control bytes, bytes that are not UTF-8, and the characters
// that reorder text on screen (bidirectional marks, embeddings and isolates). '%' and
// '\' are shown as they are. Names in `text` are in the file-name mapping (Utf8.h).
wxString DisplayText(const wxString& text);
