#include "core/app/CommandClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <wx/intl.h>

#include "core/common/Constants.h"
#include "core/common/DebugLog.h"
#include "core/common/UniqueFd.h"
#include "platform/DesktopNotifier.h"

bool CommandClient::Send(const CommandRecord& record, const std::string& path, std::chrono::milliseconds wait,
                         uid_t listener)
{
    return Deliver(record, path, wait, listener) == CommandDelivery::Delivered;
}

CommandDelivery CommandClient::Deliver(const CommandRecord& record, const std::string& path,
                                       std::chrono::milliseconds wait, uid_t listener)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return CommandDelivery::Failed;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return CommandDelivery::Failed;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    int result;
    do
        result = ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN ? CommandDelivery::NotListening
                                                                          : CommandDelivery::Failed;
    // The command carries a path of the user's: only the user's own program may have it.
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer) ||
        peer.uid != listener) {
        HB_LOG_DEBUG(wxString::Format("The command channel \"%s\" is held by another user; nothing sent",
                                      wxString::FromUTF8(path)));
        return CommandDelivery::OtherUser;
    }

    const CommandRecord::Bytes bytes = record.Encode();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(socket.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return CommandDelivery::NotTaken;
        sent += static_cast<std::size_t>(written);
    }
    // Closing its end tells that the server has read the record.
    const auto until = std::chrono::steady_clock::now() + wait;
    char byte;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return CommandDelivery::NotTaken;
        pollfd ready{socket.Get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return CommandDelivery::NotTaken;
        const ssize_t got = ::recv(socket.Get(), &byte, 1, 0);
        if (got == 0)
            return CommandDelivery::Delivered;  // closed by the server after the record
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return CommandDelivery::NotTaken;  // reset: the server closed without reading the record (refused)
    }
}

wxString CommandClient::NotDeliveredSummary()
{
    return wxString::Format(wxGetTranslation("%s did not receive a command"), ProductName);
}

wxString CommandClient::NotDeliveredText(const wxString& command, CommandDelivery why)
{
    wxString reason;
    switch (why) {
    case CommandDelivery::Delivered:
        return wxString();
    case CommandDelivery::NotListening:
        reason = wxGetTranslation("the running program does not take commands: it is still starting or has stopped "
                                  "responding. Try again in a moment; if it keeps failing, restart Harbell.");
        break;
    case CommandDelivery::NotTaken:
        reason = wxGetTranslation("the running program did not read it in time. Try again in a moment; if it keeps "
                                  "failing, restart Harbell.");
        break;
    case CommandDelivery::OtherUser:
        reason = wxGetTranslation("the program that listens for commands runs as another user, so nothing was sent.");
        break;
    case CommandDelivery::TooLong:
        reason = wxGetTranslation("the command is too long to be handed over. Open the file or folder from "
                                  "Harbell's own window instead.");
        break;
    case CommandDelivery::Failed:
        reason = wxGetTranslation("the command channel could not be used. Restart Harbell.");
        break;
    }
    // A path of thousands of characters is shown by its start and its end.
    constexpr std::size_t kShown = 160;
    const wxString shown =
        command.length() <= kShown ? command : command.Left(kShown - 60) + wxString::FromUTF8("…") + command.Right(59);
    return wxString::Format(wxGetTranslation("The command \"%s\" was not delivered to the running Harbell: %s"), shown,
                            reason);
}

void CommandClient::TellNotDelivered(const wxString& command, CommandDelivery why)
{
    const wxString summary = NotDeliveredSummary();
    const wxString text = NotDeliveredText(command, why);
    HB_LOG_DEBUG(text);
    std::fprintf(stderr, "%s: %s\n", summary.utf8_string().c_str(), text.utf8_string().c_str());
    std::fflush(stderr);
    DesktopNotifier::Get().Notify(ProductName, summary.utf8_string(), text.utf8_string());
}

CommandRecord CommandClient::MakeRecord(const wxString& verb, const wxString& argument)
{
    CommandRecord record;
    record.SetCode(CommandCodeForVerb(verb)).SetText(verb + " " + argument);
    return record;
}
