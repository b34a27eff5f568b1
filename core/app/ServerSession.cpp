#include "core/app/ServerSession.h"

#include "core/common/DebugLog.h"

namespace asio = boost::asio;

ServerSession::ServerSession(Socket socket, std::atomic<std::size_t>& openSessions,
                             std::function<void(const wxString&)> onCommand)
    : m_Socket(std::move(socket)),
      m_Deadline(m_Socket.get_executor()),
      m_OpenSessions(openSessions),
      m_OnCommand(std::move(onCommand))
{
    ++m_OpenSessions;
}

ServerSession::~ServerSession()
{
    --m_OpenSessions;
}

void ServerSession::Initialize(pid_t peer)
{
    m_Client = wxString::Format("process %ld", static_cast<long>(peer));
    HB_LOG_DEBUG(wxString::Format("New Session Activated! Client is: %s", m_Client));
}

void ServerSession::DoReadHeader(std::chrono::milliseconds deadline)
{
    auto self = shared_from_this();
    m_Deadline.expires_after(deadline);
    m_Deadline.async_wait([self](const boost::system::error_code& error) {
        if (!error) {
            HB_LOG_DEBUG(wxString::Format("No command from %s in time; connection closed", self->m_Client));
            self->Close();
        }
    });
    asio::async_read(m_Socket, asio::buffer(m_Buffer), asio::transfer_exactly(CommandRecord::kSize),
                     [self](const boost::system::error_code& error, std::size_t length) { self->OnRead(error, length); });
}

void ServerSession::OnRead(const boost::system::error_code& error, std::size_t length)
{
    m_Deadline.cancel();
    if (!error && length == CommandRecord::kSize) {
        const wxString text = CommandRecord::Decode(m_Buffer).GetText();
        try {
            m_OnCommand(text);
        } catch (const std::exception& problem) {
            HB_LOG_DEBUG(wxString::Format("Error: Caught an exception of type: %s", problem.what()));
        }
    }
    // No reply: closing tells the client that its record was read.
    Close();
}

void ServerSession::Close()
{
    boost::system::error_code ignored;
    m_Deadline.cancel();
    if (m_Socket.is_open()) {
        m_Socket.shutdown(Socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }
}
