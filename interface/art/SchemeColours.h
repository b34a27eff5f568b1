#pragma once

#include <wx/colour.h>
#include <wx/event.h>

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

// Sent to the main window, at once, when the colour scheme is applied: it colours its ribbon
// (schemes 0 and 1 only: primary the scheme colour, secondary the accent, tertiary kept),
// repaints it and re-colours its panes.
class SchemeChangedEvent : public wxEvent {
public:
    SchemeChangedEvent(long scheme, const wxColour& primary, const wxColour& secondary);

    long GetScheme() const { return m_Scheme; }
    const wxColour& GetPrimary() const { return m_Primary; }
    const wxColour& GetSecondary() const { return m_Secondary; }
    wxEvent* Clone() const override { return new SchemeChangedEvent(*this); }

private:
    long m_Scheme;
    wxColour m_Primary;
    wxColour m_Secondary;
};

wxDECLARE_EVENT(EVT_SCHEME_CHANGED, SchemeChangedEvent);

// Sends EVT_SCHEME_CHANGED with the colours of `scheme` and `accent` to the main window.
// Does nothing without a main window.
void ApplyColorScheme(long scheme, long accent);
