#include "platform/NetworkStatus.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

constexpr unsigned long kRouteUp = 0x0001;         // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;     // RTF_REJECT
constexpr unsigned long kRouteLocal = 0x80000000;  // RTF_LOCAL: a route to one of this machine's own addresses

bool ParseHex(const std::string& text, unsigned long& value)
{
    if (text.empty())
        return false;
    std::size_t used = 0;
    try {
        value = std::stoul(text, &used, 16);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

bool UsableInterface(const std::string& name, const std::set<std::string>& up)
{
    return name != "lo" && up.count(name) > 0;
}

bool HasIpv4Route(const std::string& table, const std::set<std::string>& up)
{
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flagsText;
        if (!(fields >> iface >> destination >> gateway >> flagsText))
            continue;
        unsigned long dest = 0, flags = 0;
        if (!ParseHex(destination, dest) || !ParseHex(flagsText, flags))
            continue;
        if (!(flags & kRouteUp) || (flags & kRouteReject) || !UsableInterface(iface, up))
            continue;
        // The kernel prints the address in memory order, so the first octet is the low byte.
        const unsigned first = dest & 0xFF, second = (dest >> 8) & 0xFF;
        if (first == 127 || first >= 224 || (first == 169 && second == 254))
            continue;
        return true;
    }
    return false;
}

bool HasIpv6Route(const std::string& table, const std::set<std::string>& up)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flagsText, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >>
              flagsText >> iface))
            continue;
        unsigned long flags = 0;
        if (destination.size() != 32 || !ParseHex(flagsText, flags))
            continue;
        if (!(flags & kRouteUp) || (flags & (kRouteReject | kRouteLocal)) || !UsableInterface(iface, up))
            continue;
        unsigned long top = 0;
        if (!ParseHex(destination.substr(0, 4), top))
            continue;
        const bool linkLocal = (top & 0xFFC0) == 0xFE80;
        const bool multicast = (top & 0xFF00) == 0xFF00;
        const bool loopback = destination == "00000000000000000000000000000001";
        if (linkLocal || multicast || loopback)
            continue;
        return true;
    }
    return false;
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> UpInterfaces()
{
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return names;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (entry->ifa_name && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
            names.insert(entry->ifa_name);
    }
    freeifaddrs(list);
    return names;
}

}  // namespace

bool LinuxNetworkStatus::HasUsableRoute(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                        const std::set<std::string>& upInterfaces)
{
    return HasIpv4Route(ipv4Routes, upInterfaces) || HasIpv6Route(ipv6Routes, upInterfaces);
}

bool LinuxNetworkStatus::IsConnected()
{
    const std::set<std::string> up = UpInterfaces();
    if (up.empty())
        return false;
    return HasUsableRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"), up);
}

template <>
NetworkStatus& Service<NetworkStatus>::Default()
{
    static LinuxNetworkStatus status;
    return status;
}
