#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <wx/string.h>

#include "core/app/CommandRecord.h"

// Tuning of the local command server.
struct ServerOptions {
    // The socket to listen on; empty: CommandSocketPath(). Its folder must be private to
    // the user (see CommandSocketPath).
    std::string socketPath;
    // A session that has not delivered its whole record by then is closed, so a silent
    // client cannot hold a connection for ever.
    std::chrono::milliseconds readDeadline{5000};
    // Connections beyond this many open sessions are closed at once.
    std::size_t maxSessions = 16;
    // Accept only peers of the user running the program (the socket's credentials).
    bool sameUserOnly = true;
    // Receives the text of each complete record of an accepted peer (I/O thread).
    // Empty: DispatchCommandText.
    std::function<void(const wxString&)> onCommand;
};

// The main program's command server: one I/O thread of its own accepts connections on
// the user's command socket, reads one CommandRecord per connection and appends its argument to the
// matching queue of the main-thread pump (DispatchCommandText). It never replies; it
// closes each connection after the record (a client waiting for that close knows its
// record arrived).
//
// Peers: the kernel's credentials of the peer are read when the connection is accepted;
// a peer of another user, or one whose credentials cannot be read, is closed without
// reading. The socket lives in a folder only the user may enter, so no other user can
// connect in the first place.
//
// Threads: Instance and Stop on the GUI thread; accepts, reads and dispatch on the
// server's I/O thread, which Stop joins.
class Server {
public:
    // Starts listening and the I/O thread; throws std::runtime_error (with a message for
    // the user) when the channel cannot be used or listened on, or the thread cannot start.
    // A socket left behind by a program that ended is replaced; one that a program still
    // listens on is not.
    explicit Server(ServerOptions options = {});
    ~Server();  // Shutdown()
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& GetSocketPath() const;  // the socket listened on
    // Closes the acceptor and every session, removes the socket, stops the I/O loop and
    // joins its thread.
    // After it returns no handler runs and connections are refused. Idempotent.
    void Shutdown();

    std::size_t GetOpenSessionCount() const;  // any thread

    // The program's server on CommandSocketPath(): created and started on the first call;
    // null when it could not be started, StartError() then saying why. GUI thread.
    static Server* Instance();
    static wxString StartError();
    // Shuts the program's server down and deletes it. GUI thread.
    static void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
