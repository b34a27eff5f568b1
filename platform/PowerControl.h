#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/Launcher.h"
#include "platform/Service.h"

// Power actions after a backup. Each returns false when the request could not be made.
// Tests must only ever use the fake or a mock logind on a private bus.
class PowerControl {
public:
    virtual ~PowerControl() = default;
    virtual bool Shutdown() = 0;
    virtual bool Suspend() = 0;
    virtual bool Hibernate() = 0;
    virtual bool LogOff() = 0;
    static PowerControl& Get() { return Service<PowerControl>::Get(); }
};

// "systemctl poweroff", "systemctl suspend", "systemctl hibernate" and "loginctl terminate-session <XDG_SESSION_ID>",
// each run through a Launcher (never a shell) and waited for up to kLimit; true when the
// command accepted the request (exit code 0). LogOff is false without a session id.
class SystemdPowerControl final : public PowerControl {
public:
    // Null: Launcher::Get() at each call.
    explicit SystemdPowerControl(Launcher* launcher = nullptr);
    bool Shutdown() override;
    bool Suspend() override;
    bool Hibernate() override;
    bool LogOff() override;

    static constexpr std::chrono::seconds kLimit{60};

private:
    bool Request(const std::string& program, const std::vector<std::string>& args);
    Launcher* m_launcher;
};

// The requests of SystemdPowerControl made directly to logind (org.freedesktop.login1 on
// the system bus, as DBUS_SYSTEM_BUS_ADDRESS names it): PowerOff, Suspend and Hibernate
// without asking interactively, TerminateSession with XDG_SESSION_ID. True when logind
// accepted the request. The program's default.
class LogindPowerControl final : public PowerControl {
public:
    bool Shutdown() override;
    bool Suspend() override;
    bool Hibernate() override;
    bool LogOff() override;

    static constexpr std::chrono::seconds kLimit{30};
};

// logind session ids are short names of letters, digits and '_'; anything else is never
// handed on.
bool IsLogindSessionId(const std::string& id);
