#include "ftpclient/BlockingSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace nsSocket {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits for `events` on the handle until `deadline`; true when they came, false on
// time-out. EINTR restarts the wait with what is left of the time.
bool WaitFor(int handle, short events, SteadyClock::time_point deadline, const char* operation)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd entry{handle, events, 0};
        const int ready = ::poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            throw CBlockingSocketException(operation, errno);
    }
}

SteadyClock::time_point Deadline(unsigned timeoutSeconds)
{
    return SteadyClock::now() + std::chrono::seconds(timeoutSeconds);
}

void SetBlocking(int handle, bool blocking)
{
    const int flags = ::fcntl(handle, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(handle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

}  // namespace

CBlockingSocketException::CBlockingSocketException(std::string operation, int code)
    : m_Code(code), m_Operation(std::move(operation))
{
}

std::string CBlockingSocketException::Message() const
{
    char text[512];
    if (m_Code != 0)
        std::snprintf(text, sizeof text, "%s error 0x%08x", m_Operation.c_str(), static_cast<unsigned>(m_Code));
    else
        std::snprintf(text, sizeof text, "%s error", m_Operation.c_str());
    return text;
}

bool CBlockingSocketException::WriteMessage(char* buffer, std::size_t capacity) const
{
    const std::string message = Message();
    if (buffer == nullptr || message.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, message.c_str(), message.size() + 1);
    return true;
}

CBlockingSocket::~CBlockingSocket()
{
    Cleanup();
}

std::unique_ptr<IBlockingSocket> CBlockingSocket::CreateInstance() const
{
    return std::make_unique<CBlockingSocket>();
}

void CBlockingSocket::Create(int type)
{
    Cleanup();
    m_Handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (m_Handle < 0) {
        const int error = errno;
        m_Handle = -1;
        throw CBlockingSocketException("Create", error);
    }
}

void CBlockingSocket::Connect(const sockaddr_in& address, unsigned timeoutSeconds)
{
    // A non-blocking connect with a bounded wait: an unreachable host must not hold the
    // caller for the system's own connect time-out (minutes).
    SetBlocking(m_Handle, false);
    if (::connect(m_Handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            const int error = errno;
            SetBlocking(m_Handle, true);
            throw CBlockingSocketException("Connect", error);
        }
        if (!WaitFor(m_Handle, POLLOUT, Deadline(timeoutSeconds), "Connect")) {
            SetBlocking(m_Handle, true);
            throw CBlockingSocketException("Connect", ETIMEDOUT);
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(m_Handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0) {
            SetBlocking(m_Handle, true);
            throw CBlockingSocketException("Connect", error);
        }
    }
    SetBlocking(m_Handle, true);
}

void CBlockingSocket::Bind(const sockaddr_in& address)
{
    if (::bind(m_Handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw CBlockingSocketException("Bind", errno);
}

void CBlockingSocket::Listen()
{
    if (::listen(m_Handle, 5) != 0)
        throw CBlockingSocketException("Listen", errno);
}

void CBlockingSocket::Cleanup() noexcept
{
    if (m_Handle >= 0)
        ::close(m_Handle);
    m_Handle = -1;
}

bool CBlockingSocket::Accept(IBlockingSocket& target, sockaddr_in& peer, unsigned timeoutSeconds)
{
    if (!WaitFor(m_Handle, POLLIN, Deadline(timeoutSeconds), "Accept"))
        throw CBlockingSocketException("Accept timeout", 0);
    socklen_t length = sizeof peer;
    const int handle = ::accept4(m_Handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (handle < 0) {
        if (errno == EINTR)
            return false;
        throw CBlockingSocketException("Accept", errno);
    }
    target.Attach(handle);
    return target.GetHandle() >= 0;
}

void CBlockingSocket::Close()
{
    if (m_Handle < 0)
        return;
    if (::close(m_Handle) != 0 && errno != EINTR)
        throw CBlockingSocketException("Close", errno);
    m_Handle = -1;
}

int CBlockingSocket::Send(const char* data, int length, unsigned timeoutSeconds)
{
    int sent = 0;
    while (sent < length) {
        if (!WaitFor(m_Handle, POLLOUT, Deadline(timeoutSeconds), "Send"))
            throw CBlockingSocketException("Send timeout", 0);
        // MSG_NOSIGNAL: a peer that closed gives EPIPE here instead of killing the process.
        const ssize_t count = ::send(m_Handle, data + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw CBlockingSocketException("Send", errno);
        }
        sent += static_cast<int>(count);
    }
    return length;
}

int CBlockingSocket::Receive(char* buffer, int size, unsigned timeoutSeconds)
{
    if (!WaitFor(m_Handle, POLLIN, Deadline(timeoutSeconds), "Receive"))
        throw CBlockingSocketException("Receive timeout", 0);
    for (;;) {
        const ssize_t count = ::recv(m_Handle, buffer, static_cast<std::size_t>(size), 0);
        if (count >= 0)
            return static_cast<int>(count);
        if (errno != EINTR)
            throw CBlockingSocketException("Receive", errno);
    }
}

void CBlockingSocket::GetPeerName(sockaddr_in& address)
{
    socklen_t length = sizeof address;
    if (::getpeername(m_Handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw CBlockingSocketException("GetPeerName", errno);
}

void CBlockingSocket::GetSockName(sockaddr_in& address)
{
    socklen_t length = sizeof address;
    if (::getsockname(m_Handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw CBlockingSocketException("GetSockName", errno);
}

bool CBlockingSocket::CheckReadability()
{
    pollfd entry{m_Handle, POLLIN, 0};
    const int ready = ::poll(&entry, 1, 0);
    if (ready < 0)
        throw CBlockingSocketException("Socket Error", errno);
    return ready > 0;
}

void CBlockingSocket::GetHostByName(sockaddr_in& address, const std::string& host, std::uint16_t port)
{
    if (host.empty())
        throw CBlockingSocketException("GetHostByName", EAI_NONAME);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &answer);
    if (result != 0 || answer == nullptr)
        throw CBlockingSocketException("GetHostByName", result != 0 ? result : EAI_NONAME);
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr;
    ::freeaddrinfo(answer);
}

std::string CBlockingSocket::GetHostByAddr(const sockaddr_in& address)
{
    char name[NI_MAXHOST];
    const int result = ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, name, sizeof name,
                                     nullptr, 0, NI_NAMEREQD);
    if (result != 0)
        throw CBlockingSocketException("GetHostByAddr", result);
    return name;
}

void CBlockingSocket::Attach(int handle) noexcept
{
    Cleanup();
    m_Handle = handle;
}

std::string AddressText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

}  // namespace nsSocket
