#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <utility>  // before asio: its coroutine header of this release forgets it

#include <boost/asio.hpp>
#include <wx/string.h>

#include "core/app/CommandRecord.h"

// One accepted connection of the command server: reads exactly one CommandRecord, hands
// its text on, and closes. Lives on the server's I/O thread; the pending read and the
// deadline each hold a reference, so the session ends when both have completed.
class ServerSession : public std::enable_shared_from_this<ServerSession> {
public:
    using Socket = boost::asio::local::stream_protocol::socket;

    // `openSessions` counts live sessions; it must outlive every session.
    ServerSession(Socket socket, std::atomic<std::size_t>& openSessions,
                  std::function<void(const wxString&)> onCommand);
    ~ServerSession();

    // Records the peer (its process id, from the socket's credentials) and writes the
    // debug line.
    void Initialize(pid_t peer);
    // Arms the read of one record and the deadline for it.
    void DoReadHeader(std::chrono::milliseconds deadline);
    // Ends the connection at once (server shut-down, deadline). I/O thread.
    void Close();

    const wxString& GetClient() const { return m_Client; }

private:
    void OnRead(const boost::system::error_code& error, std::size_t length);

    Socket m_Socket;
    boost::asio::steady_timer m_Deadline;
    CommandRecord::Bytes m_Buffer{};
    wxString m_Client;
    std::atomic<std::size_t>& m_OpenSessions;
    std::function<void(const wxString&)> m_OnCommand;
};
