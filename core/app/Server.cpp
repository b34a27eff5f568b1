#include "core/app/Server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <stdexcept>
#include <thread>

#include <utility>  // before asio: its coroutine header of this release forgets it

#include <boost/asio.hpp>
#include <wx/intl.h>

#include "core/app/CommandDispatch.h"
#include "core/app/ServerSession.h"
#include "core/common/DebugLog.h"
#include "core/common/UniqueFd.h"

namespace asio = boost::asio;
using stream = asio::local::stream_protocol;

namespace {

constexpr std::chrono::milliseconds kAcceptRetry{100};  // after an accept error such as no free descriptor

std::runtime_error ListenError(const std::string& path, int error)
{
    return std::runtime_error(wxString::Format(wxGetTranslation("The command channel \"%s\" cannot be opened: %s"),
                                               wxString::FromUTF8(path), wxString::FromUTF8(std::strerror(error)))
                                  .utf8_string());
}

sockaddr_un SocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof(address.sun_path) - 1));
    return address;
}

// Whether a program listens on the socket at `path`.
bool SomeoneListens(const sockaddr_un& address)
{
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe.Valid() && ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// A listening socket at `path`; a socket file no program listens on any more is replaced.
UniqueFd Listen(const std::string& path)
{
    const sockaddr_un address = SocketAddress(path);
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        throw ListenError(path, errno);
    int bound = ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    if (bound != 0 && errno == EADDRINUSE) {
        struct stat info {};
        if (SomeoneListens(address))
            throw std::runtime_error(
                wxString::Format(wxGetTranslation("Another program listens on the command channel \"%s\"."),
                                 wxString::FromUTF8(path))
                    .utf8_string());
        if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            ::unlink(path.c_str());  // left behind by a program that ended
        bound = ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    if (bound != 0)
        throw ListenError(path, errno);
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(socket.Get(), SOMAXCONN) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        throw ListenError(path, error);
    }
    return socket;
}

// The peer's process when it runs as the user of this program (or `anyUser`); nothing
// when its credentials cannot be read or name another user.
std::optional<pid_t> PeerOfThisUser(stream::socket& socket, bool anyUser)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer))
        return std::nullopt;
    if (!anyUser && peer.uid != ::getuid())
        return std::nullopt;
    return peer.pid;
}

std::unique_ptr<Server> g_instance;
wxString g_startError;

}  // namespace

struct Server::Impl {
    explicit Impl(ServerOptions given) : options(std::move(given)), acceptor(io), retry(io)
    {
        if (!options.onCommand)
            options.onCommand = [](const wxString& text) { DispatchCommandText(text); };
    }

    void StartAccept()
    {
        acceptor.async_accept([this](const boost::system::error_code& error, stream::socket socket) {
            HandleAccept(error, std::move(socket));
        });
    }

    void HandleAccept(const boost::system::error_code& error, stream::socket socket)
    {
        if (!acceptor.is_open())
            return;
        if (error) {
            retry.expires_after(kAcceptRetry);
            retry.async_wait([this](const boost::system::error_code& waited) {
                if (!waited)
                    StartAccept();
            });
            return;
        }
        StartAccept();  // ready for the next connection while this one is served
        sessions.remove_if([](const std::weak_ptr<ServerSession>& session) { return session.expired(); });
        boost::system::error_code ignored;
        if (openSessions.load() >= options.maxSessions) {
            HB_LOG_DEBUG("Too many open command sessions; connection closed");
            socket.close(ignored);
            return;
        }
        const std::optional<pid_t> peer = PeerOfThisUser(socket, !options.sameUserOnly);
        if (!peer) {
            HB_LOG_DEBUG("Command connection from another user (or an unknown one) refused");
            socket.close(ignored);
            return;
        }
        auto session = std::make_shared<ServerSession>(std::move(socket), openSessions, options.onCommand);
        session->Initialize(*peer);
        session->DoReadHeader(options.readDeadline);
        sessions.push_back(session);
    }

    // I/O thread: ends every connection. Their handlers then complete as cancelled and the
    // loop runs out of work, so every session is gone once the thread has ended.
    void CloseAll()
    {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        retry.cancel();
        for (const auto& weak : sessions)
            if (auto session = weak.lock())
                session->Close();
        sessions.clear();
    }

    ServerOptions options;
    std::atomic<std::size_t> openSessions{0};  // before io: sessions that io still owns count down at its end
    asio::io_context io;
    stream::acceptor acceptor;
    asio::steady_timer retry;
    std::list<std::weak_ptr<ServerSession>> sessions;  // I/O thread only
    std::string path;
    ino_t inode = 0;  // of the socket file this server made
    std::thread thread;
};

Server::Server(ServerOptions options) : m_impl(std::make_unique<Impl>(std::move(options)))
{
    Impl& impl = *m_impl;
    wxString refused;
    impl.path = impl.options.socketPath;
    if (impl.path.empty())
        impl.path = CommandSocketPath(&refused);
    else if (!IsUsableCommandSocketPath(impl.path, &refused))
        impl.path.clear();
    if (impl.path.empty())
        throw std::runtime_error(refused.utf8_string());
    UniqueFd socket = Listen(impl.path);
    struct stat info {};
    if (::stat(impl.path.c_str(), &info) == 0)
        impl.inode = info.st_ino;
    impl.acceptor.assign(stream(), socket.Release());
    impl.StartAccept();
    impl.thread = std::thread([&impl] {
        for (;;) {
            try {
                impl.io.run();
                return;
            } catch (const std::exception& error) {
                HB_LOG_DEBUG(wxString::Format("Error: Caught an exception of type: %s", error.what()));
            }
        }
    });
}

Server::~Server()
{
    Shutdown();
}

const std::string& Server::GetSocketPath() const
{
    return m_impl->path;
}

std::size_t Server::GetOpenSessionCount() const
{
    return m_impl->openSessions.load();
}

void Server::Shutdown()
{
    Impl& impl = *m_impl;
    if (!impl.thread.joinable())
        return;
    asio::post(impl.io, [&impl] { impl.CloseAll(); });
    impl.thread.join();
    // Only the socket this server made: a later program may have replaced it.
    struct stat info {};
    if (::lstat(impl.path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == impl.inode)
        ::unlink(impl.path.c_str());
}

Server* Server::Instance()
{
    if (g_instance)
        return g_instance.get();
    try {
        g_instance = std::make_unique<Server>();
        g_startError.clear();
    } catch (const std::exception& error) {
        g_startError = wxString::FromUTF8(error.what());
        HB_LOG_DEBUG(wxString::Format("The command server cannot start: %s", g_startError));
        g_instance.reset();
    }
    return g_instance.get();
}

wxString Server::StartError()
{
    return g_startError;
}

void Server::Stop()
{
    g_instance.reset();
}
