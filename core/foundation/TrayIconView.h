#pragma once

#include <wx/string.h>

#include "core/foundation/Notification.h"

// The tray icon. GUI thread only; never throws. A desktop without a tray simply
// registers none.
class TrayIconView {
public:
    virtual ~TrayIconView() = default;
    virtual void SetTooltip(const wxString& text) = 0;
    // A balloon with the program's icon, as urgent as its kind (an error or a warning
    // above the rest); a timeout of 0 keeps it until the user dismisses it. May do
    // nothing where the desktop has no notification service.
    virtual void ShowBalloon(const wxString& title, const wxString& message, NotificationType kind,
                             int timeoutSeconds) = 0;
};
