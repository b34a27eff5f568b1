#pragma once

#include <wx/colour.h>

#include "interface/art/SchemeColour.h"

class wxBannerWindow;
class wxWindow;

// The window half of the colour scheme: the settings ColorScheme and ColorSchemeAccent
// choose the colours (InterfaceManager's tables), these put them on windows. GUI thread.
wxColour ToColour(const SchemeColour& colour);  // red, green, blue; backgrounds ignore alpha
wxColour CurrentSchemeColour();                 // ColorScheme, default 1
wxColour CurrentAccentColour();                 // ColorSchemeAccent, default 4

void ApplySchemeBackground(wxWindow* window);
void ApplyAccentBackground(wxWindow* window);
// A flat band of the scheme colour: the gradient runs from the colour to itself.
void ApplySchemeToBanner(wxBannerWindow* banner);

// Colours the ribbon of the main window (schemes 0 and 1 only: primary the scheme colour,
// secondary the accent, tertiary kept), repaints it and lets the main window re-colour
// its panes. Does nothing without a main window.
void ApplyColorScheme(long scheme, long accent);
