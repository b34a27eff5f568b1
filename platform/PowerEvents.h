#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Service.h"

// Tells when the machine has resumed from sleep.
//
// `onResume` runs on the follower's own thread, once per resume; it must return quickly
// and hand its work to the GUI thread. Start and Stop on one thread; Stop waits until no
// callback runs and none will.
class PowerEvents {
public:
    virtual ~PowerEvents() = default;
    // False when the events cannot be followed (no bus); nothing is then called.
    virtual bool Start(std::function<void()> onResume) = 0;
    virtual void Stop() = 0;
    static PowerEvents& Get() { return Service<PowerEvents>::Get(); }
};

// logind's PrepareForSleep(false) signal of org.freedesktop.login1.Manager on the system
// bus (DBUS_SYSTEM_BUS_ADDRESS is honoured), through GDBus on a thread of its own.
class LogindPowerEvents final : public PowerEvents {
public:
    LogindPowerEvents();
    ~LogindPowerEvents() override;  // Stop()
    bool Start(std::function<void()> onResume) override;
    void Stop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
