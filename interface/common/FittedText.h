#pragma once

#include <functional>

#include <wx/string.h>

class wxStaticText;

// One line of text narrowed to a width by dropping its end at a break, followed by an
// ellipsis, so a number and its unit are never cut apart.
namespace FittedText {

// The text when it is no wider than `width` (as `measure` gives widths); otherwise its
// longest start that fits with "…" after it, cut at a part separator (", " or " , ") where one
// fits, else at a blank that does not follow a word with a digit in it. When no start
// fits, only the ellipsis.
wxString Narrowed(const wxString& text, int width, const std::function<int(const wxString&)>& measure);

// `text` on up to `lines` lines of `width`: broken after a part separator's comma where
// the whole text does not fit on one line, the last line narrowed as above.
wxString Wrapped(const wxString& text, int width, int lines, const std::function<int(const wxString&)>& measure);

// Shows `text` in `label`, narrowed to `width` in the label's font; a narrowed text keeps
// the whole one as the label's tool tip.
void ShowNarrowed(wxStaticText* label, const wxString& text, int width);
// The same, wrapped onto up to `lines` lines as Wrapped does.
void ShowWrapped(wxStaticText* label, const wxString& text, int width, int lines);

}  // namespace FittedText
