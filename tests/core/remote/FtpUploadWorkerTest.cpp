// The FTP upload worker against a real pyftpdlib server on 127.0.0.1 started by each test:
// notifications, the uploaded file (byte for byte) and the catalogue mark.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/common/Paths.h"
#include "core/remote/FtpAccountLogon.h"
#include "core/remote/ServicesManager.h"
#include "tests/core/backup/EngineTestSupport.h"
#include "tests/core/remote/RecordingUploadObserver.h"
#include "tests/support/FtpTestServers.h"
#include "tests/support/ScriptedTcpServer.h"
#include "platform/fake/FakeNetworkStatus.h"

namespace {

class FtpUploadWorkerTest : public EngineFixture {
protected:
    FtpUploadWorkerTest() : m_job(MakeJob("Docs")) {}

    void StartServer(bool readOnly = false)
    {
        std::string error;
        m_server = FtpTestServer::StartPyftpdlib(m_serverRoot.Path(), error, 0, readOnly);
        ASSERT_TRUE(m_server) << error;
        const auto account = FtpTestServer::PyftpdlibAccount();
        m_job.FTP.RemoteAddress = "127.0.0.1";
        m_job.FTP.RemotePort = m_server->Port();
        m_job.FTP.RemoteUser = wxString::FromUTF8(account.user);
        m_job.FTP.RemotePass = wxString::FromUTF8(account.password);
        m_job.FTP.RemoteFolder = "/backups/docs";
        m_job.FTP.LogonType = 1;
    }

    // A recorded full backup of `size` bytes.
    wxString RecordedArchive(std::size_t size)
    {
        m_content = RandomBytes(size, 33);
        const fs::path path = m_home.Home() / "destination" / "_fDocs_16-12-2026-10-00-00.zip";
        WriteFile(path, m_content);
        const wxString archive = FromFsPath(path);
        BackupEngine::Get().SaveBackupInfo(m_job, LocalTime(2026, 12, 16, 10, 0, 0), archive, "Full", size, "Local",
                                           false, false, false, false, false);
        return archive;
    }

    bool UploadedToFtp(const wxString& archive)
    {
        Job loaded = m_job;
        BackupEngine::Get().LoadBackupInfo(loaded);
        for (const auto& [created, entry] : loaded.Backups)
            if (entry.Path == archive)
                return entry.UploadedToFTP;
        return false;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Notification& n : Notifications())
            texts.push_back(n.Message.utf8_string());
        return texts;
    }

    // The one upload the observer heard end.
    // An upload of the archive for a new run of the job, as its caller makes it.
    std::shared_ptr<UploadRun> NewUpload(const wxString& archive) const
    {
        return std::make_shared<UploadRun>("FTP", std::make_shared<::Run>(RunKind::Upload, m_job.Title), archive);
    }

    UploadResult Ended() const
    {
        const std::vector<UploadResult> finished = m_uploads.Finished();
        EXPECT_EQ(finished.size(), 1u);
        return finished.empty() ? UploadResult{} : finished.back();
    }

    RecordingUploadObserver m_uploads;
    Job m_job;
    TempDir m_serverRoot;
    std::unique_ptr<FtpTestServer> m_server;
    std::string m_content;
};

}  // namespace

TEST(FtpAccountLogon, RemotePathsAndCredentialRules)
{
    struct PathCase {
        const char* folder;
        const char* path;
    };
    const PathCase paths[] = {{"/backups/", "/backups/Docs_f_2020.zip"},
                              {"/backups", "/backups/Docs_f_2020.zip"},
                              {"backups", "backups/Docs_f_2020.zip"},
                              {"/", "/Docs_f_2020.zip"},
                              {"", "Docs_f_2020.zip"}};
    for (const PathCase& c : paths) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(FtpRemotePath(c.folder, "Docs_f_2020.zip"), c.path);
    }

    struct AccountCase {
        const char* name;
        FTPAccount account;
        bool set;
        bool canLogOn;
    };
    const FTPAccount normal{false, "ftp.local", "user", "pw", "/b/", 21, 1};
    auto with = [&](auto change) {
        FTPAccount a = normal;
        change(a);
        return a;
    };
    const AccountCase accounts[] = {
        {"complete", normal, true, true},
        {"empty password", with([](FTPAccount& a) { a.RemotePass.clear(); }), true, false},
        {"anonymous without password", with([](FTPAccount& a) { a.RemotePass.clear(); a.LogonType = 0; }), true, true},
        {"port 0", with([](FTPAccount& a) { a.RemotePort = 0; }), false, false},
        {"port above 65535", with([](FTPAccount& a) { a.RemotePort = 70000; }), true, false},
        {"high port", with([](FTPAccount& a) { a.RemotePort = 60021; }), true, true},
        {"no folder", with([](FTPAccount& a) { a.RemoteFolder.clear(); }), false, false},
    };
    for (const AccountCase& c : accounts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsFtpAccountSet(c.account), c.set);
        EXPECT_EQ(HasFtpCredentials(c.account), c.canLogOn);
    }
    const nsFTP::CLogonData anonymous = FtpLogonFor(accounts[2].account);
    EXPECT_EQ(anonymous.User, "anonymous");
    EXPECT_EQ(anonymous.Password, "anonymous@");
}

TEST_F(FtpUploadWorkerTest, BackupArrivesByteIdenticalInItsNewFolderAndIsMarkedUploaded)
{
    StartServer();
    m_job.FTP.RemoteFolder = "/backups/docs";  // no trailing slash, and the folders do not exist yet
    const wxString archive = RecordedArchive((5 << 20) + 11);
    const std::shared_ptr<UploadRun> upload = NewUpload(archive);
    ServicesManager::Get().FtpUploadThread(m_job, archive, upload);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"FTP: Uploading backup: \"_fDocs_16-12-2026-10-00-00.zip\"",
                                                     "FTP: File: \"_fDocs_16-12-2026-10-00-00.zip\" uploaded "
                                                     "successfully."}));
    EXPECT_TRUE(ReadFile(m_serverRoot / "backups/docs/_fDocs_16-12-2026-10-00-00.zip") == m_content);
    EXPECT_TRUE(UploadedToFtp(archive));
    const UploadResult ended = Ended();
    EXPECT_EQ(ended.status, OperationStatus::Successful);
    EXPECT_EQ(ended.service, "FTP");
    EXPECT_EQ(ended.jobTitle, "Docs");
    EXPECT_EQ(ended.file, archive);
    EXPECT_EQ(ended.message.utf8_string(), Messages().back());

    // The run heard the notices as its lines and ended with the closing one; the future
    // holds the same end.
    EXPECT_EQ(Texts(upload->GetRun()->Copy().Lines), Messages());
    ASSERT_TRUE(upload->GetRun()->Outcome().has_value());
    EXPECT_EQ(upload->GetRun()->Outcome()->End.Status, OperationStatus::Successful);
    EXPECT_EQ(upload->GetRun()->Outcome()->Message, ended.message);
    ASSERT_EQ(upload->Result().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(upload->Result().get().status, OperationStatus::Successful);
    EXPECT_EQ(upload->Result().get().message, ended.message);
}

TEST_F(FtpUploadWorkerTest, FailuresHaveTheirOwnMessagesAndLeaveTheCatalogue)
{
    struct Case {
        const char* name;
        std::function<void(FTPAccount&)> change;
        bool readOnly;
        std::vector<std::string> messages;
    };
    const int closedPort = FreeLoopbackPort();
    const std::string uploading = "FTP: Uploading backup: \"_fDocs_16-12-2026-10-00-00.zip\"";
    const Case cases[] = {
        {"empty password", [](FTPAccount& a) { a.RemotePass.clear(); }, false,
         {"Unable to upload backup to FTP. Invalid credentials."}},
        {"wrong password", [](FTPAccount& a) { a.RemotePass = "wrong"; }, false,
         {uploading, "Unable to upload backup to FTP. Failed to login."}},
        {"unreachable", [closedPort](FTPAccount& a) { a.RemotePort = closedPort; }, false,
         {uploading, "Unable to upload backup to FTP. The FTP server \"127.0.0.1\" cannot be reached."}},
        {"store refused", [](FTPAccount&) {}, true, {uploading, "Unable to upload backup to FTP. Error: 57"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        m_uploads.Clear();
        StartServer(c.readOnly);
        c.change(m_job.FTP);
        const wxString archive = RecordedArchive(1000);
        const std::shared_ptr<UploadRun> upload = NewUpload(archive);
        ServicesManager::Get().FtpUploadThread(m_job, archive, upload);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(Texts(upload->GetRun()->Copy().Lines), c.messages);
        ASSERT_TRUE(upload->GetRun()->Outcome().has_value());
        EXPECT_EQ(upload->GetRun()->Outcome()->End.Status, OperationStatus::Failed);
        EXPECT_EQ(upload->Result().get().message.utf8_string(), c.messages.back());
        EXPECT_FALSE(UploadedToFtp(archive));
        const UploadResult ended = Ended();
        EXPECT_EQ(ended.status, OperationStatus::Failed);
        EXPECT_EQ(ended.file, archive);
        EXPECT_EQ(ended.message.utf8_string(), c.messages.back());
        m_server.reset();
    }
}

TEST_F(FtpUploadWorkerTest, RoutingStartsAWorkerOnlyForASetAccount)
{
    StartServer();
    const wxString archive = RecordedArchive(4096);
    Job noAccount = m_job;
    noAccount.FTP.RemotePort = 0;
    ServicesManager::Get().UploadBackup(noAccount, archive, noAccount.Title);
    ServicesManager::Get().GetThreadFactory().WaitForAll();
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(m_uploads.Finished().empty());
    ServicesManager::Get().UploadBackup(m_job, archive, m_job.Title);
    ServicesManager::Get().GetThreadFactory().WaitForAll();
    EXPECT_TRUE(UploadedToFtp(archive));
    EXPECT_TRUE(ReadFile(m_serverRoot / "backups/docs/_fDocs_16-12-2026-10-00-00.zip") == m_content);
}

TEST_F(FtpUploadWorkerTest, ASecondUploadOfTheSameFileWhileOneRunsIsDropped)
{
    // A server that takes the connection but never greets keeps the first worker waiting.
    SilentListener silent;
    m_job.FTP = {false, "127.0.0.1", "user", "pw", "/b/", silent.Port(), 1};
    const wxString archive = RecordedArchive(10);

    const auto first = std::make_shared<::Run>(RunKind::Upload, m_job.Title);
    const std::shared_future<UploadResult> result = ServicesManager::Get().UploadBackupToFtp(m_job, archive, first);
    while (Notifications().empty())  // the first worker has claimed the upload
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::shared_ptr<UploadRun> dropped = NewUpload(archive);
    const std::shared_future<UploadResult> droppedResult = dropped->Result();
    ServicesManager::Get().FtpUploadThread(m_job, archive, dropped);  // returns at once: dropped
    EXPECT_EQ(Notifications().size(), 1u);
    EXPECT_TRUE(m_uploads.Finished().empty()) << "the dropped upload never began";
    EXPECT_TRUE(dropped->GetRun()->Copy().Lines.empty());
    dropped.reset();  // let go by its caller: it failed
    ASSERT_EQ(droppedResult.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(droppedResult.get().status, OperationStatus::Failed);
    EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the first one still runs";
    ASSERT_TRUE(silent.WaitForCaller(std::chrono::seconds(60)));  // connected, not yet greeted
    silent.Close();  // the waiting connection is reset: the first worker ends
    ServicesManager::Get().GetThreadFactory().WaitForAll();
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Unable to upload backup to FTP. The FTP server \"127.0.0.1\" did not answer.");
    EXPECT_EQ(Ended().status, OperationStatus::Failed);
    EXPECT_EQ(result.get().status, OperationStatus::Failed);
    EXPECT_EQ(first->Outcome()->Message.utf8_string(), messages[1]);
}

TEST_F(FtpUploadWorkerTest, ABackupMadeOfflineWaitsAndIsUploadedOnceOnline)
{
    StartServer();
    const wxString archive = RecordedArchive(4096);
    FakeNetworkStatus network{false};
    ScopedInstance<NetworkStatus> useNetwork{network};
    ServicesManager& services = ServicesManager::Get();

    Job noAccount = m_job;
    noAccount.FTP.RemotePort = 0;
    services.QueueUntilOnline(noAccount, archive, noAccount.Title);
    EXPECT_EQ(services.PausedUploadCount(), 0u) << "nothing to upload to";

    services.QueueUntilOnline(m_job, archive, m_job.Title);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Offline. Backup upload paused until online for: \"" +
                                                    archive.utf8_string() + "\"."}));
    for (int tick = 0; tick < 3; ++tick)  // offline ticks keep it, however many
        services.RetryPausedUpload();
    services.GetThreadFactory().WaitForAll();
    EXPECT_EQ(services.PausedUploadCount(), 1u);
    EXPECT_FALSE(UploadedToFtp(archive));

    network.Set(true);
    services.RetryPausedUpload();
    services.GetThreadFactory().WaitForAll();
    EXPECT_EQ(services.PausedUploadCount(), 0u);
    EXPECT_TRUE(UploadedToFtp(archive));
    EXPECT_TRUE(ReadFile(m_serverRoot / "backups/docs/_fDocs_16-12-2026-10-00-00.zip") == m_content);
}

namespace {

// What the scripted server below saw: the bytes stored through its own data connection,
// the bytes a second local program took by connecting first to an address the client
// offered with PORT, and whether PORT was used at all.
struct DataConnectionWitness {
    std::string stored;
    std::string taken;
    bool portOffered = false;
};

int AcceptWithin(int listener, int milliseconds)
{
    pollfd entry{listener, POLLIN, 0};
    if (::poll(&entry, 1, milliseconds) != 1)
        return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string ReadUntilClosed(int fd)
{
    std::string data;
    char buffer[65536];
    for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        data.append(buffer, static_cast<std::size_t>(count));
    return data;
}

// An FTP server on the same machine as the client, where another local program is quick
// to connect to any port the client opens for the server.
bool ServeWithAnotherLocalProgram(ScriptedTcpServer::Connection& c, DataConnectionWitness& witness)
{
    int passive = -1;
    std::thread thief;
    std::int64_t size = -1;
    std::string line;
    c.Send("220 Hello\r\n");
    while (c.ReadLine(line)) {
        const std::string word = line.substr(0, line.find(' '));
        const std::string argument = line.size() > word.size() ? line.substr(word.size() + 1) : "";
        std::string reply = "502 No\r\n";
        if (word == "USER")
            reply = "331 Password\r\n";
        else if (word == "PASS")
            reply = "230 In\r\n";
        else if (word == "CWD")
            reply = "250 OK\r\n";
        else if (word == "MKD")
            reply = "257 Made\r\n";
        else if (word == "TYPE")
            reply = "200 OK\r\n";
        else if (word == "SIZE")
            reply = size < 0 ? "550 None\r\n" : "213 " + std::to_string(size) + "\r\n";
        else if (word == "PASV") {
            int port = 0;
            passive = ListenOnLoopback(port);
            reply = "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                    std::to_string(port % 256) + ")\r\n";
        } else if (word == "PORT") {
            witness.portOffered = true;
            int h1, h2, h3, h4, p1, p2;
            if (std::sscanf(argument.c_str(), "%d,%d,%d,%d,%d,%d", &h1, &h2, &h3, &h4, &p1, &p2) == 6) {
                const std::uint16_t port = static_cast<std::uint16_t>(p1 * 256 + p2);
                thief = std::thread([port, &witness] {
                    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in address{};
                    address.sin_family = AF_INET;
                    address.sin_port = htons(port);
                    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                        witness.taken = ReadUntilClosed(fd);
                    ::close(fd);
                });
            }
            reply = "200 OK\r\n";
        } else if (word == "STOR" || word == "APPE") {
            c.Send("150 Go ahead\r\n");
            if (passive >= 0) {
                const int data = AcceptWithin(passive, 10000);
                if (data >= 0) {
                    witness.stored = ReadUntilClosed(data);
                    ::close(data);
                }
                ::close(passive);
                passive = -1;
                size = static_cast<std::int64_t>(witness.stored.size());
            }
            if (thief.joinable()) {
                thief.join();
                size = static_cast<std::int64_t>(witness.taken.size());
            }
            reply = "226 Done\r\n";
        } else if (word == "QUIT") {
            c.Send("221 Bye\r\n");
            break;
        }
        c.Send(reply);
    }
    if (thief.joinable())
        thief.join();
    if (passive >= 0)
        ::close(passive);
    return false;
}

}  // namespace

TEST_F(FtpUploadWorkerTest, AnotherLocalProgramCannotTakeTheUploadsDataConnection)
{
    DataConnectionWitness witness;
    ScriptedTcpServer server([&witness](ScriptedTcpServer::Connection& c) {
        return ServeWithAnotherLocalProgram(c, witness);
    });
    m_job.FTP = {false, "127.0.0.1", "user", "pw", "/backups/docs", server.Port(), 1};
    const wxString archive = RecordedArchive(300000);
    ServicesManager::Get().FtpUploadThread(m_job, archive, NewUpload(archive));
    server.Join();
    EXPECT_FALSE(witness.portOffered);
    EXPECT_EQ(witness.taken.size(), 0u) << "another program read the backup";
    EXPECT_TRUE(witness.stored == m_content);
    EXPECT_TRUE(UploadedToFtp(archive));
}
