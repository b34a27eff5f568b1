#pragma once

#include <wx/string.h>

#include "platform/Service.h"

// Usage events of the engines, which sit below the usage-statistics manager: the manager
// puts itself behind this seam when statistics start. Until then, and in programs without
// the manager, every event is dropped.
// Any thread.
class UsageEvents {
public:
    virtual ~UsageEvents() = default;
    virtual void SendEvent(const wxString& action, const wxString& category, int value) = 0;

    static UsageEvents& Get() { return Service<UsageEvents>::Get(); }
    // Sends one event with the category "Usage" and the value 1.
    static void Usage(const wxString& action) { Get().SendEvent(action, "Usage", 1); }
};
