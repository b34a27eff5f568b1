#pragma once

#include <wx/datetime.h>

#include "platform/Service.h"

// Wall-clock time. Only timers read it; everything else takes time as data.
// Any thread may call Now(); it never blocks or throws.
class Clock {
public:
    virtual ~Clock() = default;
    virtual wxDateTime Now() const = 0;  // local time, second resolution or better
    static Clock& Get() { return Service<Clock>::Get(); }
};

class SystemClock final : public Clock {
public:
    wxDateTime Now() const override;
};
