#pragma once

#include <wx/string.h>

class wxDC;

// (Made in PathRenderer.cpp.) The ellipsis a cut text ends in (one letter, not three dots).
inline const wxString kEllipsisMark = wxString::FromUTF8("\u2026");

// `text` whole where it fits `width` pixels in `dc`'s font; otherwise as much of its start as
// fits before kEllipsisMark, its trailing blanks left out.
wxString EndInEllipsis(const wxString& text, const wxDC& dc, int width);
