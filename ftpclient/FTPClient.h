#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>

#include "ftpclient/BlockingSocket.h"
#include "ftpclient/FTPCommands.h"
#include "ftpclient/FTPListParser.h"

namespace nsFTP {

// The logon record: the server, the user's credentials and, for the eight ways through a
// firewall or proxy, the firewall's. Texts are UTF-8.
class CLogonData {
public:
    CLogonData(std::string host, std::uint16_t port, std::string user, std::string password, std::string account)
        : Host(std::move(host)), Port(port), User(std::move(user)), Password(std::move(password)),
          Account(std::move(account))
    {
    }
    std::string Host;
    std::uint16_t Port;
    std::string User;
    std::string Password;
    std::string Account;
    std::string FirewallHost;
    std::string FirewallUser;
    std::string FirewallPassword;
    std::uint16_t FirewallPort = 21;
    int FirewallType = 0;  // 0 no firewall; 1–8 the proxy logon sequences
};

// Why the last Login or UploadFile failed; each one a user can meet has its own message
// in the callers.
enum class FtpError {
    None,
    InvalidArgument,   // CR, LF or NUL in a host, user, password, account or path
    HostNotFound,      // the host name does not resolve
    Unreachable,       // the connection was refused or did not open within the time-out
    NoGreeting,        // no welcome within the time-out, or a refusal instead of one
    LoginRefused,      // the server refused the user name, password or account
    StartDirectory,    // logged on, but the start directory cannot be entered
    ConnectionLost,    // the control connection failed or fell silent during the command
    LocalFile,         // the local file cannot be opened or read
    DataConnection,    // the data connection could not be opened
    TransferRefused,   // the server refused the store command or did not confirm it
    SizeMismatch,      // the server holds a file of another size after the transfer
    Aborted,           // Abort() was called during the transfer
    FolderRefused,     // a remote folder could not be made or entered
    EndlessReply,      // a reply (or one line of it) passed its size limit or did not end within the time-out
};

// The local end of a transfer: a file opened with a stdio stream (64-bit offsets).
class CFile {
public:
    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();
    bool Open(const std::string& path, const char* mode);
    void Close();
    const std::string& GetName() const { return m_Path; }
    std::int64_t GetSize();                          // 0 when not open
    bool Seek(std::int64_t offset);                  // from the start
    std::size_t Read(char* buffer, std::size_t size);  // 0 at the end or on an error
    bool Write(const char* buffer, std::size_t count);
    bool Failed() const { return m_Stream == nullptr || std::ferror(m_Stream) != 0; }

private:
    std::string m_Path;
    std::FILE* m_Stream = nullptr;
};

// A blocking FTP client (plain FTP, no TLS) on one control connection.
//
// Login connects and logs on; UploadFile stores one local file per call over an active
// (PORT) or passive (PASV) data connection. Every wait (connect, accept, send, receive)
// is bounded by the time-out. Results are booleans; LastError() says why the last call
// failed. Nothing is thrown to the caller. The destructor logs out.
//
// Safety rules the client keeps whatever the server says: a reply (every line of a
// multi-line one) must end within kMaxReplyBytes and within one time-out; a passive data connection
// goes to the control connection's own peer (the address in the PASV reply is ignored),
// an active one is accepted only from that peer; an argument holding CR, LF or NUL is
// never sent; a partial remote copy is resumed only when its name is the local file's
// and it is smaller than the local file, and a finished upload must have the local
// file's size on the server when the server can tell.
//
// Threads: one thread uses a client at a time; Abort() may be called from another.
class CFTPClient {
public:
    // `bufferSize` is the control connection's receive buffer; data moves in blocks of
    // kTransferBlock bytes (or `bufferSize` when that is larger).
    CFTPClient(std::unique_ptr<nsSocket::IBlockingSocket> controlSocket, unsigned timeoutSeconds,
               unsigned bufferSize, unsigned responseWaitMs, std::string startDirectory);
    // A 2 KiB block costs a poll and a send per 2 KiB: uploads ran at under half the speed
    // of common tools; 1 MiB blocks match them (bench/ftp_bench.py) at little memory.
    static constexpr std::size_t kTransferBlock = 1024 * 1024;
    // Welcome texts and help lists run to a few KiB; past this a reply is a flood.
    static constexpr std::size_t kMaxReplyBytes = 256 * 1024;
    CFTPClient(const CFTPClient&) = delete;
    CFTPClient& operator=(const CFTPClient&) = delete;
    virtual ~CFTPClient();

    bool Login(const CLogonData& logon);
    bool UploadFile(const std::string& localPath, const std::string& remotePath, bool unique,
                    const RepresentationType& representation, bool passive);
    // Makes each missing folder of `folder` (components separated by '/'), then checks that
    // the last one can be entered and returns to the start directory.
    bool MakeFolders(const std::string& folder);
    // Off: every upload stores the whole file afresh (a test upload must really send data).
    void SetResume(bool resume) { m_Resume = resume; }
    // Any thread: ends a running transfer between two buffers.
    void Abort() { m_AbortRequested = true; }

    FtpError LastError() const { return m_LastError; }
    const std::string& LastReplyText() const { return m_LastReply.Text(); }
    bool IsConnected() const { return m_Control->GetHandle() >= 0; }

    ReplyOutcome Logout();

    // The control connection's wire level, public for tests of the reply reader.
    bool SendCommand(CommandId id, const std::initializer_list<std::string>& arguments, CServerReply& reply);
    bool SendCommandLine(CommandId id, const std::initializer_list<std::string>& arguments);
    // One whole reply, within kMaxReplyBytes and one time-out ("EndlessReply" otherwise).
    bool GetReply(CServerReply& reply);
    // One line, waiting at most until `deadline`.
    bool ReadReplyLine(std::string& line, std::chrono::steady_clock::time_point deadline);

private:
    bool OpenControlConnection(const std::string& host, std::uint16_t port);
    void CloseControlConnection();
    bool StoreFile(CFile& file, const std::string& remotePath, bool unique, const RepresentationType& representation,
                   bool passive);
    ReplyOutcome RemoteFileSize(const std::string& remotePath, std::int64_t& size);
    bool OpenDataConnection(CommandId command, const std::string& remotePath,
                            const RepresentationType& representation, bool passive, CFile& file);
    ReplyOutcome SetRepresentation(const RepresentationType& representation);
    bool OpenActiveDataConnection(nsSocket::IBlockingSocket& dataSocket, CommandId command,
                                  const std::string& remotePath);
    bool OpenPassiveDataConnection(nsSocket::IBlockingSocket& dataSocket, CommandId command,
                                   const std::string& remotePath);
    ReplyOutcome SendPortCommand(const std::string& address, std::uint16_t port);
    ReplyOutcome RequestPassiveAddress(std::uint16_t& port);
    bool TransferToServer(CFile& file, nsSocket::IBlockingSocket& dataSocket);
    bool Fail(FtpError error);

    const unsigned m_Timeout;
    const unsigned m_ResponseWait;
    const std::string m_StartDirectory;
    std::vector<char> m_Buffer;        // control connection receives
    std::vector<char> m_TransferBlock;  // data connection: one file read and one send per block
    std::string m_Pending;            // received bytes after the last complete line
    std::deque<std::string> m_Lines;  // complete lines not yet read
    bool m_ReplyBegun = false;        // GetReply has read the first line of the reply it reads
    bool m_HaveRepresentation = false;
    RepresentationType m_Representation;
    std::unique_ptr<nsSocket::IBlockingSocket> m_Control;
    CFTPListParser m_ListParser;
    std::atomic<bool> m_TransferInProgress{false};
    std::atomic<bool> m_AbortRequested{false};
    bool m_Resume = true;
    FtpError m_LastError = FtpError::None;
    CServerReply m_LastReply;
};

}  // namespace nsFTP
