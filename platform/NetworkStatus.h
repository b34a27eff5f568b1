#pragma once

#include <set>
#include <string>

#include "platform/Service.h"

// Whether the machine has a network connection other than loopback. Any thread; does not block long.
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual bool IsConnected() = 0;
    static NetworkStatus& Get() { return Service<NetworkStatus>::Get(); }
};

// A non-loopback interface that is up with a carrier and a route through it
// (/proc/net/route, /proc/net/ipv6_route). Routes that reach only the link (IPv4
// 169.254/16, IPv6 fe80::/10), multicast, reject and local-address routes don't count,
// so a machine with nothing but link-local addresses is not connected.
class LinuxNetworkStatus final : public NetworkStatus {
public:
    bool IsConnected() override;
    // The decision itself, on the two route tables as the kernel prints them and the names
    // of the interfaces that are up and running.
    static bool HasUsableRoute(const std::string& ipv4Routes, const std::string& ipv6Routes,
                               const std::set<std::string>& upInterfaces);
};
