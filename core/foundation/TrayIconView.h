#pragma once

#include <wx/string.h>

// The tray icon. GUI thread only; never throws. A desktop without a tray simply
// registers none.
class TrayIconView {
public:
    virtual ~TrayIconView() = default;
    virtual void SetTooltip(const wxString& text) = 0;
    // An information balloon with the program's icon; may do nothing where the
    // desktop has no notification service.
    virtual void ShowBalloon(const wxString& title, const wxString& message, int timeoutSeconds) = 0;
};
