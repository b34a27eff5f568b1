#pragma once

#include "platform/Service.h"

// Whether the machine has a network connection other than loopback. Any thread; does not block long.
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual bool IsConnected() = 0;
    static NetworkStatus& Get() { return Service<NetworkStatus>::Get(); }
};

// A non-loopback interface that is up and a route through it (/proc/net/route, /proc/net/ipv6_route).
class LinuxNetworkStatus final : public NetworkStatus {
public:
    bool IsConnected() override;
};
