// Who holds the other end of a loopback connection, from the kernel's socket tables.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/SocketOwner.h"

namespace {

// Lines as the kernel prints them (trailing columns shortened).
const char kTcp[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1CAF 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0\n"
    "   1: 0100007F:D431 0100007F:1CAF 01 00000000:00000000 00:00000000 00000000  1000        0 5151 1 0\n"
    "   2: 0100007F:1CAF 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000        0 5152 1 0\n"
    "   3: 0100007F:D432 0100007F:1CAF 01 00000000:00000000 00:00000000 00000000 65534        0 6161 1 0\n"
    "   4: 0100007F:D433 0100007F:1CAF 05 00000000:00000000 00:00000000 00000000     0        0 0 1 0\n";
const char kTcp6[] =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:D434 0000000000000000FFFF00000100007F:1CAF 01 00000000:00000000 "
    "00:00000000 00000000  1001        0 7171 1 0\n"
    "   1: 00000000000000000000000001000000:D435 00000000000000000000000001000000:1CAF 01 00000000:00000000 "
    "00:00000000 00000000  1002        0 8181 1 0\n";

TEST(SocketOwner, TableLookups)
{
    struct Case {
        const char* name;
        const char* table;
        TcpEndpoint local;
        TcpEndpoint remote;
        std::optional<uid_t> owner;
    };
    const TcpEndpoint server{"127.0.0.1", 7343};
    const Case cases[] = {
        {"the client's side of a connection", kTcp, {"127.0.0.1", 54321}, server, 1000},
        {"another user's client", kTcp, {"127.0.0.1", 54322}, server, 65534},
        {"a socket no process holds any more", kTcp, {"127.0.0.1", 54323}, server, std::nullopt},
        {"no such connection", kTcp, {"127.0.0.1", 54399}, server, std::nullopt},
        {"the port pair reversed is the server's own side", kTcp, server, {"127.0.0.1", 54321}, 1000},
        {"an IPv4 peer on a dual-stack socket", kTcp6, {"127.0.0.1", 54324}, server, 1001},
        {"the same given in mapped form", kTcp6, {"::ffff:127.0.0.1", 54324}, {"::ffff:127.0.0.1", 7343}, 1001},
        {"IPv6 loopback", kTcp6, {"::1", 54325}, {"::1", 7343}, 1002},
        {"not an address", kTcp, {"localhost", 54321}, server, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindTcpSocketOwnerIn(c.table, c.local, c.remote), c.owner);
    }
}

TEST(SocketOwner, FindsTheOwnerOfALiveLoopbackConnection)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    sockaddr_in clientAddress{};
    length = sizeof(clientAddress);
    ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&clientAddress), &length), 0);

    const TcpEndpoint serverEnd{"127.0.0.1", ntohs(address.sin_port)};
    const TcpEndpoint clientEnd{"127.0.0.1", ntohs(clientAddress.sin_port)};
    EXPECT_EQ(FindTcpSocketOwner(clientEnd, serverEnd), ::getuid());
    ::close(client);  // once closed, the owner can no longer be told
    EXPECT_EQ(FindTcpSocketOwner(clientEnd, serverEnd), std::nullopt);
    ::close(accepted);
    ::close(listener);
}

}  // namespace
