#include "core/app/CommandClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/common/DebugLog.h"
#include "core/common/UniqueFd.h"

bool CommandClient::Send(const CommandRecord& record, const std::string& path, std::chrono::milliseconds wait,
                         uid_t listener)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    int result;
    do
        result = ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return false;
    // The command carries a path of the user's: only the user's own program may have it.
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer) ||
        peer.uid != listener) {
        HB_LOG_DEBUG(wxString::Format("The command channel \"%s\" is held by another user; nothing sent",
                                      wxString::FromUTF8(path)));
        return false;
    }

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
    // Closing its end tells that the server has read the record.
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
