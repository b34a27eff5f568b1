#pragma once

#include <wx/string.h>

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
    // The window is to show a run: it takes the current colour scheme; when `visible` it
    // is laid out, placed where its kind goes and shown in front; otherwise a hidden window
    // is only placed, and a shown one stays where the user has it.
    virtual void PresentRun(bool visible) = 0;
    virtual void BringForward() = 0;  // the user asked to see it: shown, in front
    virtual void Withdraw() = 0;      // out of sight; what it shows goes on
    // A newer window of the same kind has opened: this one keeps the plain dialog frame
    // (the resizable border goes).
    virtual void YieldToNewer() = 0;
    virtual void Destroy() = 0;  // the window's own destroy operation; the pointer dies with it
};

// Every ProgressWindow call as a no-op, for stand-ins that only print or record what a
// run reports (the headless driver, tests) and override just those calls.
template <class Window>
class SilentProgressWindow : public Window {
public:
    void SetTitle(const wxString&) override {}
    void PresentRun(bool) override {}
    void BringForward() override {}
    void Withdraw() override {}
    void YieldToNewer() override {}
    void Destroy() override {}
};
