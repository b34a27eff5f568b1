#include "core/app/CommandClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "core/common/UniqueFd.h"

bool CommandClient::Send(const CommandRecord& record, unsigned short port, std::chrono::milliseconds wait)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int result;
    do
        result = ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return false;

    const CommandRecord::Bytes bytes = record.Encode();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(socket.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        sent += static_cast<std::size_t>(written);
    }
    // The server checks who holds this end of the connection while it reads: keep it open
    // until the server closes its end.
    const auto until = std::chrono::steady_clock::now() + wait;
    char byte;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{socket.Get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        const ssize_t got = ::recv(socket.Get(), &byte, 1, 0);
        if (got == 0)
            return true;  // closed by the server after the record
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;  // reset: the server closed without reading the record (refused)
    }
}

CommandRecord CommandClient::MakeRecord(const wxString& verb, const wxString& argument)
{
    CommandRecord record;
    record.SetCode(CommandCodeForVerb(verb)).SetText(verb + " " + argument);
    return record;
}
