#pragma once

#include <wx/font.h>

// The layouts name "Segoe UI" and "Verdana", which Linux desktops do not have. Every
// window asks here instead: the desktop's default UI face (DejaVu Sans on Debian)
// at the given size, so that layouts and screenshots stay stable.
wxFont UiFont(int points, wxFontWeight weight = wxFONTWEIGHT_NORMAL);
// The font of the main window's lists and of the pop-up menus over them.
wxFont ListFont();

class wxWindow;

// Gives `control` (a check or radio button, a spin field) the font and keeps the room its
// text takes in it as its minimum size: the toolkit applies a new font at its next
// repaint, so until then the control measures itself in the old font and a layout made
// at once would give it less room than it needs. Called once the control has its label
// or (a spin field) its range.
void SetFontKeepingRoom(wxWindow* control, const wxFont& font);
