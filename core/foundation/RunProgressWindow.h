#pragma once

#include <memory>

#include <wx/string.h>

#include "core/foundation/ProgressWindow.h"

class Run;
class RunListener;

// The progress window of a backup or a restore. GUI thread only (see ProgressWindow).
class RunProgressWindow : public ProgressWindow {
public:
    // Prepares the window for a new run: lines cleared, hide countdown 60 seconds,
    // button label "Cancel".
    virtual void Reset() = 0;
    // The window follows `run` from now on: its end, its task log and its Cancel are the
    // run's. Returns the listener that carries the run's reports to the window, for the
    // caller to add to the run; null: the window takes them as the calls below, each on
    // the GUI thread.
    virtual std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run) = 0;
    // Appends the text to the run log and, when asRow is set, also as a row of the line list.
    virtual void AddLogLine(const wxString& text, bool asRow) = 0;
    virtual void QueueText(const wxString& text) = 0;  // the window's list of pending texts
    virtual void SetRange(int range) = 0;              // gauge
    virtual void SetValue(int value) = 0;              // gauge
    virtual void Pulse() = 0;                          // gauge: moving, indeterminate display
    // The elapsed time starts from 0 again: the run's work begins after the user's answers.
    virtual void RestartElapsed() = 0;
    // "Hiding in:" label and the hide countdown timer (period 1000 ms).
    virtual void BeginHideCountdown() = 0;
};

// A backup or restore window that shows nothing (see SilentProgressWindow).
class SilentRunProgressWindow : public SilentProgressWindow<RunProgressWindow> {
public:
    void Reset() override {}
    std::shared_ptr<RunListener> Follow(std::shared_ptr<Run>) override { return nullptr; }
    void AddLogLine(const wxString&, bool) override {}
    void QueueText(const wxString&) override {}
    void SetRange(int) override {}
    void SetValue(int) override {}
    void Pulse() override {}
    void RestartElapsed() override {}
    void BeginHideCountdown() override {}
};
