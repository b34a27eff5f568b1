#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>

#include "ftpclient/BlockingSocket.h"

using nsSocket::CBlockingSocket;
using nsSocket::CBlockingSocketException;

namespace {

sockaddr_in Loopback(std::uint16_t port = 0)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A connected pair over loopback: a listener, a client and the accepted end.
struct Pair {
    CBlockingSocket listener, client, server;
    Pair()
    {
        listener.Create();
        listener.Bind(Loopback());
        listener.Listen();
        sockaddr_in bound{};
        listener.GetSockName(bound);
        client.Create();
        client.Connect(bound, 5);
        sockaddr_in peer{};
        EXPECT_TRUE(listener.Accept(server, peer, 5));
        EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    }
};

std::string OperationOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CBlockingSocketException& error) {
        return error.Operation();
    }
    return "no exception";
}

}  // namespace

TEST(BlockingSocket, ClosingWhatWasNeverOpenedDoesNothing)
{
    CBlockingSocket socket;
    EXPECT_NO_THROW(socket.Close());
    EXPECT_NO_THROW(socket.Cleanup());
    EXPECT_EQ(socket.GetHandle(), -1);
    EXPECT_NE(socket.CreateInstance(), nullptr);
}

TEST(BlockingSocket, DataFlowsAndAClosedPeerReadsAsZero)
{
    Pair pair;
    const std::string text = "hello";
    EXPECT_EQ(pair.client.Send(text.data(), static_cast<int>(text.size()), 5), 5);
    char buffer[16];
    const int count = pair.server.Receive(buffer, sizeof buffer, 5);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), text);
    EXPECT_FALSE(pair.server.CheckReadability());
    pair.client.Close();
    EXPECT_TRUE(pair.server.CheckReadability());
    EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, 5), 0);
}

TEST(BlockingSocket, WaitsEndWithTheirOwnTimeOuts)
{
    Pair pair;
    char buffer[16];
    EXPECT_EQ(OperationOf([&] { pair.server.Receive(buffer, sizeof buffer, 1); }), "Receive timeout");
    // The peer never reads: sending fills both buffers, then the wait ends.
    const std::string block(1 << 20, 'x');
    EXPECT_EQ(OperationOf([&] {
                  for (int i = 0; i < 256; ++i)
                      pair.client.Send(block.data(), static_cast<int>(block.size()), 1);
              }),
              "Send timeout");
    CBlockingSocket target;
    sockaddr_in peer{};
    EXPECT_EQ(OperationOf([&] { pair.listener.Accept(target, peer, 1); }), "Accept timeout");
}

TEST(BlockingSocket, FailuresNameTheirOperation)
{
    CBlockingSocket socket;
    sockaddr_in address{};
    EXPECT_EQ(OperationOf([&] { socket.GetHostByName(address, "", 21); }), "GetHostByName");
    socket.GetHostByName(address, "127.0.0.1", 2121);
    EXPECT_EQ(ntohs(address.sin_port), 2121);
    EXPECT_EQ(address.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    // A port nobody listens on refuses the connection at once.
    CBlockingSocket probe;
    probe.Create();
    probe.Bind(Loopback());
    sockaddr_in closed{};
    probe.GetSockName(closed);
    probe.Close();
    socket.Create();
    try {
        socket.Connect(closed, 5);
        FAIL() << "connected to a closed port";
    } catch (const CBlockingSocketException& error) {
        EXPECT_EQ(error.Operation(), "Connect");
        EXPECT_EQ(error.Code(), ECONNREFUSED);
        EXPECT_EQ(error.Message(), "Connect error 0x0000006f");
    }
}

TEST(BlockingSocket, MessageForms)
{
    EXPECT_EQ(CBlockingSocketException("Connect", 0x2749).Message(), "Connect error 0x00002749");
    EXPECT_EQ(CBlockingSocketException("Connect", 0).Message(), "Connect error");
    const CBlockingSocketException error("Receive timeout", 0);
    const std::string message = error.Message();
    std::vector<char> exact(message.size() + 1), tooSmall(message.size(), 'z');
    EXPECT_TRUE(error.WriteMessage(exact.data(), exact.size()));
    EXPECT_EQ(std::string(exact.data()), message);
    EXPECT_FALSE(error.WriteMessage(tooSmall.data(), tooSmall.size()));
    EXPECT_EQ(tooSmall[0], 'z');
}
