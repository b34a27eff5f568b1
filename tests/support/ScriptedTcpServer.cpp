#include "tests/support/ScriptedTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

constexpr int kWaitMs = 10000;

bool WaitFor(int fd, short events, const std::atomic<bool>& stop)
{
    // Short polls so that a stopping server does not wait out a whole wait.
    for (int waited = 0; waited < kWaitMs && !stop; waited += 100) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, 100);
        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
    }
    return false;
}

}  // namespace

int ListenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool ScriptedTcpServer::Connection::Send(const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        if (!WaitFor(m_Fd, POLLOUT, m_Stop))
            return false;
        const ssize_t sent = ::send(m_Fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool ScriptedTcpServer::Connection::ReadLine(std::string& line)
{
    for (;;) {
        const std::size_t feed = m_Buffered.find('\n');
        if (feed != std::string::npos) {
            line = m_Buffered.substr(0, feed);
            m_Buffered.erase(0, feed + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        if (!WaitFor(m_Fd, POLLIN, m_Stop))
            return false;
        char buffer[4096];
        const ssize_t count = ::recv(m_Fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            return false;
        m_Buffered.append(buffer, static_cast<std::size_t>(count));
    }
}

std::string ScriptedTcpServer::Connection::ReadAll(std::size_t limit)
{
    std::string data = std::move(m_Buffered);
    m_Buffered.clear();
    while (data.size() < limit && WaitFor(m_Fd, POLLIN, m_Stop)) {
        char buffer[65536];
        const ssize_t count = ::recv(m_Fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(count));
    }
    return data;
}

ScriptedTcpServer::ScriptedTcpServer(Script script) : m_Script(std::move(script))
{
    m_Listener = ListenOnLoopback(m_Port);
    if (m_Listener < 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_Thread = std::thread([this] { Run(); });
}

ScriptedTcpServer::~ScriptedTcpServer()
{
    m_Stop = true;  // every wait of the script ends within a tenth of a second
    Join();
    ::close(m_Listener);
}

void ScriptedTcpServer::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

void ScriptedTcpServer::Run()
{
    bool more = true;
    while (more && WaitFor(m_Listener, POLLIN, m_Stop)) {
        const int fd = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        Connection connection(fd, m_Stop);
        try {
            more = m_Script(connection);
        } catch (...) {
            more = false;
        }
        ::close(fd);
    }
}
