#pragma once

#include <wx/string.h>

// The main window's status bar: an activity gauge and the current-task text.
// GUI thread only; never throws.
class StatusBarView {
public:
    virtual ~StatusBarView() = default;
    virtual void PulseGauge() = 0;
    virtual void SetGaugeValue(int value) = 0;  // 0 also stops the pulse
    virtual void SetActivityText(const wxString& text) = 0;
};
