#pragma once

#include <chrono>
#include <string>

#include "platform/Service.h"

// A notification on the desktop of the user's session, for programs without windows (the
// command forwarder, a second start of the main program). Blocking for at most kLimit;
// any thread. Texts are UTF-8.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // False when the session has no message bus, or no notification service took it.
    virtual bool Notify(const std::string& appName, const std::string& summary, const std::string& body) = 0;
    static DesktopNotifier& Get() { return Service<DesktopNotifier>::Get(); }
};

// The freedesktop notification service (org.freedesktop.Notifications) on the session
// bus that DBUS_SESSION_BUS_ADDRESS names, or $XDG_RUNTIME_DIR/bus. No bus is ever started
// for it. Tests use the fake or a mock service on a private bus.
class DbusDesktopNotifier final : public DesktopNotifier {
public:
    bool Notify(const std::string& appName, const std::string& summary, const std::string& body) override;

    static constexpr std::chrono::seconds kLimit{5};
};
