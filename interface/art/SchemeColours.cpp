#include "interface/art/SchemeColours.h"

#include <wx/bannerwindow.h>
#include <wx/window.h>

#include "core/foundation/InterfaceManager.h"
#include "interface/frame/HarbellFrame.h"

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

void ApplyColorScheme(long scheme, long accent)
{
    auto* frame = dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame());
    if (!frame)
        return;
    frame->ApplyRibbonColours(scheme, ToColour(InterfaceManager::GetSchemeColour(scheme)),
                              ToColour(InterfaceManager::GetAccentColour(accent)));
    frame->ApplyColorScheme();
}
