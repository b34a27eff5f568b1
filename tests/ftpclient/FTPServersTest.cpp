// The client against real servers on 127.0.0.1, each started by the test: pyftpdlib and
// vsftpd. Every uploaded file is compared byte for byte with the local one.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "ftpclient/FTPClient.h"
#include "ftpclient/FTPListParser.h"
#include "tests/support/FtpTestServers.h"
#include "tests/support/TestSupport.h"

using namespace nsFTP;

namespace {

constexpr unsigned kTimeout = 10;

enum class ServerKind { Pyftpdlib, Vsftpd };

std::string KindName(const testing::TestParamInfo<ServerKind>& info)
{
    return info.param == ServerKind::Pyftpdlib ? "pyftpdlib" : "vsftpd";
}

std::unique_ptr<CFTPClient> NewClient(unsigned timeout = kTimeout)
{
    return std::make_unique<CFTPClient>(std::make_unique<nsSocket::CBlockingSocket>(), timeout, 2048, 0, "/");
}

class FTPServers : public testing::TestWithParam<ServerKind> {
protected:
    // Starts the server of this test's kind; the test is skipped when it cannot run here.
    bool Start(long cutAfter = 0, bool readOnly = false)
    {
        std::string error;
        if (GetParam() == ServerKind::Pyftpdlib) {
            m_Server = FtpTestServer::StartPyftpdlib(m_Dir.Path(), error, cutAfter, readOnly);
            m_Files = m_Dir.Path();
            m_Account = FtpTestServer::PyftpdlibAccount();
        } else {
            m_Server = FtpTestServer::StartVsftpd(m_Dir.Path(), error);
            m_Files = m_Dir.Path() / "files";
            m_Account = FtpTestServer::VsftpdAccount();
        }
        if (!m_Server)
            m_SkipReason = error;
        return m_Server != nullptr;
    }
    CLogonData Logon(const std::string& password) const
    {
        return CLogonData("127.0.0.1", static_cast<std::uint16_t>(m_Server->Port()), m_Account.user, password, "");
    }
    CLogonData UserLogon() const { return Logon(m_Account.password); }
    fs::path Local(const std::string& name, const std::string& content)
    {
        const fs::path path = m_Dir / "local" / name;
        WriteFile(path, content);
        return path;
    }

    TempDir m_Dir;
    std::unique_ptr<FtpTestServer> m_Server;
    fs::path m_Files;
    FtpTestServer::Account m_Account;
    std::string m_SkipReason;
};

#define START_OR_SKIP(...)                        \
    if (!Start(__VA_ARGS__)) {                    \
        if (GetParam() == ServerKind::Vsftpd) {   \
            GTEST_SKIP() << m_SkipReason;         \
        }                                         \
        FAIL() << m_SkipReason;                   \
    }

const RepresentationType kImage{RepresentationType::Image, RepresentationType::None};

}  // namespace

TEST_P(FTPServers, UploadsInBothModesIntoNewFolders)
{
    START_OR_SKIP();
    const std::string content = RandomBytes((3 << 20) + 17, 21);
    const fs::path local = Local("Docs_f_2026.zip", content);
    struct Case {
        const char* name;
        bool passive;
        std::string folder;
    };
    const Case cases[] = {{"active", false, "/backups/a/b"}, {"passive", true, "/backups/p"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = NewClient();
        ASSERT_TRUE(client->Login(UserLogon())) << static_cast<int>(client->LastError()) << client->LastReplyText();
        ASSERT_TRUE(client->MakeFolders(c.folder)) << client->LastReplyText();
        ASSERT_TRUE(client->UploadFile(local.string(), c.folder + "/Docs_f_2026.zip", false, kImage, c.passive))
            << static_cast<int>(client->LastError()) << client->LastReplyText();
        EXPECT_EQ(ReadFile(m_Files / c.folder.substr(1) / "Docs_f_2026.zip"), content);
    }
    // An empty file is stored too, and a second upload on one connection works.
    auto client = NewClient();
    ASSERT_TRUE(client->Login(UserLogon()));
    const fs::path empty = Local("empty.zip", "");
    EXPECT_TRUE(client->UploadFile(empty.string(), "/empty.zip", false, kImage, true));
    EXPECT_TRUE(client->UploadFile(empty.string(), "/empty2.zip", false, kImage, false));
    EXPECT_EQ(ReadFile(m_Files / "empty.zip"), "");
    EXPECT_EQ(ReadFile(m_Files / "empty2.zip"), "");
}

TEST_P(FTPServers, AnonymousLogonUploads)
{
    START_OR_SKIP();
    const std::string content = RandomBytes(100000, 5);
    const fs::path local = Local("anon.zip", content);
    auto client = NewClient();
    ASSERT_TRUE(client->Login(CLogonData("127.0.0.1", static_cast<std::uint16_t>(m_Server->Port()), "anonymous",
                                         "anonymous@", "")))
        << client->LastReplyText();
    const std::string remote = m_Server->AnonymousUploadFolder() + "anon.zip";
    ASSERT_TRUE(client->UploadFile(local.string(), remote, false, kImage, true)) << client->LastReplyText();
    const fs::path onDisk = m_Dir.Path() / "anonymous" / remote.substr(1);
    EXPECT_EQ(ReadFile(onDisk), content);
}

TEST_P(FTPServers, PartialCopyIsContinuedAndAForeignOneReplaced)
{
    START_OR_SKIP();
    const std::string content = RandomBytes((2 << 20) + 5, 8);
    const fs::path local = Local("Docs_i_2026.zip", content);
    struct Case {
        const char* name;
        std::string onServer;
    };
    const Case cases[] = {
        {"our partial copy", content.substr(0, 777777)},
        {"a longer file of that name", RandomBytes(content.size() + 100, 9)},
        {"a file of the same size", RandomBytes(content.size(), 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path onDisk = m_Files / "Docs_i_2026.zip";
        WriteFile(onDisk, c.onServer);
        if (GetParam() == ServerKind::Vsftpd) {
            ASSERT_EQ(RunTool({"chown", m_Account.user, onDisk.string()}).exitCode, 0);
        }
        auto client = NewClient();
        ASSERT_TRUE(client->Login(UserLogon()));
        ASSERT_TRUE(client->UploadFile(local.string(), "/Docs_i_2026.zip", false, kImage, false))
            << client->LastReplyText();
        EXPECT_TRUE(ReadFile(onDisk) == content);
    }
}

TEST_P(FTPServers, TheServersOwnListingIsReadRight)
{
    START_OR_SKIP();
    WriteFile(m_Files / "Docs_f_2026.zip", std::string(12345, 'a'));
    WriteFile(m_Files / "name with  blanks.zip", "abc");
    WriteFile(m_Files / "empty.zip", "");
    fs::create_directories(m_Files / "sub folder");
    if (GetParam() == ServerKind::Vsftpd) {
        ASSERT_EQ(RunTool({"chown", "-R", m_Account.user, m_Files.string()}).exitCode, 0);
    }
    // The listing as the server sends it, fetched by Python's own FTP client.
    const ToolResult listing =
        RunTool({Python(), "-c",
                 "import ftplib, sys\n"
                 "f = ftplib.FTP()\n"
                 "f.connect('127.0.0.1', int(sys.argv[1]), timeout=10)\n"
                 "f.login(sys.argv[2], sys.argv[3])\n"
                 "f.retrlines('LIST', print)\n"
                 "f.quit()\n",
                 std::to_string(m_Server->Port()), m_Account.user, m_Account.password});
    ASSERT_EQ(listing.exitCode, 0) << listing.output;

    std::map<std::string, std::pair<bool, std::int64_t>> expected = {
        {"Docs_f_2026.zip", {false, 12345}}, {"name with  blanks.zip", {false, 3}}, {"empty.zip", {false, 0}},
        {"sub folder", {true, -1}}};
    if (GetParam() == ServerKind::Pyftpdlib)
        expected["anonymous"] = {true, -1};  // the anonymous users' root lies inside this one
    std::map<std::string, std::pair<bool, std::int64_t>> read;
    CFTPListParser parser;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        CListingEntry entry;
        ASSERT_TRUE(parser.Parse(entry, line)) << line;
        EXPECT_EQ(entry.timeKind, CListingEntry::TimeKind::LocalMinute) << line;  // made just now: no year
        read[entry.name] = {entry.enterable, entry.enterable ? -1 : entry.size};
    }
    EXPECT_EQ(read, expected) << listing.output;
}

TEST_P(FTPServers, WrongPasswordEndsWithItsOwnError)
{
    START_OR_SKIP();
    auto client = NewClient();
    EXPECT_FALSE(client->Login(Logon("not-the-password")));
    EXPECT_EQ(client->LastError(), FtpError::LoginRefused);
    EXPECT_EQ(client->LastReplyText().substr(0, 3), "530");
}

INSTANTIATE_TEST_SUITE_P(Real, FTPServers, testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd), KindName);

TEST(FTPPyftpdlib, InterruptedUploadIsResumedByteIdentical)
{
    TempDir dir;
    std::string error;
    const std::string content = RandomBytes((4 << 20) + 3, 12);
    const long cut = 1500000;
    auto server = FtpTestServer::StartPyftpdlib(dir.Path(), error, cut);
    ASSERT_TRUE(server) << error;
    const fs::path local = dir / "local" / "Docs_f_2027.zip";
    WriteFile(local, content);
    const auto account = FtpTestServer::PyftpdlibAccount();
    const CLogonData logon("127.0.0.1", static_cast<std::uint16_t>(server->Port()), account.user, account.password,
                           "");
    {
        auto client = NewClient();
        ASSERT_TRUE(client->Login(logon));
        EXPECT_FALSE(client->UploadFile(local.string(), "/Docs_f_2027.zip", false, kImage, false));
        EXPECT_EQ(client->LastError(), FtpError::ConnectionLost);
    }
    const std::string partial = ReadFile(dir / "Docs_f_2027.zip");
    ASSERT_EQ(partial.size(), static_cast<std::size_t>(cut));
    auto client = NewClient();
    ASSERT_TRUE(client->Login(logon));
    ASSERT_TRUE(client->UploadFile(local.string(), "/Docs_f_2027.zip", false, kImage, false)) << client->LastReplyText();
    EXPECT_TRUE(ReadFile(dir / "Docs_f_2027.zip") == content);
}

TEST(FTPPyftpdlib, RefusedStoreAndLineBreaksInPathsFail)
{
    TempDir dir;
    std::string error;
    auto server = FtpTestServer::StartPyftpdlib(dir.Path(), error, 0, /*readOnly*/ true);
    ASSERT_TRUE(server) << error;
    const fs::path local = dir / "local" / "a.zip";
    WriteFile(local, "abc");
    const auto account = FtpTestServer::PyftpdlibAccount();
    auto client = NewClient();
    ASSERT_TRUE(client->Login(CLogonData("127.0.0.1", static_cast<std::uint16_t>(server->Port()), account.user,
                                         account.password, "")));
    for (bool passive : {false, true}) {
        EXPECT_FALSE(client->UploadFile(local.string(), "/a.zip", false, kImage, passive));
        EXPECT_EQ(client->LastError(), FtpError::TransferRefused);
    }
    EXPECT_FALSE(client->UploadFile(local.string(), "/a.zip\r\nDELE /x", false, kImage, true));
    EXPECT_EQ(client->LastError(), FtpError::InvalidArgument);
    EXPECT_FALSE(client->UploadFile((dir / "missing.zip").string(), "/m.zip", false, kImage, true));
    EXPECT_EQ(client->LastError(), FtpError::LocalFile);
    EXPECT_FALSE(fs::exists(dir / "a.zip"));
    EXPECT_TRUE(client->IsConnected());
}

TEST(FTPUnreachable, EachWayOfNotReachingTheServerEndsInBoundedTime)
{
    // A closed port refuses at once.
    const int closedPort = FreeLoopbackPort();
    // A listener whose queue is full drops new connection requests: the connect waits.
    SilentListener full(0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(full.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::unique_ptr<nsSocket::CBlockingSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        auto filler = std::make_unique<nsSocket::CBlockingSocket>();
        filler->Create();
        try {
            filler->Connect(address, 1);
        } catch (const nsSocket::CBlockingSocketException&) {
        }
        fillers.push_back(std::move(filler));
    }
    // A server that accepts but never greets.
    SilentListener silent;

    struct Case {
        const char* name;
        std::string host;
        int port;
        FtpError error;
    };
    const Case cases[] = {
        {"closed port", "127.0.0.1", closedPort, FtpError::Unreachable},
        {"no answer to connect", "127.0.0.1", full.Port(), FtpError::Unreachable},
        {"no greeting", "127.0.0.1", silent.Port(), FtpError::NoGreeting},
        {"empty host name", "", 21, FtpError::HostNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = NewClient(1);
        EXPECT_FALSE(client->Login(CLogonData(c.host, static_cast<std::uint16_t>(c.port), "u", "p", "")));
        EXPECT_EQ(client->LastError(), c.error);
    }
}
