#include "tests/support/FtpTestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kStartSeconds = 20;  // a cold start on a busy machine

bool CanConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

constexpr const char* kVsftpdUser = "harbell-ftp";
constexpr const char* kVsftpdPasswordFolder = "/var/lib/harbell-ftp-test";
constexpr const char* kVsftpdPasswordFile = "/var/lib/harbell-ftp-test/password";

std::string ReadPasswordFile()
{
    std::ifstream file(kVsftpdPasswordFile);
    std::string password;
    std::getline(file, password);
    return password;
}

// Makes the vsftpd test user once per machine (serialised between test processes). Its
// password is random and kept in a file only root can read: no account with a password
// anybody knows is left on the machine.
bool EnsureVsftpdUser(std::string& error)
{
    const int lock = ::open("/tmp/harbell-ftp-user.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    bool ok = ::getpwnam(kVsftpdUser) != nullptr && !ReadPasswordFile().empty();
    if (!ok) {
        ok = true;
        if (::getpwnam(kVsftpdUser) == nullptr) {
            const ToolResult added = RunTool({"useradd", "-M", "-d", "/", "-s", "/bin/sh", kVsftpdUser});
            ok = added.exitCode == 0;
            if (!ok)
                error = "cannot create the vsftpd test user: " + added.output;
        }
        std::string password;
        std::ifstream random("/dev/urandom", std::ios::binary);
        const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        for (int i = 0; i < 24 && random; ++i)
            password += kLetters[static_cast<unsigned char>(random.get()) % (sizeof kLetters - 1)];
        ::mkdir(kVsftpdPasswordFolder, 0700);
        {
            std::ofstream file(kVsftpdPasswordFile, std::ios::trunc);
            file << password << "\n";
        }
        ::chmod(kVsftpdPasswordFile, 0600);
        if (ok) {
            const ToolResult changed = RunTool({"chpasswd"}, std::string(kVsftpdUser) + ":" + password + "\n");
            ok = changed.exitCode == 0 && ReadPasswordFile() == password;
            if (!ok)
                error = "cannot set the vsftpd test user's password: " + changed.output;
        }
    }
    if (lock >= 0)
        ::close(lock);
    return ok;
}

}  // namespace

FtpTestServer::Account FtpTestServer::VsftpdAccount()
{
    return {kVsftpdUser, ReadPasswordFile()};
}

pid_t StartPortReportingProcess(const std::vector<std::string>& argv, int& port, std::string& error)
{
    const StartedPeer peer = SpawnAndReadFirstLine(argv);
    if (peer.pid < 0) {
        error = "cannot start " + argv[0];
        return -1;
    }
    port = std::atoi(peer.firstLine.c_str());
    if (port <= 0) {
        error = argv.size() > 1 ? argv[1] + " did not report its port" : "no port reported";
        StopProcess(peer.pid);
        return -1;
    }
    return peer.pid;
}

int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::unique_ptr<FtpTestServer> FtpTestServer::StartPyftpdlib(const std::filesystem::path& root, std::string& error,
                                                             long cutAfter, bool readOnly)
{
    std::filesystem::create_directories(root / "anonymous");
    const Account account = PyftpdlibAccount();
    std::vector<std::string> argv = {Python(), ProjectSourceDir() + "/tests/support/ftp_server.py",
                                     "--user", account.user + ":" + account.password + ":" + root.string(),
                                     "--anonymous", (root / "anonymous").string()};
    if (cutAfter > 0) {
        argv.push_back("--cut-after");
        argv.push_back(std::to_string(cutAfter));
    }
    if (readOnly)
        argv.push_back("--read-only");
    std::unique_ptr<FtpTestServer> server(new FtpTestServer);
    server->m_Name = "pyftpdlib";
    server->m_AnonymousFolder = "/";
    server->m_Pid = StartPortReportingProcess(argv, server->m_Port, error);
    if (server->m_Pid < 0)
        return nullptr;
    return server;
}

std::unique_ptr<FtpTestServer> FtpTestServer::StartVsftpd(const std::filesystem::path& root, std::string& error)
{
    if (::geteuid() != 0) {
        error = "vsftpd needs root to switch to its test user";
        return nullptr;
    }
    if (::access("/usr/sbin/vsftpd", X_OK) != 0) {
        error = "vsftpd is not installed (scripts/deps.sh)";
        return nullptr;
    }
    if (!EnsureVsftpdUser(error))
        return nullptr;
    const Account account = VsftpdAccount();
    // getpwnam returns one static record: copy each answer before the next call.
    const passwd* entry = ::getpwnam(account.user.c_str());
    const uid_t userId = entry->pw_uid;
    const gid_t userGroup = entry->pw_gid;
    entry = ::getpwnam("ftp");
    const bool haveFtp = entry != nullptr;
    const uid_t ftpId = haveFtp ? entry->pw_uid : 0;
    const gid_t ftpGroup = haveFtp ? entry->pw_gid : 0;
    namespace fs = std::filesystem;
    const fs::path files = root / "files";
    const fs::path anon = root / "anonymous";
    const fs::path empty = root / "empty";
    fs::create_directories(files);
    fs::create_directories(anon / "incoming");
    fs::create_directories(empty);
    // The servers' processes run as the test user and as "ftp": they must reach the folders.
    for (fs::path p = root; !p.empty() && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    fs::permissions(anon, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    if (::chown(files.c_str(), userId, userGroup) != 0 ||
        (haveFtp && ::chown((anon / "incoming").c_str(), ftpId, ftpGroup) != 0)) {
        error = "cannot hand the server folders to their users";
        return nullptr;
    }

    std::unique_ptr<FtpTestServer> server(new FtpTestServer);
    server->m_Name = "vsftpd";
    server->m_AnonymousFolder = "/incoming/";
    // The free port may be taken between the probe and vsftpd's bind: then it ends at
    // once, and another port is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        server->m_Port = FreeLoopbackPort();
        const fs::path config = root / "vsftpd.conf";
        std::ofstream(config) << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << server->m_Port
                              << "\nbackground=NO\nlocal_enable=YES\nwrite_enable=YES\nlocal_umask=022"
                              << "\nchroot_local_user=YES\nallow_writeable_chroot=YES\nlocal_root=" << files.string()
                              << "\nanonymous_enable=YES\nanon_root=" << anon.string()
                              << "\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES"
                              << "\nsecure_chroot_dir=" << empty.string()
                              << "\nseccomp_sandbox=NO\npasv_enable=YES\nport_enable=YES\nconnect_from_port_20=NO"
                              << "\nxferlog_enable=NO\ndelay_failed_login=0\n";
        server->m_Pid = SpawnProcess({"/usr/sbin/vsftpd", config.string()});
        if (server->m_Pid < 0) {
            error = "cannot start vsftpd";
            return nullptr;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
        bool ended = false;
        while (!ended && !CanConnect(server->m_Port)) {
            int status = 0;
            if (::waitpid(server->m_Pid, &status, WNOHANG) == server->m_Pid) {
                server->m_Pid = -1;
                ended = true;
            } else if (std::chrono::steady_clock::now() > deadline) {
                error = "vsftpd did not listen";
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended)
            return server;
    }
    error = "vsftpd ended at start";
    return nullptr;
}

SilentListener::SilentListener(int backlog)
{
    m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_Fd, backlog) != 0 ||
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_Port = ntohs(address.sin_port);
}

bool SilentListener::WaitForCaller(std::chrono::milliseconds limit) const
{
    pollfd waiting{m_Fd, POLLIN, 0};
    return ::poll(&waiting, 1, static_cast<int>(limit.count())) == 1;
}

void SilentListener::Close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
}

FtpTestServer::~FtpTestServer()
{
    StopProcess(m_Pid);
}
