// The command record, its parsing, and the server end to end over the user's command
// socket with real clients (another user's processes included).

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

sockaddr_un SocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof(address.sun_path) - 1));
    return address;
}

// A raw connection to the server, for clients that misbehave.
UniqueFd Connect(const std::string& path)
{
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = SocketAddress(path);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return UniqueFd();
    return socket;
}

// Runs `body` in a child process as user nobody; its exit code, or -1.
// Only system calls in `body`: the child of a threaded process.
template <class Body>
int RunAsNobody(Body body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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
    // A server on a socket of the test's own whose dispatch is recorded besides being done.
    std::unique_ptr<Server> StartServer(ServerOptions options = {})
    {
        options.socketPath = SocketPath();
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
        ASSERT_TRUE(CommandClient::Send(record, server.GetSocketPath()));
        ASSERT_TRUE(WaitForCondition([&] {
            const auto texts = Texts();
            return !texts.empty() && texts.back() == marker;
        }));
        std::lock_guard<std::mutex> guard(m_lock);
        m_texts.pop_back();
    }

    std::string SocketPath() const { return (m_channel / "command").string(); }
    // Lets other users reach the socket, as if the folder were not private.
    void OpenChannelToOthers() const
    {
        ASSERT_EQ(::chmod(m_channel.Path().c_str(), 0711), 0);
        ASSERT_EQ(::chmod(SocketPath().c_str(), 0666), 0);
    }

    QueuesCleared m_queues;
    SandboxHome m_home;
    TempDir m_channel;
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
        ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord(c.verb, c.argument), server->GetSocketPath()));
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
    const fs::path own = m_home.Home() / "own.hbj";
    WriteFile(own, "<Jobs/>");
    const fs::path folder = m_home.Home() / "folder";
    fs::create_directories(folder);
    const fs::path dangling = m_home.Home() / "dangling.hbj";
    fs::create_symlink(m_home.Home() / "missing.hbj", dangling);
    // A link is refused even when it leads to a file of the user's.
    const fs::path link = m_home.Home() / "link.hbj";
    fs::create_symlink(own, link);
    const fs::path fifo = m_home.Home() / "fifo.hbj";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<fs::path> refused{folder, dangling, link, fifo, m_home.Home() / "missing.hbj"};
    if (::getuid() == 0) {
        const fs::path foreign = m_home.Home() / "foreign.hbj";
        WriteFile(foreign, "<Jobs/>");
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        refused.push_back(foreign);
    }
    for (const fs::path& path : refused) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/import", FromFsPath(path)), server->GetSocketPath()));
        Settle(*server);
        EXPECT_TRUE(Drain(JobManager::Get().m_ImportQueue).empty());
    }
}

TEST_F(CommandServerTest, ImportReadsTheFileOpenedWhenTheCommandCame)
{
    auto server = StartServer();
    const fs::path bundle = m_home.Home() / "jobs.hbj";
    WriteFile(bundle, "<Jobs>first</Jobs>");
    ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/import", FromFsPath(bundle)), server->GetSocketPath()));
    Settle(*server);
    // Swapped for a link to another file after the checks: the queued request still
    // holds the file that was checked.
    const fs::path other = m_home.Home() / "other.hbj";
    WriteFile(other, "<Jobs>other</Jobs>");
    fs::remove(bundle);
    fs::create_symlink(other, bundle);
    const std::optional<ImportRequest> request = JobManager::Get().m_ImportQueue.TryPop();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Path, FromFsPath(bundle));
    ASSERT_TRUE(request->File && request->File->Valid());
    char text[64] = {};
    ASSERT_GT(::pread(request->File->Get(), text, sizeof(text) - 1, 0), 0);
    EXPECT_STREQ(text, "<Jobs>first</Jobs>");
}

TEST_F(CommandServerTest, ShortOrSegmentedRecords)
{
    auto server = StartServer();
    CommandRecord record = CommandClient::MakeRecord("/viewsnapshots", "/a/whole.txt");
    const CommandRecord::Bytes bytes = record.Encode();
    {
        // Sent in three pieces: still one record.
        UniqueFd socket = Connect(server->GetSocketPath());
        ASSERT_TRUE(socket.Valid());
        SendBytes(socket.Get(), bytes.data(), 1);
        SendBytes(socket.Get(), bytes.data() + 1, 2000);
        SendBytes(socket.Get(), bytes.data() + 2001, bytes.size() - 2001);
        EXPECT_TRUE(ClosedByServer(socket.Get()));
    }
    {
        // 4099 bytes, then the client goes: nothing is queued.
        CommandRecord cut = CommandClient::MakeRecord("/viewsnapshots", "/a/cut.txt");
        UniqueFd socket = Connect(server->GetSocketPath());
        ASSERT_TRUE(socket.Valid());
        SendBytes(socket.Get(), cut.Encode().data(), 4099);
    }
    {
        // Extra bytes after the record are never read; the code is not read either.
        record.SetCode(3).SetText("/viewsnapshots /a/extra.txt");
        const CommandRecord::Bytes once = record.Encode();
        std::vector<std::uint8_t> twice(once.begin(), once.end());
        twice.insert(twice.end(), twice.begin(), twice.end());
        UniqueFd socket = Connect(server->GetSocketPath());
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
    UniqueFd silent = Connect(server->GetSocketPath());
    ASSERT_TRUE(silent.Valid());
    // Served while the silent one waits.
    ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/showavailablebackups", "/x"), server->GetSocketPath()));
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
    UniqueFd first = Connect(server->GetSocketPath());
    UniqueFd second = Connect(server->GetSocketPath());
    ASSERT_TRUE(WaitForCondition([&] { return server->GetOpenSessionCount() == 2; }));
    UniqueFd third = Connect(server->GetSocketPath());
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
    const sockaddr_un address = SocketAddress(server->GetSocketPath());
    // 0: refused at the door (the folder is the user's alone); 1: connected and held open
    // until the server ended the connection, as the real client does.
    auto client = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return errno == EACCES ? 0 : 3;
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, 60000);
        return 1;
    };
    EXPECT_EQ(RunAsNobody(client), 0);
    // Let in by the folder's rights, the peer's credentials still refuse it.
    OpenChannelToOthers();
    EXPECT_EQ(RunAsNobody(client), 1);
    Settle(*server);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Drain(SnapshotEngine::Get().m_ViewSnapshotsQueue).empty());
}

TEST_F(CommandServerTest, AFloodOfAnotherUsersConnectionsDoesNotStarveTheUsersSender)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    auto server = StartServer();
    OpenChannelToOthers();
    const sockaddr_un address = SocketAddress(server->GetSocketPath());
    constexpr int kFlood = 1500;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the child of a threaded process.
        const rlimit files{kFlood + 64, kFlood + 64};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
            ::setuid(65534) != 0)
            ::_exit(2);
        int connected = 0;
        for (int i = 0; i < kFlood; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
                ++connected;
        }
        // Every connection stays open, silent, until the parent ends this process.
        ::write(ready[1], &connected, sizeof(connected));
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    int connected = 0;
    const bool flooded = ::read(ready[0], &connected, sizeof(connected)) == sizeof(connected);
    ::close(ready[0]);
    // The user's own command arrives while the other user's connections are held open.
    const bool sent =
        CommandClient::Send(CommandClient::MakeRecord("/showavailablebackups", "/mine"), server->GetSocketPath());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(flooded);
    EXPECT_EQ(connected, kFlood);
    EXPECT_TRUE(sent);
    Settle(*server);
    EXPECT_EQ(Drain(BackupEngine::Get().m_ShowBackupsQueue), std::vector<std::string>{"/mine"});
    EXPECT_TRUE(WaitForCondition([&] { return server->GetOpenSessionCount() == 0; }));
}

TEST_F(CommandServerTest, TheSenderRefusesAListenerOfAnotherUser)
{
    // Seam: our own server, expected to belong to another uid.
    auto server = StartServer();
    EXPECT_FALSE(CommandClient::Send(CommandClient::MakeRecord("/showavailablebackups", "/a"), server->GetSocketPath(),
                                     std::chrono::seconds(5), ::getuid() + 1));
    Settle(*server);
    EXPECT_TRUE(Texts().empty());

    if (::getuid() != 0)
        return;
    // A real listener of user nobody, in a folder of nobody's: it receives nothing.
    TempDir outer;
    ASSERT_EQ(::chmod(outer.Path().c_str(), 0711), 0);
    const fs::path folder = outer / "nobody";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    const std::string path = (folder / "command").string();
    const sockaddr_un address = SocketAddress(path);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener, 4) != 0)
            ::_exit(3);
        char byte = 'r';
        ::write(ready[1], &byte, 1);
        const int peer = ::accept(listener, nullptr, nullptr);
        long total = 0;
        char buffer[4096];
        for (ssize_t got; (got = ::read(peer, buffer, sizeof(buffer))) > 0;)
            total += got;
        ::write(ready[1], &total, sizeof(total));
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_FALSE(CommandClient::Send(CommandClient::MakeRecord("/showavailablebackups", "/secret/path"), path));
    long received = -1;
    EXPECT_EQ(::read(ready[0], &received, sizeof(received)), static_cast<ssize_t>(sizeof(received)));
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(received, 0) << "the record reached another user's listener";
}

TEST_F(CommandServerTest, StopJoinsAndRefusesLaterConnections)
{
    auto server = StartServer();
    UniqueFd open = Connect(server->GetSocketPath());  // a session still reading at the stop
    const std::string path = server->GetSocketPath();
    ASSERT_TRUE(WaitForCondition([&] { return server->GetOpenSessionCount() == 1; }));
    server->Shutdown();
    EXPECT_EQ(server->GetOpenSessionCount(), 0u);
    EXPECT_TRUE(ClosedByServer(open.Get()));
    EXPECT_FALSE(Connect(path).Valid());
    EXPECT_FALSE(CommandClient::Send(CommandClient::MakeRecord("/import", "/x"), path));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "the socket is removed";
    server->Shutdown();  // twice is harmless
}

TEST_F(CommandServerTest, ASocketLeftBehindIsReplacedAndALiveOneIsNot)
{
    // A socket file no program listens on any more, as a crashed program leaves it.
    {
        UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        const sockaddr_un address = SocketAddress(SocketPath());
        ASSERT_EQ(::bind(stale.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    }
    auto server = StartServer();
    ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/showavailablebackups", "/a"), server->GetSocketPath()));
    Settle(*server);
    EXPECT_EQ(Drain(BackupEngine::Get().m_ShowBackupsQueue), std::vector<std::string>{"/a"});
    // A second server leaves the listening one alone.
    EXPECT_THROW(StartServer(), std::runtime_error);
    ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/showavailablebackups", "/b"), server->GetSocketPath()));
    Settle(*server);
    EXPECT_EQ(Drain(BackupEngine::Get().m_ShowBackupsQueue), std::vector<std::string>{"/b"});
}

TEST_F(CommandServerTest, TheChannelLiesInAFolderOfTheUsersAlone)
{
    ScopedEnvironment noSocket("HARBELL_COMMAND_SOCKET", "");
    ::unsetenv("HARBELL_COMMAND_SOCKET");
    const fs::path runtime = m_channel / "run";
    fs::create_directories(runtime);
    ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
    {
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime.string());
        EXPECT_EQ(CommandSocketPath(), (runtime / "Harbell3.command").string());
        ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
        wxString error;
        EXPECT_EQ(CommandSocketPath(&error), "") << "a folder others may enter";
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
        const fs::path link = m_channel / "link";
        fs::create_directory_symlink(runtime, link);
        ScopedEnvironment linked("XDG_RUNTIME_DIR", link.string());
        EXPECT_EQ(CommandSocketPath(), "") << "a link in place of the folder";
        ScopedEnvironment given("HARBELL_COMMAND_SOCKET", (link / "command").string());
        EXPECT_EQ(CommandSocketPath(), "");
        ScopedEnvironment real("HARBELL_COMMAND_SOCKET", (runtime / "command").string());
        EXPECT_EQ(CommandSocketPath(), (runtime / "command").string());
    }
    // Without a runtime folder: a private folder in the temporary folder, made when missing.
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", "");
    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path temp = m_channel / "tmp";
    fs::create_directories(temp);
    ScopedEnvironment tmpdir("TMPDIR", temp.string());
    const fs::path fallback = temp / ("harbell-" + std::to_string(::getuid()));
    EXPECT_EQ(CommandSocketPath(), (fallback / "command").string());
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    if (::getuid() == 0) {
        // Made beforehand by another user: refused.
        ASSERT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
        EXPECT_EQ(CommandSocketPath(), "");
        EXPECT_THROW(Server{}, std::runtime_error);
    }
}

TEST_F(CommandServerTest, TheProgramsServerListensOnTheUsersChannel)
{
    // A socket of its own, so that a running program or a parallel test is not disturbed.
    ScopedEnvironment socket("HARBELL_COMMAND_SOCKET", SocketPath());
    EXPECT_EQ(CommandSocketPath(), SocketPath());
    Server* server = Server::Instance();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Server::Instance(), server);
    EXPECT_EQ(server->GetSocketPath(), SocketPath());
    ASSERT_TRUE(CommandClient::Send(CommandClient::MakeRecord("/createbackupjob", "/p")));
    EXPECT_TRUE(WaitForCondition([] { return !BackupEngine::Get().m_CreateJobQueue.Empty(); }));
    EXPECT_EQ(Drain(BackupEngine::Get().m_CreateJobQueue), std::vector<std::string>{"/p"});
    Server::Stop();
    EXPECT_FALSE(CommandClient::Send(CommandClient::MakeRecord("/createbackupjob", "/p")));
}

}  // namespace
