#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// The owner of a TCP socket on this machine, from the kernel's tables (/proc/net/tcp and
// /proc/net/tcp6), found by its local and remote address and port. Used to tell which
// user is at the other end of a loopback connection: the peer's socket has the peer's
// endpoint as local and ours as remote.
struct TcpEndpoint {
    std::string address;  // numeric text: "127.0.0.1", "::1", "::ffff:127.0.0.1"
    unsigned short port = 0;
};

// The uid of the open socket with these endpoints; nothing when there is none, or when the
// socket is no longer held by a process (closed, waiting to end), whose owner the tables
// no longer tell.
std::optional<uid_t> FindTcpSocketOwner(const TcpEndpoint& local, const TcpEndpoint& remote);

// The same on given table texts (the format the kernel prints), for tests.
std::optional<uid_t> FindTcpSocketOwnerIn(const std::string& table, const TcpEndpoint& local,
                                          const TcpEndpoint& remote);
