#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include <wx/string.h>

#include "core/app/CommandRecord.h"

// Tuning of the local command server.
struct ServerOptions {
    // 0 picks a free port (tests); the program uses CommandPort().
    unsigned short port = kDefaultCommandPort;
    // A session that has not delivered its whole record by then is closed, so a silent
    // client cannot hold a connection for ever.
    std::chrono::milliseconds readDeadline{5000};
    // Connections beyond this many open sessions are closed at once.
    std::size_t maxSessions = 16;
    // Accept only peers whose socket belongs to the user running the program.
    bool sameUserOnly = true;
    // Receives the text of each complete record of an accepted peer (I/O thread).
    // Empty: DispatchCommandText.
    std::function<void(const wxString&)> onCommand;
};

// The main program's command server: one I/O thread of its own accepts connections on
// 127.0.0.1, reads one CommandRecord per connection and appends its argument to the
// matching queue of the main-thread pump (DispatchCommandText). It never replies; it
// closes each connection after the record (a client waiting for that close knows its
// record arrived).
//
// Peers: the owner of the peer's socket is looked up in the kernel's socket tables when
// the connection is accepted; a socket of another user, or one whose owner cannot be
// told, is closed without reading.
//
// Threads: Instance and Stop on the GUI thread; accepts, reads and dispatch on the
// server's I/O thread, which Stop joins.
class Server {
public:
    // Starts listening and the I/O thread; throws std::system_error when the port cannot
    // be bound or the thread cannot start.
    explicit Server(ServerOptions options = {});
    ~Server();  // Shutdown()
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    unsigned short GetPort() const;  // the bound port
    // Closes the acceptor and every session, stops the I/O loop and joins its thread.
    // After it returns no handler runs and connections are refused. Idempotent.
    void Shutdown();

    std::size_t GetOpenSessionCount() const;  // any thread

    // The program's server on CommandPort(): created and started on the first call; null
    // (debug line) when it could not be started. GUI thread.
    static Server* Instance();
    // Shuts the program's server down and deletes it. GUI thread.
    static void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
