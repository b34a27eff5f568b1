#include "platform/SocketOwner.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using Address = std::array<std::uint8_t, 16>;  // IPv6, or IPv4 mapped into IPv6

// The forms under which an endpoint's address may be listed.
std::optional<Address> ToMapped(const std::string& text)
{
    Address address{};
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        address[10] = 0xff;
        address[11] = 0xff;
        std::memcpy(&address[12], &v4, 4);
        return address;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(address.data(), &v6, 16);
        return address;
    }
    return std::nullopt;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseHex32(const char* text, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 8; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// "0100007F:1CAF" (IPv4) or 32 hex digits and a port (IPv6). The kernel prints each
// 32-bit word of the address as a number in the machine's byte order.
bool ParseEndpoint(const std::string& text, Address& address, unsigned short& port)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || (colon != 8 && colon != 32) || text.size() - colon - 1 != 4)
        return false;
    std::uint8_t bytes[16];
    for (std::size_t word = 0; word < colon / 8; ++word) {
        std::uint32_t value;
        if (!ParseHex32(text.c_str() + word * 8, value))
            return false;
        std::memcpy(bytes + word * 4, &value, 4);  // back to the order the kernel holds it in
    }
    address = {};
    if (colon == 8) {
        address[10] = 0xff;
        address[11] = 0xff;
        std::memcpy(&address[12], bytes, 4);
    } else {
        std::memcpy(address.data(), bytes, 16);
    }
    unsigned value = 0;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    port = static_cast<unsigned short>(value);
    return true;
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<uid_t> FindTcpSocketOwnerIn(const std::string& table, const TcpEndpoint& local,
                                          const TcpEndpoint& remote)
{
    const std::optional<Address> localAddress = ToMapped(local.address);
    const std::optional<Address> remoteAddress = ToMapped(remote.address);
    if (!localAddress || !remoteAddress)
        return std::nullopt;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, localText, remoteText, state, queues, timer, retransmits, timeout;
        unsigned long uid = 0, inode = 0;
        if (!(fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> uid >> timeout >>
              inode))
            continue;  // the heading, or a line of another shape
        Address rowLocal, rowRemote;
        unsigned short rowLocalPort = 0, rowRemotePort = 0;
        if (!ParseEndpoint(localText, rowLocal, rowLocalPort) || !ParseEndpoint(remoteText, rowRemote, rowRemotePort))
            continue;
        if (rowLocal != *localAddress || rowLocalPort != local.port || rowRemote != *remoteAddress ||
            rowRemotePort != remote.port)
            continue;
        // A socket no process holds any more (closed, in its closing states) is listed
        // with inode 0 and the owner root: it tells nothing about who opened it.
        if (inode == 0)
            return std::nullopt;
        return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

std::optional<uid_t> FindTcpSocketOwner(const TcpEndpoint& local, const TcpEndpoint& remote)
{
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"})
        if (const std::optional<uid_t> owner = FindTcpSocketOwnerIn(ReadAll(path), local, remote))
            return owner;
    return std::nullopt;
}
