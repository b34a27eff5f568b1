#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

// Real FTP servers on 127.0.0.1 for tests: each started in the foreground with a private
// configuration and stopped (by its process id) when the object goes.
class FtpTestServer {
public:
    struct Account {
        std::string user;
        std::string password;
    };

    // pyftpdlib with a user "harbell" (password "secret") rooted at `root` and anonymous
    // logons rooted at `root`/anonymous; `cutAfter` > 0 drops the first upload after that
    // many bytes; `readOnly` refuses every store. Null, with the reason in `error`, when
    // the server does not start.
    static std::unique_ptr<FtpTestServer> StartPyftpdlib(const std::filesystem::path& root, std::string& error,
                                                         long cutAfter = 0, bool readOnly = false);
    // vsftpd with the local user of VsftpdAccount() rooted at `root` (which is handed to
    // that user) and anonymous logons rooted at `root`/anonymous, writable in its
    // "incoming" folder. Needs root (it creates the user once, with a random password kept
    // readable by root only); null with the reason otherwise.
    static std::unique_ptr<FtpTestServer> StartVsftpd(const std::filesystem::path& root, std::string& error);

    static Account PyftpdlibAccount() { return {"harbell", "secret"}; }
    static Account VsftpdAccount();  // after StartVsftpd

    ~FtpTestServer();
    int Port() const { return m_Port; }
    const std::string& Name() const { return m_Name; }
    // The folder where anonymous uploads may go, as the server names it.
    const std::string& AnonymousUploadFolder() const { return m_AnonymousFolder; }

private:
    FtpTestServer() = default;
    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_Name;
    std::string m_AnonymousFolder;
};

// Starts `argv` (stdout to a pipe), a server that prints the port it listens on as its
// first line. The process id, with the port in `port`; -1 with the reason in `error`.
pid_t StartPortReportingProcess(const std::vector<std::string>& argv, int& port, std::string& error);

// A free TCP port on 127.0.0.1 at the time of the call.
int FreeLoopbackPort();

// A listener on 127.0.0.1 that never accepts: the kernel completes a client's connect
// (up to `backlog` of them; later ones get no answer at all), but nothing is ever sent.
// Close() resets the waiting connections.
class SilentListener {
public:
    explicit SilentListener(int backlog = 5);
    ~SilentListener() { Close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int Port() const { return m_Port; }
    // True once a caller waits in the queue (its connection is made), false after `limit`.
    bool WaitForCaller(std::chrono::milliseconds limit) const;
    void Close();

private:
    int m_Fd = -1;
    int m_Port = 0;
};
