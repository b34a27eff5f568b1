#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace nsSocket {

// The error of the socket layer: the operation that failed and the system's error code
// (errno, or the resolver's code for GetHostByName; 0 for a time-out).
class CBlockingSocketException {
public:
    CBlockingSocketException(std::string operation, int code);
    virtual ~CBlockingSocketException() = default;

    int Code() const { return m_Code; }
    const std::string& Operation() const { return m_Operation; }
    // "<operation> error 0x<code as eight lower-case hex digits>", or "<operation> error" for code 0.
    virtual std::string Message() const;
    // Writes the message and its terminating zero; false, writing nothing, when it does not fit.
    virtual bool WriteMessage(char* buffer, std::size_t capacity) const;

private:
    int m_Code;
    std::string m_Operation;
};

// A blocking IPv4 TCP socket. Every operation completes or throws
// CBlockingSocketException naming the operation; every wait (connect, accept, send,
// receive) is bounded by the time-out in seconds that the caller passes. A socket object
// is used by one thread at a time. Cleanup, GetHandle, CreateInstance and the destructor
// never throw. Addresses are sockaddr_in with port and address in network byte order.
class IBlockingSocket {
public:
    virtual ~IBlockingSocket() = default;

    virtual std::unique_ptr<IBlockingSocket> CreateInstance() const = 0;  // fresh object, no socket open
    virtual void Create(int type = SOCK_STREAM) = 0;                        // "Create"
    virtual void Connect(const sockaddr_in& address, unsigned timeoutSeconds) = 0;  // "Connect"
    virtual void Bind(const sockaddr_in& address) = 0;                      // "Bind"
    virtual void Listen() = 0;                                              // "Listen", backlog 5
    virtual void Cleanup() noexcept = 0;  // closes without raising; no socket open afterwards
    // Waits up to the time-out for one incoming connection and hands it to `target`;
    // false when interrupted; "Accept timeout" when none came, "Accept" on failure.
    virtual bool Accept(IBlockingSocket& target, sockaddr_in& peer, unsigned timeoutSeconds) = 0;
    virtual void Close() = 0;  // "Close"; nothing when no socket is open
    // Sends every byte, each send preceded by a bounded wait ("Send timeout", "Send").
    virtual int Send(const char* data, int length, unsigned timeoutSeconds) = 0;
    // One bounded wait and one receive of at most `size` bytes; 0 when the peer closed
    // ("Receive timeout", "Receive").
    virtual int Receive(char* buffer, int size, unsigned timeoutSeconds) = 0;
    virtual void GetPeerName(sockaddr_in& address) = 0;  // "GetPeerName"
    virtual void GetSockName(sockaddr_in& address) = 0;  // "GetSockName"
    virtual int GetHandle() const noexcept = 0;          // -1 when no socket is open
    virtual bool CheckReadability() = 0;                 // zero-time poll; "Socket Error"
    // The first IPv4 address of the name, with `port` ("GetHostByName").
    virtual void GetHostByName(sockaddr_in& address, const std::string& host, std::uint16_t port) = 0;
    virtual std::string GetHostByAddr(const sockaddr_in& address) = 0;  // "GetHostByAddr"
    // Takes over an accepted connection's handle (closing any open one).
    virtual void Attach(int handle) noexcept = 0;
};

class CBlockingSocket final : public IBlockingSocket {
public:
    CBlockingSocket() = default;
    CBlockingSocket(const CBlockingSocket&) = delete;
    CBlockingSocket& operator=(const CBlockingSocket&) = delete;
    ~CBlockingSocket() override;

    std::unique_ptr<IBlockingSocket> CreateInstance() const override;
    void Create(int type = SOCK_STREAM) override;
    void Connect(const sockaddr_in& address, unsigned timeoutSeconds) override;
    void Bind(const sockaddr_in& address) override;
    void Listen() override;
    void Cleanup() noexcept override;
    bool Accept(IBlockingSocket& target, sockaddr_in& peer, unsigned timeoutSeconds) override;
    void Close() override;
    int Send(const char* data, int length, unsigned timeoutSeconds) override;
    int Receive(char* buffer, int size, unsigned timeoutSeconds) override;
    void GetPeerName(sockaddr_in& address) override;
    void GetSockName(sockaddr_in& address) override;
    int GetHandle() const noexcept override { return m_Handle; }
    bool CheckReadability() override;
    void GetHostByName(sockaddr_in& address, const std::string& host, std::uint16_t port) override;
    std::string GetHostByAddr(const sockaddr_in& address) override;
    void Attach(int handle) noexcept override;

private:
    int m_Handle = -1;
};

// The address in dotted decimal ("127.0.0.1").
std::string AddressText(const sockaddr_in& address);

}  // namespace nsSocket
