#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>

#include "core/foundation/ProgressWindow.h"

class Run;
class RunListener;

// The progress window of a cloud upload. GUI thread only (see ProgressWindow).
class UploadProgressWindow : public ProgressWindow {
public:
    virtual void Reset() = 0;  // clears the progress texts
    // The window follows `run` from now on: its bytes, its end and its Cancel are the run's.
    // Returns the listener that carries the run's reports to the window, for the caller to
    // add to the run; null when the window shows nothing.
    virtual std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run) = 0;
    virtual void SetButtonLabel(const wxString& label) = 0;
    virtual void SetValue(int value) = 0;  // gauge
    // The upload has ended: the gauge full after a stored upload, the status text shown,
    // the button closes the window.
    virtual void SetCompleted(const wxString& statusText, bool success) = 0;
    // The bytes sent so far and the size of what is being sent (the update step reads them).
    virtual void SetCounts(std::int64_t uploaded, std::int64_t total) = 0;
    // What the Cancel button does while an upload runs (besides closing the window).
    virtual void SetCancelAction(std::function<void()> cancel) = 0;
};

// A cloud upload window that shows nothing (see SilentProgressWindow).
class SilentUploadProgressWindow : public SilentProgressWindow<UploadProgressWindow> {
public:
    void Reset() override {}
    std::shared_ptr<RunListener> Follow(std::shared_ptr<Run>) override { return nullptr; }
    void SetButtonLabel(const wxString&) override {}
    void SetValue(int) override {}
    void SetCompleted(const wxString&, bool) override {}
    void SetCounts(std::int64_t, std::int64_t) override {}
    void SetCancelAction(std::function<void()>) override {}
};
