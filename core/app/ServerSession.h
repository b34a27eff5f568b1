#pragma once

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
    using Socket = boost::asio::ip::tcp::socket;

    // `openSessions` counts live sessions; it must outlive every session.
    ServerSession(Socket socket, std::atomic<std::size_t>& openSessions,
                  std::function<void(const wxString&)> onCommand);
    ~ServerSession();

    // Records the peer (address and port as text) and writes the debug line.
    void Initialize();
    // Arms the read of one record and the deadline for it.
    void DoReadHeader(std::chrono::milliseconds deadline);
    // Ends the connection at once (server shut-down, deadline). I/O thread.
    void Close();

    const wxString& GetClientAddress() const { return m_ClientAddress; }
    const wxString& GetClientPort() const { return m_ClientPort; }

private:
    void OnRead(const boost::system::error_code& error, std::size_t length);

    Socket m_Socket;
    boost::asio::steady_timer m_Deadline;
    CommandRecord::Bytes m_Buffer{};
    wxString m_ClientAddress;
    wxString m_ClientPort;
    std::atomic<std::size_t>& m_OpenSessions;
    std::function<void(const wxString&)> m_OnCommand;
};
