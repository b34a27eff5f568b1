// The client against hostile servers on 127.0.0.1: small scripted servers started by each
// test that flood, stall or trickle their replies.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ftpclient/FTPClient.h"
#include "tests/support/ScriptedTcpServer.h"
#include "tests/support/TestSupport.h"

using namespace nsFTP;
using Connection = ScriptedTcpServer::Connection;

namespace {

const RepresentationType kImage{RepresentationType::Image, RepresentationType::None};

std::unique_ptr<CFTPClient> NewClient(unsigned timeout)
{
    return std::make_unique<CFTPClient>(std::make_unique<nsSocket::CBlockingSocket>(), timeout, 2048, 0, "/");
}

CLogonData LogonTo(const ScriptedTcpServer& server)
{
    return CLogonData("127.0.0.1", static_cast<std::uint16_t>(server.Port()), "u", "p", "");
}

// Continuation lines of 8 KiB as fast as the client reads them, up to 16 MiB.
void Flood(Connection& connection)
{
    const std::string line = std::string(8190, 'x') + "\r\n";
    for (int i = 0; i < 2048 && connection.Send(line); ++i) {
    }
}

// `text` one piece every tenth of a second, for at most five seconds.
void Trickle(Connection& connection, const std::string& piece)
{
    for (int i = 0; i < 50 && connection.Send(piece); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Answers USER and CWD so that the client logs on, then hands the next command to `then`.
bool LogOnThen(Connection& connection, const std::function<void(Connection&)>& then)
{
    std::string line;
    if (!connection.Send("220 Hello\r\n") || !connection.ReadLine(line) || !connection.Send("230 In\r\n") ||
        !connection.ReadLine(line) || !connection.Send("250 OK\r\n") || !connection.ReadLine(line))
        return false;
    then(connection);
    return false;
}

}  // namespace

TEST(FTPHostileServers, RepliesThatDoNotEndFailWithTheirOwnError)
{
    struct Case {
        const char* name;
        ScriptedTcpServer::Script script;
    };
    const Case cases[] = {
        {"flooded welcome", [](Connection& c) { return c.Send("220-Welcome\r\n") && (Flood(c), false); }},
        {"trickled welcome lines", [](Connection& c) { return c.Send("220-Welcome\r\n") && (Trickle(c, "hi\r\n"), false); }},
        {"one welcome line trickled", [](Connection& c) { return c.Send("220 Wel") && (Trickle(c, "c"), false); }},
        {"an endless single line", [](Connection& c) { return (Trickle(c, std::string(100000, '2')), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTcpServer server(c.script);
        auto client = NewClient(1);
        EXPECT_FALSE(client->Login(LogonTo(server)));
        EXPECT_EQ(client->LastError(), FtpError::EndlessReply);
        EXPECT_FALSE(client->IsConnected());
    }
}

TEST(FTPHostileServers, AnEndlessReplyDuringAnUploadFailsIt)
{
    TempDir dir;
    const fs::path local = dir / "a.zip";
    WriteFile(local, "abc");
    for (bool flood : {true, false}) {
        SCOPED_TRACE(flood ? "flood" : "trickle");
        ScriptedTcpServer server([flood](Connection& c) {
            return LogOnThen(c, [flood](Connection& c) {
                if (c.Send("200-Type set\r\n"))
                    flood ? Flood(c) : Trickle(c, "still\r\n");
            });
        });
        auto client = NewClient(1);
        ASSERT_TRUE(client->Login(LogonTo(server)));
        EXPECT_FALSE(client->UploadFile(local.string(), "/a.zip", false, kImage, true));
        EXPECT_EQ(client->LastError(), FtpError::EndlessReply);
        EXPECT_FALSE(client->IsConnected());
    }
}

TEST(FTPHostileServers, ALongButFiniteWelcomeIsRead)
{
    // 200 KiB of welcome text, sent at once: within the limit.
    ScriptedTcpServer server([](Connection& c) {
        std::string welcome = "220-Welcome\r\n";
        for (int i = 0; i < 200; ++i)
            welcome += std::string(1022, 'w') + "\r\n";
        welcome += "220 Ready\r\n";
        std::string line;
        c.Send(welcome) && c.ReadLine(line) && c.Send("230 In\r\n") && c.ReadLine(line) && c.Send("250 OK\r\n") &&
            c.ReadLine(line) && c.Send("221 Bye\r\n");
        return false;
    });
    auto client = NewClient(10);
    EXPECT_TRUE(client->Login(LogonTo(server))) << static_cast<int>(client->LastError());
}
