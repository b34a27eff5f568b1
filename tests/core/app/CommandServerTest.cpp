// The command record, its parsing, and the server end to end over loopback TCP with real
// clients (another user's process included).

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include <gtest/gtest.h>

#include "core/app/CommandClient.h"
#include "core/app/CommandDispatch.h"
#include "core/app/CommandRecord.h"
#include "core/app/Server.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "tests/core/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(CommandRecord, LayoutAndTextLimits)
{
    CommandRecord record;
    record.SetCode(-2).SetText("/import /home/u/jobs.hbj");
    const CommandRecord::Bytes bytes = record.Encode();
    ASSERT_EQ(bytes.size(), 4100u);
    EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + 4), (std::vector<int>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 4)), "/import /home/u/jobs.hbj");
    EXPECT_EQ(CommandRecord::Decode(bytes).Code, -2);
    EXPECT_EQ(CommandRecord::Decode(bytes).GetText(), "/import /home/u/jobs.hbj");

    struct Case {
        const char* name;
        std::string text;
        std::size_t sentBytes;
    };
    const Case cases[] = {
        {"4095 bytes go whole", std::string(4095, 'a'), 4095},
        {"4096 bytes are cut to 4095", std::string(4096, 'a'), 4095},
        {"a long text is cut to 4095", std::string(9000, 'a'), 4095},
        // 4094 ASCII bytes and a two-byte letter would end at 4096: the letter goes whole.
        {"never inside a character", std::string(4094, 'a') + "\xC3\xA9", 4094},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRecord cut;
        cut.SetText(wxString::FromUTF8(c.text));
        EXPECT_EQ(strnlen(cut.Text.data(), cut.Text.size()), c.sentBytes);
        EXPECT_EQ(cut.Text[4095], '\0');
    }

    // A record whose text fills all 4096 bytes without a NUL is read as 4096 characters.
    CommandRecord full;
    full.Text.fill('x');
    EXPECT_EQ(full.GetText().length(), 4096u);
    // Bytes that are not UTF-8 give the empty text.
    CommandRecord bad;
    std::memcpy(bad.Text.data(), "/import \xFF\xFE", 10);
    EXPECT_TRUE(bad.GetText().empty());

    EXPECT_EQ(CommandCodeForVerb("/viewsnapshots"), 0);
    EXPECT_EQ(CommandCodeForVerb("/createbackupjob"), 0);
    EXPECT_EQ(CommandCodeForVerb("/import"), 2);
    EXPECT_EQ(CommandCodeForVerb("/showavailablebackups"), 3);
}

TEST(CommandRecord, ParsingTable)
{
    struct Case {
        const char* text;
        const char* verb;
        CommandTarget target;
        const char* argument;
    };
    const Case cases[] = {
        {"/viewsnapshots /a b/c.txt", "/viewsnapshots", CommandTarget::ViewSnapshots, "/a b/c.txt"},
        {"/viewsnapshots  /a", "/viewsnapshots", CommandTarget::ViewSnapshots, "/a"},      // two blanks
        {"/viewsnapshots   /a", "/viewsnapshots", CommandTarget::ViewSnapshots, " /a"},    // three blanks
        {"/showavailablebackups /d", "/showavailablebackups", CommandTarget::ShowBackups, "/d"},
        {"/createbackupjob /d e", "/createbackupjob", CommandTarget::CreateBackupJob, "/d e"},
        {"/import /j.hbj", "/import", CommandTarget::Import, "/j.hbj"},
        {"/import  /j.hbj", "/import", CommandTarget::Import, " /j.hbj"},  // the rest as it is
        {"/import", "/import", CommandTarget::Import, ""},                  // only the verb
        {"/import ", "/import", CommandTarget::Import, ""},
        {"/viewsnapshots\t/a", "/viewsnapshots", CommandTarget::ViewSnapshots, "/a"},
        // Leading white space: the argument still starts after the verb.
        {"  /import x", "/import", CommandTarget::Import, "x"},
        {"/Import x", "/Import", CommandTarget::None, ""},  // case-sensitive
        {"/onboot", "/onboot", CommandTarget::None, ""},    // command-line only
        {"/minimize x", "/minimize", CommandTarget::None, ""},
        {"/importx y", "/importx", CommandTarget::None, ""},
        {"", "", CommandTarget::None, ""},
        {"   ", "", CommandTarget::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCommand parsed = ParseCommandText(wxString::FromUTF8(c.text));
        EXPECT_EQ(parsed.Verb.utf8_string(), c.verb);
        EXPECT_EQ(parsed.Target, c.target);
        EXPECT_EQ(parsed.Argument.utf8_string(), c.argument);
    }
}

// A raw loopback connection to the server, for clients that misbehave.
UniqueFd Connect(unsigned short port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return UniqueFd();
    return socket;
}

// Blocks until the server ends the connection; false when it is still open after a minute.
bool ClosedByServer(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 60000) <= 0)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, 0) <= 0;
}

void SendBytes(int fd, const void* data, std::size_t size)
{
    ASSERT_EQ(::send(fd, data, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
}

class CommandServerTest : public ::testing::Test {
protected:
    // A server on a free port whose dispatch is recorded besides being done.
    std::unique_ptr<Server> StartServer(ServerOptions options = {})
    {
        options.port = 0;
        options.onCommand = [this](const wxString& text) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_texts.push_back(text.utf8_string());
            }
            DispatchCommandText(text);
        };
        return std::make_unique<Server>(std::move(options));
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_texts;
    }
    // Sends a marker record and waits until it was dispatched: every connection made
    // before it has then been dealt with (one I/O thread, accepted in order).
    void Settle(const Server& server)
    {
        const std::string marker = "/marker " + std::to_string(++m_markers);
        CommandRecord record;
        record.SetText(wxString::FromUTF8(marker));
        ASSERT_TRUE(CommandClient::Send(record, server.GetPort()));
        ASSERT_TRUE(WaitForCondition([&] {
            const auto texts = Texts();
            return !texts.empty() && texts.back() == marker;
        }));
        std::lock_guard<std::mutex> guard(m_lock);
        m_texts.pop_back();
    }

    QueuesCleared m_queues;
    SandboxHome m_home;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
    int m_markers = 0;
};

TEST_F(CommandServerTest, EachVerbReachesItsQueue)
{
    auto server = StartServer();
    const fs::path jobsFile = m_home.Home() / "my jobs.hbj";
    WriteFile(jobsFile, "<Jobs/>");
    const wxString jobs = FromFsPath(jobsFile);

    struct Case {
        wxString verb;
        wxString argument;
    };
    const Case cases[] = {
        {"/viewsnapshots", "/home/u/Documents/report 1.docx"},
        {"/showavailablebackups", "/home/u/Documents"},
        {"/createbackupjob", " /home/u/Pictures"},  // sent with two blanks: one goes
        {"/import", jobs},
        {"/onboot", ""},                           // command-line verbs are ignored here
        {"/createfull", "Weekly"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord(c.verb, c.argument), server->GetPort()));
    Settle(*server);

    EXPECT_EQ(Drain(SnapshotEngine::Get().m_ViewSnapshotsQueue),
              std::vector<std::string>{"/home/u/Documents/report 1.docx"});
    EXPECT_EQ(Drain(BackupEngine::Get().m_ShowBackupsQueue), std::vector<std::string>{"/home/u/Documents"});
    EXPECT_EQ(Drain(BackupEngine::Get().m_CreateJobQueue), std::vector<std::string>{"/home/u/Pictures"});
    EXPECT_EQ(Drain(JobManager::Get().m_ImportQueue), std::vector<std::string>{jobs.utf8_string()});
    EXPECT_EQ(Texts().size(), 6u);
}

TEST_F(CommandServerTest, ImportOnlyOfTheUsersOwnFiles)
{
    auto server = StartServer();
    const fs::path folder = m_home.Home() / "folder";
    fs::create_directories(folder);
    const fs::path link = m_home.Home() / "link.hbj";
    fs::create_symlink(m_home.Home() / "missing.hbj", link);
    for (const fs::path& path : {folder, link, m_home.Home() / "missing.hbj"})
        ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/import", FromFsPath(path)), server->GetPort()));
    if (::getuid() == 0) {
        const fs::path foreign = m_home.Home() / "foreign.hbj";
        WriteFile(foreign, "<Jobs/>");
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/import", FromFsPath(foreign)), server->GetPort()));
    }
    Settle(*server);
    EXPECT_TRUE(Drain(JobManager::Get().m_ImportQueue).empty());
}

TEST_F(CommandServerTest, ShortOrSegmentedRecords)
{
    auto server = StartServer();
    CommandRecord record = CommandClient::MakeRecord("/viewsnapshots", "/a/whole.txt");
    const CommandRecord::Bytes bytes = record.Encode();
    {
        // Sent in three pieces: still one record.
        UniqueFd socket = Connect(server->GetPort());
        ASSERT_TRUE(socket.Valid());
        SendBytes(socket.Get(), bytes.data(), 1);
        SendBytes(socket.Get(), bytes.data() + 1, 2000);
        SendBytes(socket.Get(), bytes.data() + 2001, bytes.size() - 2001);
        EXPECT_TRUE(ClosedByServer(socket.Get()));
    }
    {
        // 4099 bytes, then the client goes: nothing is queued.
        CommandRecord cut = CommandClient::MakeRecord("/viewsnapshots", "/a/cut.txt");
        UniqueFd socket = Connect(server->GetPort());
        ASSERT_TRUE(socket.Valid());
        SendBytes(socket.Get(), cut.Encode().data(), 4099);
    }
    {
        // Extra bytes after the record are never read; the code is not read either.
        record.SetCode(3).SetText("/viewsnapshots /a/extra.txt");
        const CommandRecord::Bytes once = record.Encode();
        std::vector<std::uint8_t> twice(once.begin(), once.end());
        twice.insert(twice.end(), twice.begin(), twice.end());
        UniqueFd socket = Connect(server->GetPort());
        ASSERT_TRUE(socket.Valid());
        SendBytes(socket.Get(), twice.data(), twice.size());
        EXPECT_TRUE(ClosedByServer(socket.Get()));
    }
    Settle(*server);
    EXPECT_EQ(Drain(SnapshotEngine::Get().m_ViewSnapshotsQueue),
              (std::vector<std::string>{"/a/whole.txt", "/a/extra.txt"}));
}

TEST_F(CommandServerTest, SilentClientIsDroppedAfterTheDeadlineAndBlocksNoOne)
{
    ServerOptions options;
    options.readDeadline = std::chrono::milliseconds(300);
    auto server = StartServer(options);
    UniqueFd silent = Connect(server->GetPort());
    ASSERT_TRUE(silent.Valid());
    // Served while the silent one waits.
    ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/showavailablebackups", "/x"), server->GetPort()));
    Settle(*server);
    EXPECT_EQ(Drain(BackupEngine::Get().m_ShowBackupsQueue), std::vector<std::string>{"/x"});
    EXPECT_TRUE(ClosedByServer(silent.Get()));
    EXPECT_TRUE(WaitForCondition([&] { return server->GetOpenSessionCount() == 0; }));
}

TEST_F(CommandServerTest, SessionsBeyondTheCapAreClosed)
{
    ServerOptions options;
    options.readDeadline = std::chrono::minutes(10);
    options.maxSessions = 2;
    auto server = StartServer(options);
    UniqueFd first = Connect(server->GetPort());
    UniqueFd second = Connect(server->GetPort());
    ASSERT_TRUE(WaitForCondition([&] { return server->GetOpenSessionCount() == 2; }));
    UniqueFd third = Connect(server->GetPort());
    ASSERT_TRUE(third.Valid());
    EXPECT_TRUE(ClosedByServer(third.Get()));
    EXPECT_EQ(server->GetOpenSessionCount(), 2u);
    // A record on an open session still counts.
    SendBytes(first.Get(), CommandClient::MakeRecord("/viewsnapshots", "/f").Encode().data(), CommandRecord::kSize);
    EXPECT_TRUE(ClosedByServer(first.Get()));
    EXPECT_TRUE(WaitForCondition([&] { return server->GetOpenSessionCount() == 1; }));
    EXPECT_EQ(Drain(SnapshotEngine::Get().m_ViewSnapshotsQueue), std::vector<std::string>{"/f"});
}

TEST_F(CommandServerTest, AnotherUsersProcessIsRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    auto server = StartServer();
    const CommandRecord::Bytes bytes = CommandClient::MakeRecord("/viewsnapshots", "/from/nobody").Encode();
    const unsigned short port = server->GetPort();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the child of a threaded process.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(3);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Held open until the server ends it, as the real client does.
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, 60000);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    Settle(*server);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Drain(SnapshotEngine::Get().m_ViewSnapshotsQueue).empty());
}

TEST_F(CommandServerTest, StopJoinsAndRefusesLaterConnections)
{
    auto server = StartServer();
    UniqueFd open = Connect(server->GetPort());  // a session still reading at the stop
    const unsigned short port = server->GetPort();
    ASSERT_TRUE(WaitForCondition([&] { return server->GetOpenSessionCount() == 1; }));
    server->Shutdown();
    EXPECT_EQ(server->GetOpenSessionCount(), 0u);
    EXPECT_TRUE(ClosedByServer(open.Get()));
    EXPECT_FALSE(Connect(port).Valid());
    EXPECT_FALSE(CommandClient::Send(CommandClient::MakeRecord("/import", "/x"), port));
    server->Shutdown();  // twice is harmless
}

TEST_F(CommandServerTest, TheProgramsServerListensOnTheCommandPort)
{
    // A port of its own, so that a running program or a parallel test is not disturbed.
    std::unique_ptr<Server> probe = StartServer();
    const std::string port = std::to_string(probe->GetPort());
    probe.reset();
    setenv("HARBELL_COMMAND_PORT", port.c_str(), 1);
    EXPECT_EQ(CommandPort(), std::stoi(port));
    Server* server = Server::Instance();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Server::Instance(), server);
    EXPECT_EQ(server->GetPort(), CommandPort());
    ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/createbackupjob", "/p"), CommandPort()));
    EXPECT_TRUE(WaitForCondition([] { return !BackupEngine::Get().m_CreateJobQueue.Empty(); }));
    EXPECT_EQ(Drain(BackupEngine::Get().m_CreateJobQueue), std::vector<std::string>{"/p"});
    Server::Stop();
    EXPECT_FALSE(CommandClient::Send(CommandClient::MakeRecord("/createbackupjob", "/p"), CommandPort()));
    unsetenv("HARBELL_COMMAND_PORT");
    EXPECT_EQ(CommandPort(), 7335);
}

}  // namespace
