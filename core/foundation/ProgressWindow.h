#pragma once

#include <wx/string.h>

#include "core/foundation/SchemeColour.h"

// What every progress window (backup, restore, backup test, cloud upload) offers to
// the logger and the UI registry. The dialogs implement it outside core, so core
// never includes a window header.
//
// Contract: every method is called on the GUI thread only (callers elsewhere go
// through GuiDispatcher), returns at once and never throws.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void SetTitle(const wxString& title) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Raise() = 0;  // brings the window to the front
    virtual void Layout() = 0;
    virtual void MoveToScreenCorner() = 0;  // the window kind's own placement rule
    // The toolkit's default dialog style (caption, system menu, close box): the
    // resizable border goes.
    virtual void UseDefaultStyle() = 0;
    // Background in the scheme colour, the window's accent controls in the accent colour.
    virtual void ApplyColours(const SchemeColour& scheme, const SchemeColour& accent) = 0;
    virtual void Refresh() = 0;  // repaint
    virtual void Destroy() = 0;  // the window's own destroy operation; the pointer dies with it
};

// Every ProgressWindow call as a no-op, for stand-ins that only print or record what a
// run reports (the headless driver, tests) and override just those calls.
template <class Window>
class SilentProgressWindow : public Window {
public:
    void SetTitle(const wxString&) override {}
    void Show() override {}
    void Hide() override {}
    void Raise() override {}
    void Layout() override {}
    void MoveToScreenCorner() override {}
    void UseDefaultStyle() override {}
    void ApplyColours(const SchemeColour&, const SchemeColour&) override {}
    void Refresh() override {}
    void Destroy() override {}
};
