#include "interface/art/SchemeColours.h"

#include <wx/bannerwindow.h>
#include <wx/window.h>

#include "core/foundation/InterfaceManager.h"
#include "core/foundation/MainWindowView.h"

wxColour ToColour(const SchemeColour& colour)
{
    return wxColour(colour.Red, colour.Green, colour.Blue);
}

wxColour CurrentSchemeColour()
{
    return ToColour(InterfaceManager::GetCurrentSchemeColour());
}

wxColour CurrentAccentColour()
{
    return ToColour(InterfaceManager::GetCurrentAccentColour());
}

void ApplySchemeBackground(wxWindow* window)
{
    if (window)
        window->SetBackgroundColour(CurrentSchemeColour());
}

void ApplyAccentBackground(wxWindow* window)
{
    if (window)
        window->SetBackgroundColour(CurrentAccentColour());
}

void ApplySchemeToBanner(wxBannerWindow* banner)
{
    if (!banner)
        return;
    const wxColour colour = CurrentSchemeColour();
    banner->SetGradient(colour, colour);
    banner->Refresh();
}

wxDEFINE_EVENT(EVT_SCHEME_CHANGED, SchemeChangedEvent);

SchemeChangedEvent::SchemeChangedEvent(long scheme, const wxColour& primary, const wxColour& secondary)
    : wxEvent(wxID_ANY, EVT_SCHEME_CHANGED), m_Scheme(scheme), m_Primary(primary), m_Secondary(secondary)
{
}

void ApplyColorScheme(long scheme, long accent)
{
    auto* frame = dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame());
    if (!frame)
        return;
    SchemeChangedEvent event(scheme, ToColour(InterfaceManager::GetSchemeColour(scheme)),
                             ToColour(InterfaceManager::GetAccentColour(accent)));
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}
