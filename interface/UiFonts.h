#pragma once

#include <wx/font.h>

// The layouts name "Segoe UI" and "Verdana", which Linux desktops do not have. Every
// window asks here instead: the desktop's default UI face (DejaVu Sans on Debian)
// at the given size, so that layouts and screenshots stay stable.
wxFont UiFont(int points, wxFontWeight weight = wxFONTWEIGHT_NORMAL);
