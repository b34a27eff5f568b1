#pragma once

#include "platform/Service.h"

// Power actions after a backup. Each returns false when the request could not be made.
// Tests must only ever use the fake.
class PowerControl {
public:
    virtual ~PowerControl() = default;
    virtual bool Shutdown() = 0;
    virtual bool Suspend() = 0;
    virtual bool LogOff() = 0;
    static PowerControl& Get() { return Service<PowerControl>::Get(); }
};

// systemctl / loginctl started without a shell.
class SystemdPowerControl final : public PowerControl {
public:
    bool Shutdown() override;
    bool Suspend() override;
    bool LogOff() override;
};
