#include "core/app/Server.h"

#include <unistd.h>

#include <list>
#include <thread>

#include <utility>  // before asio: its coroutine header of this release forgets it

#include <boost/asio.hpp>

#include "core/app/CommandDispatch.h"
#include "core/app/ServerSession.h"
#include "core/common/DebugLog.h"
#include "platform/SocketOwner.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::milliseconds kAcceptRetry{100};  // after an accept error such as no free descriptor

bool IsSameUser(const tcp::socket& socket)
{
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error)
        return false;
    const tcp::endpoint local = socket.local_endpoint(error);
    if (error)
        return false;
    // The peer's socket lists the peer's endpoint as its local one.
    const std::optional<uid_t> owner = FindTcpSocketOwner({peer.address().to_string(), peer.port()},
                                                          {local.address().to_string(), local.port()});
    return owner && *owner == ::getuid();
}

std::unique_ptr<Server> g_instance;

}  // namespace

struct Server::Impl {
    explicit Impl(ServerOptions given) : options(std::move(given)), acceptor(io), retry(io)
    {
        if (!options.onCommand)
            options.onCommand = [](const wxString& text) { DispatchCommandText(text); };
    }

    void StartAccept()
    {
        acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
            HandleAccept(error, std::move(socket));
        });
    }

    void HandleAccept(const boost::system::error_code& error, tcp::socket socket)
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
        if (options.sameUserOnly && !IsSameUser(socket)) {
            HB_LOG_DEBUG("Command connection from another user (or an unknown one) refused");
            socket.close(ignored);
            return;
        }
        auto session = std::make_shared<ServerSession>(std::move(socket), openSessions, options.onCommand);
        session->Initialize();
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
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    std::list<std::weak_ptr<ServerSession>> sessions;  // I/O thread only
    unsigned short port = 0;
    std::thread thread;
};

Server::Server(ServerOptions options) : m_impl(std::make_unique<Impl>(std::move(options)))
{
    Impl& impl = *m_impl;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), impl.options.port);
    impl.acceptor.open(endpoint.protocol());
    impl.acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl.acceptor.bind(endpoint);
    impl.acceptor.listen(asio::socket_base::max_listen_connections);
    impl.port = impl.acceptor.local_endpoint().port();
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

unsigned short Server::GetPort() const
{
    return m_impl->port;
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
}

Server* Server::Instance()
{
    if (g_instance)
        return g_instance.get();
    try {
        ServerOptions options;
        options.port = CommandPort();
        g_instance = std::make_unique<Server>(std::move(options));
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Error: Caught an exception of type: %s", error.what()));
        g_instance.reset();
    }
    return g_instance.get();
}

void Server::Stop()
{
    g_instance.reset();
}
