#include "ftpclient/FTPClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace nsFTP {

using nsSocket::CBlockingSocketException;

namespace {

constexpr std::size_t kMaxPendingReply = 64 * 1024;  // a server that never ends a line cannot grow memory without end

struct EndlessLine {};

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string LastComponent(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The logon sequences: per firewall type six triples (step code, next step after a 2xx
// reply, next step after a 3xx reply); -2 logged on, -1 failed.
constexpr int kLogonSequences[9][18] = {
    {0, -2, 3, 1, -2, 6, 2, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 6, 3, 4, 6, -1, 5, -1, 9, 0, -2, 12, 1, -2, 15, 2, -2, -1},
    {3, 6, 3, 4, 6, -1, 6, -2, 9, 1, -2, 12, 2, -2, -1, 0, 0, 0},
    {7, 3, 3, 0, -2, 6, 1, -2, 9, 2, -2, -1, 0, 0, 0, 0, 0, 0},
    {3, 6, 3, 4, 6, -1, 0, -2, 9, 1, -2, 12, 2, -2, -1, 0, 0, 0},
    {6, -2, 3, 1, -2, 6, 2, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {8, 6, 3, 4, 6, -1, 0, -2, 9, 1, -2, 12, 2, -2, -1, 0, 0, 0},
    {9, -1, 3, 1, -2, 6, 2, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {10, -2, 3, 11, -2, 6, 2, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

CFile::~CFile()
{
    Close();
}

bool CFile::Open(const std::string& path, const char* mode)
{
    Close();
    m_Path = path;
    m_Stream = std::fopen(path.c_str(), mode);
    return m_Stream != nullptr;
}

void CFile::Close()
{
    if (m_Stream)
        std::fclose(m_Stream);
    m_Stream = nullptr;
}

std::int64_t CFile::GetSize()
{
    if (!m_Stream)
        return 0;
    const off_t position = ftello(m_Stream);
    fseeko(m_Stream, 0, SEEK_END);
    const off_t size = ftello(m_Stream);
    fseeko(m_Stream, position, SEEK_SET);
    return size < 0 ? 0 : size;
}

bool CFile::Seek(std::int64_t offset)
{
    return m_Stream && fseeko(m_Stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::size_t CFile::Read(char* buffer, std::size_t size)
{
    return m_Stream ? std::fread(buffer, 1, size, m_Stream) : 0;
}

bool CFile::Write(const char* buffer, std::size_t count)
{
    return m_Stream && std::fwrite(buffer, 1, count, m_Stream) == count;
}

CFTPClient::CFTPClient(std::unique_ptr<nsSocket::IBlockingSocket> controlSocket, unsigned timeoutSeconds,
                       unsigned bufferSize, unsigned responseWaitMs, std::string startDirectory)
    : m_Timeout(timeoutSeconds), m_ResponseWait(responseWaitMs), m_StartDirectory(std::move(startDirectory)),
      m_Buffer(bufferSize < 2 ? 2 : bufferSize, '\0'), m_Control(std::move(controlSocket))
{
}

CFTPClient::~CFTPClient()
{
    if (m_TransferInProgress)
        Abort();
    if (IsConnected())
        Logout();
    m_Control->Cleanup();
}

bool CFTPClient::Fail(FtpError error)
{
    if (m_LastError == FtpError::None)
        m_LastError = error;
    return false;
}

// ---- Control connection

bool CFTPClient::OpenControlConnection(const std::string& host, std::uint16_t port)
{
    CloseControlConnection();
    m_Lines.clear();
    m_Pending.clear();
    sockaddr_in address{};
    try {
        m_Control->Create(SOCK_STREAM);
        m_Control->GetHostByName(address, host, port);
    } catch (const CBlockingSocketException&) {
        m_Control->Cleanup();
        return Fail(FtpError::HostNotFound);
    }
    try {
        m_Control->Connect(address, m_Timeout);
    } catch (const CBlockingSocketException&) {
        m_Control->Cleanup();
        return Fail(FtpError::Unreachable);
    }
    return true;
}

void CFTPClient::CloseControlConnection()
{
    try {
        m_Control->Close();
    } catch (const CBlockingSocketException&) {
        m_Control->Cleanup();
    }
    m_HaveRepresentation = false;
}

ReplyOutcome CFTPClient::Logout()
{
    CServerReply reply;
    if (!SendCommand(CommandId::QUIT, {}, reply))
        return ReplyOutcome::Undetermined;
    CloseControlConnection();
    return reply.Outcome();
}

bool CFTPClient::SendCommandLine(CommandId id, const std::initializer_list<std::string>& arguments)
{
    if (!IsConnected())
        return Fail(FtpError::ConnectionLost);
    const std::string line = ComposeCommandLine(id, arguments);
    if (line.empty())
        return Fail(FtpError::InvalidArgument);
    try {
        m_Control->Send(line.data(), static_cast<int>(line.size()), m_Timeout);
    } catch (const CBlockingSocketException&) {
        m_Control->Cleanup();
        return Fail(FtpError::ConnectionLost);
    }
    return true;
}

bool CFTPClient::ReadReplyLine(std::string& line, std::chrono::steady_clock::time_point deadline)
{
    // A line is delivered only once its line feed has arrived, however the bytes were cut
    // into segments; a tail without one waits for the rest (until the deadline).
    if (m_Lines.empty() && IsConnected()) {
        try {
            while (m_Lines.empty()) {
                const auto left = deadline - std::chrono::steady_clock::now();
                if (left <= std::chrono::steady_clock::duration::zero())
                    throw CBlockingSocketException("Receive timeout", 0);
                const auto leftSeconds = std::chrono::ceil<std::chrono::seconds>(left).count();
                const unsigned wait = static_cast<unsigned>(std::min<long long>(m_Timeout, leftSeconds));
                const int count = m_Control->Receive(m_Buffer.data(), static_cast<int>(m_Buffer.size() - 1), wait);
                if (m_ResponseWait != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(m_ResponseWait));
                if (count == 0) {
                    // The server closed the connection: what it sent last still counts.
                    if (!m_Pending.empty())
                        m_Lines.push_back(std::move(m_Pending));
                    m_Pending.clear();
                    m_Control->Cleanup();
                    m_HaveRepresentation = false;
                    break;
                }
                m_Pending.append(m_Buffer.data(), static_cast<std::size_t>(count));
                for (std::size_t feed = m_Pending.find('\n'); feed != std::string::npos; feed = m_Pending.find('\n')) {
                    m_Lines.push_back(m_Pending.substr(0, feed + 1));
                    m_Pending.erase(0, feed + 1);
                }
                if (m_Pending.size() > kMaxPendingReply)
                    throw EndlessLine();
            }
        } catch (const EndlessLine&) {
            // The connection ends here: read on, the tail would pass for the next reply.
            m_Control->Cleanup();
            m_HaveRepresentation = false;
            m_Pending.clear();
            Fail(FtpError::EndlessReply);
        } catch (const CBlockingSocketException&) {
            // Silence before a reply began is a lost connection; a reply that began and
            // was still unfinished at its deadline is a server stalling or flooding.
            const bool begun = m_ReplyBegun || !m_Pending.empty();
            m_Control->Cleanup();
            m_HaveRepresentation = false;
            Fail(begun && std::chrono::steady_clock::now() >= deadline ? FtpError::EndlessReply
                                                                       : FtpError::ConnectionLost);
        }
    }
    if (m_Lines.empty())
        return Fail(FtpError::ConnectionLost);
    line = std::move(m_Lines.front());
    m_Lines.pop_front();
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool CFTPClient::GetReply(CServerReply& reply)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_Timeout);
    m_ReplyBegun = false;
    std::string text;
    bool complete = ReadReplyLine(text, deadline);
    m_ReplyBegun = true;
    if (complete && text.size() > 3 && text[3] == '-') {
        const std::string code = text.substr(0, 3);
        for (;;) {
            std::string line;
            if (!ReadReplyLine(line, deadline)) {
                complete = false;
                break;
            }
            if (line.size() > 3 && line[3] == ' ' && line.compare(0, 3, code) == 0)
                break;
            if (text.size() + line.size() > kMaxReplyBytes || std::chrono::steady_clock::now() >= deadline) {
                // The rest of this reply would be read as the next replies: the connection ends here.
                Fail(FtpError::EndlessReply);
                m_Control->Cleanup();
                m_HaveRepresentation = false;
                m_Lines.clear();
                m_Pending.clear();
                complete = false;
                break;
            }
            text += "\r\n" + line;
        }
    }
    m_ReplyBegun = false;
    if (!complete) {
        reply.Set(std::string());
        return false;
    }
    const bool valid = reply.Set(std::move(text));
    m_LastReply = reply;
    return valid;
}

bool CFTPClient::SendCommand(CommandId id, const std::initializer_list<std::string>& arguments, CServerReply& reply)
{
    return SendCommandLine(id, arguments) && GetReply(reply);
}

// ---- Logon

bool CFTPClient::Login(const CLogonData& logon)
{
    m_LastError = FtpError::None;
    for (const std::string* text : {&logon.Host, &logon.User, &logon.Password, &logon.Account, &logon.FirewallHost,
                                    &logon.FirewallUser, &logon.FirewallPassword, &m_StartDirectory})
        if (HasLineBreak(*text))
            return Fail(FtpError::InvalidArgument);
    if (logon.FirewallType < 0 || logon.FirewallType > 8)
        return Fail(FtpError::InvalidArgument);

    const bool firewall = logon.FirewallType != 0;
    const std::string hostText = logon.Port == 21 ? logon.Host : logon.Host + ":" + std::to_string(logon.Port);
    if (IsConnected())
        Logout();
    if (!OpenControlConnection(firewall ? logon.FirewallHost : logon.Host, firewall ? logon.FirewallPort : logon.Port))
        return false;

    CServerReply reply;
    if (!GetReply(reply) || !reply.IsPositiveCompletion()) {
        if (m_LastError != FtpError::EndlessReply)
            m_LastError = FtpError::None;  // a silent server is a missing greeting, not a lost connection
        return Fail(FtpError::NoGreeting);
    }

    const int* row = kLogonSequences[logon.FirewallType];
    int step = 0;
    for (int guard = 0; guard < 6; ++guard) {
        bool sent = false;
        switch (row[step]) {
        case 0: sent = SendCommand(CommandId::USER, {logon.User}, reply); break;
        case 1: sent = SendCommand(CommandId::PASS, {logon.Password}, reply); break;
        case 2: sent = SendCommand(CommandId::ACCT, {logon.Account}, reply); break;
        case 3: sent = SendCommand(CommandId::USER, {logon.FirewallUser}, reply); break;
        case 4: sent = SendCommand(CommandId::PASS, {logon.FirewallPassword}, reply); break;
        case 5: sent = SendCommand(CommandId::SITE, {hostText}, reply); break;
        case 6: sent = SendCommand(CommandId::USER, {logon.User + "@" + hostText}, reply); break;
        case 7: sent = SendCommand(CommandId::OPEN, {hostText}, reply); break;
        case 8: sent = SendCommand(CommandId::USER, {logon.FirewallUser + "@" + hostText}, reply); break;
        case 9: sent = SendCommand(CommandId::USER, {logon.User + "@" + hostText + " " + logon.FirewallUser}, reply); break;
        case 10:
            sent = SendCommand(CommandId::USER, {logon.User + "@" + logon.FirewallUser + "@" + hostText}, reply);
            break;
        case 11: sent = SendCommand(CommandId::PASS, {logon.Password + "@" + logon.FirewallPassword}, reply); break;
        default: return Fail(FtpError::InvalidArgument);
        }
        if (!sent)
            return Fail(FtpError::ConnectionLost);
        const int replyClass = reply.Class() - '0';
        if (replyClass != 2 && replyClass != 3)
            return Fail(FtpError::LoginRefused);
        const int next = row[step + replyClass - 1];
        if (next == -1)
            return Fail(FtpError::LoginRefused);
        if (next == -2) {
            if (!SendCommand(CommandId::CWD, {m_StartDirectory}, reply))
                return Fail(FtpError::ConnectionLost);
            return reply.IsPositiveCompletion() ? true : Fail(FtpError::StartDirectory);
        }
        step = next;
    }
    return Fail(FtpError::LoginRefused);
}

bool CFTPClient::MakeFolders(const std::string& folder)
{
    m_LastError = FtpError::None;
    if (HasLineBreak(folder))
        return Fail(FtpError::InvalidArgument);
    std::string path = folder.size() > 0 && folder[0] == '/' ? "/" : "";
    bool any = false;
    CServerReply reply;
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t slash = std::min(folder.find('/', start), folder.size());
        const std::string part = folder.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (any)
            path += "/";
        path += part;
        any = true;
        // A folder that exists already is refused; whether the whole path is there is
        // checked below by entering it.
        if (!SendCommand(CommandId::MKD, {path}, reply))
            return Fail(FtpError::ConnectionLost);
    }
    if (!any)
        return true;
    if (!SendCommand(CommandId::CWD, {path}, reply))
        return Fail(FtpError::ConnectionLost);
    if (!reply.IsPositiveCompletion())
        return Fail(FtpError::FolderRefused);
    if (!SendCommand(CommandId::CWD, {m_StartDirectory}, reply))
        return Fail(FtpError::ConnectionLost);
    return reply.IsPositiveCompletion() ? true : Fail(FtpError::StartDirectory);
}

// ---- Uploads

bool CFTPClient::UploadFile(const std::string& localPath, const std::string& remotePath, bool unique,
                            const RepresentationType& representation, bool passive)
{
    m_LastError = FtpError::None;
    if (HasLineBreak(remotePath))
        return Fail(FtpError::InvalidArgument);
    CFile file;
    if (!file.Open(localPath, "rb"))
        return Fail(FtpError::LocalFile);
    return StoreFile(file, remotePath, unique, representation, passive);
}

ReplyOutcome CFTPClient::RemoteFileSize(const std::string& remotePath, std::int64_t& size)
{
    size = -1;
    CServerReply reply;
    if (!SendCommand(CommandId::SIZE, {remotePath}, reply))
        return ReplyOutcome::Undetermined;
    if (reply.IsPositiveCompletion()) {
        const std::string& text = reply.Text();
        std::int64_t value = 0;
        bool digits = false;
        for (std::size_t i = 4; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = value * 10 + (text[i] - '0');
            digits = true;
        }
        if (!digits)
            return ReplyOutcome::Undetermined;
        size = value;
    }
    return reply.Outcome();
}

bool CFTPClient::StoreFile(CFile& file, const std::string& remotePath, bool unique,
                           const RepresentationType& representation, bool passive)
{
    if (!IsConnected())
        return Fail(FtpError::ConnectionLost);
    // The type goes first: in ASCII mode servers refuse SIZE or report a converted size.
    if (SetRepresentation(representation) != ReplyOutcome::Completed)
        return Fail(IsConnected() ? FtpError::TransferRefused : FtpError::ConnectionLost);

    const std::int64_t localSize = file.GetSize();
    std::int64_t offset = 0;
    // Only our own partial copy is continued: the same name, and shorter than the local
    // file. Anything else (another file of that name, a longer or equal one) is replaced.
    if (m_Resume && !unique && LastComponent(remotePath) == LastComponent(file.GetName())) {
        std::int64_t remoteSize = -1;
        if (RemoteFileSize(remotePath, remoteSize) == ReplyOutcome::Completed && remoteSize > 0 &&
            remoteSize < localSize)
            offset = remoteSize;
        if (!IsConnected())
            return Fail(FtpError::ConnectionLost);
    }
    const CommandId command = offset > 0 ? CommandId::APPE : unique ? CommandId::STOU : CommandId::STOR;
    if (!file.Seek(offset))
        return Fail(FtpError::LocalFile);
    if (!OpenDataConnection(command, remotePath, representation, passive, file))
        return false;
    if (unique)
        return true;
    std::int64_t storedSize = -1;
    if (RemoteFileSize(remotePath, storedSize) == ReplyOutcome::Completed && storedSize != localSize)
        return Fail(FtpError::SizeMismatch);
    return true;
}

ReplyOutcome CFTPClient::SetRepresentation(const RepresentationType& representation)
{
    if (m_HaveRepresentation && m_Representation == representation)
        return ReplyOutcome::Completed;
    static const char kTypes[] = {'A', 'E', 'I', 'L'};
    static const char kFormats[] = {'\0', 'N', 'T', 'C'};
    const std::string type(1, kTypes[representation.type]);
    const std::string format = representation.type != RepresentationType::LocalByte &&
                                       representation.format != RepresentationType::None
                                   ? std::string(1, kFormats[representation.format])
                                   : std::string();
    CServerReply reply;
    if (!SendCommand(CommandId::TYPE, {type, format}, reply)) {
        m_HaveRepresentation = false;
        return ReplyOutcome::Undetermined;
    }
    if (!reply.IsPositiveCompletion()) {
        m_HaveRepresentation = false;
        return reply.Outcome();
    }
    m_Representation = representation;
    m_HaveRepresentation = true;
    return ReplyOutcome::Completed;
}

bool CFTPClient::OpenDataConnection(CommandId command, const std::string& remotePath,
                                    const RepresentationType& representation, bool passive, CFile& file)
{
    if (CCommand::Info(command).direction != CCommand::Direction::ToServer)
        return Fail(FtpError::InvalidArgument);  // downloads are not used by the program
    if (m_TransferInProgress)
        return Fail(FtpError::DataConnection);
    if (!IsConnected())
        return Fail(FtpError::ConnectionLost);
    if (SetRepresentation(representation) != ReplyOutcome::Completed)
        return Fail(IsConnected() ? FtpError::TransferRefused : FtpError::ConnectionLost);

    std::unique_ptr<nsSocket::IBlockingSocket> data = m_Control->CreateInstance();
    const bool open = passive ? OpenPassiveDataConnection(*data, command, remotePath)
                              : OpenActiveDataConnection(*data, command, remotePath);
    if (!open) {
        data->Cleanup();
        return false;
    }
    const bool sent = TransferToServer(file, *data);
    try {
        data->Close();
    } catch (const CBlockingSocketException&) {
        data->Cleanup();
    }
    CServerReply reply;
    if (!GetReply(reply))
        return Fail(FtpError::ConnectionLost);
    if (!sent)
        return false;
    return reply.IsPositiveCompletion() ? true : Fail(FtpError::TransferRefused);
}

ReplyOutcome CFTPClient::SendPortCommand(const std::string& address, std::uint16_t port)
{
    std::string argument = address + "," + std::to_string(port >> 8) + "," + std::to_string(port & 0xff);
    for (char& c : argument)
        if (c == '.')
            c = ',';
    CServerReply reply;
    if (!SendCommand(CommandId::PORT, {argument}, reply))
        return ReplyOutcome::Undetermined;
    return reply.Outcome();
}

bool CFTPClient::OpenActiveDataConnection(nsSocket::IBlockingSocket& dataSocket, CommandId command,
                                          const std::string& remotePath)
{
    std::unique_ptr<nsSocket::IBlockingSocket> listener = m_Control->CreateInstance();
    try {
        sockaddr_in local{};
        sockaddr_in controlPeer{};
        m_Control->GetSockName(local);
        m_Control->GetPeerName(controlPeer);
        // Listen on the address the server already reaches us at, on a port the system picks.
        sockaddr_in bindAddress = local;
        bindAddress.sin_port = 0;
        listener->Create(SOCK_STREAM);
        listener->Bind(bindAddress);
        listener->Listen();
        sockaddr_in bound{};
        listener->GetSockName(bound);
        if (SendPortCommand(nsSocket::AddressText(local), ntohs(bound.sin_port)) != ReplyOutcome::Completed) {
            listener->Cleanup();
            return Fail(IsConnected() ? FtpError::DataConnection : FtpError::ConnectionLost);
        }
        CServerReply reply;
        if (!SendCommand(command, {remotePath}, reply)) {
            listener->Cleanup();
            return Fail(FtpError::ConnectionLost);
        }
        if (!reply.IsPositivePreliminary()) {
            listener->Cleanup();
            return Fail(FtpError::TransferRefused);
        }
        // Only the server itself may connect: a connection from any other address is
        // dropped and the transfer fails.
        sockaddr_in peer{};
        while (!listener->Accept(dataSocket, peer, m_Timeout)) {
        }
        listener->Cleanup();
        if (peer.sin_addr.s_addr != controlPeer.sin_addr.s_addr) {
            dataSocket.Cleanup();
            return Fail(FtpError::DataConnection);
        }
    } catch (const CBlockingSocketException&) {
        listener->Cleanup();
        return Fail(FtpError::DataConnection);
    }
    return true;
}

ReplyOutcome CFTPClient::RequestPassiveAddress(std::uint16_t& port)
{
    CServerReply reply;
    if (!SendCommand(CommandId::PASV, {}, reply))
        return ReplyOutcome::Undetermined;
    if (reply.Outcome() != ReplyOutcome::Completed)
        return reply.Outcome();
    const std::string& text = reply.Text();
    std::size_t pos = text.find('(');
    if (pos == std::string::npos)
        return ReplyOutcome::Undetermined;
    ++pos;
    int numbers[6] = {};
    for (int i = 0; i < 6; ++i) {
        const char stop = i < 5 ? ',' : ')';
        bool digits = false;
        int value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            if (value > 255)
                return ReplyOutcome::Undetermined;
            digits = true;
            ++pos;
        }
        if (!digits || pos >= text.size() || text[pos] != stop)
            return ReplyOutcome::Undetermined;
        ++pos;
        numbers[i] = value;
    }
    // The four address numbers are not used: the data connection goes to the server the
    // control connection reaches, never to an address a reply names.
    port = static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
    return ReplyOutcome::Completed;
}

bool CFTPClient::OpenPassiveDataConnection(nsSocket::IBlockingSocket& dataSocket, CommandId command,
                                           const std::string& remotePath)
{
    std::uint16_t port = 0;
    if (RequestPassiveAddress(port) != ReplyOutcome::Completed)
        return Fail(IsConnected() ? FtpError::DataConnection : FtpError::ConnectionLost);
    try {
        sockaddr_in address{};
        m_Control->GetPeerName(address);
        address.sin_port = htons(port);
        dataSocket.Create(SOCK_STREAM);
        dataSocket.Connect(address, m_Timeout);
    } catch (const CBlockingSocketException&) {
        dataSocket.Cleanup();
        return Fail(FtpError::DataConnection);
    }
    CServerReply reply;
    if (!SendCommand(command, {remotePath}, reply)) {
        dataSocket.Cleanup();
        return Fail(FtpError::ConnectionLost);
    }
    if (!reply.IsPositivePreliminary()) {
        dataSocket.Cleanup();
        return Fail(FtpError::TransferRefused);
    }
    return true;
}

bool CFTPClient::TransferToServer(CFile& file, nsSocket::IBlockingSocket& dataSocket)
{
    m_TransferInProgress = true;
    try {
        for (;;) {
            if (m_AbortRequested)
                break;
            if (m_TransferBlock.empty())
                m_TransferBlock.resize(std::max<std::size_t>(kTransferBlock, m_Buffer.size()));
            const std::size_t count = file.Read(m_TransferBlock.data(), m_TransferBlock.size());
            if (count == 0)
                break;
            dataSocket.Send(m_TransferBlock.data(), static_cast<int>(count), m_Timeout);
        }
    } catch (const CBlockingSocketException&) {
        m_TransferInProgress = false;
        dataSocket.Cleanup();
        return Fail(FtpError::ConnectionLost);
    }
    m_TransferInProgress = false;
    if (file.Failed())
        return Fail(FtpError::LocalFile);
    if (m_AbortRequested) {
        m_AbortRequested = false;
        return Fail(FtpError::Aborted);
    }
    return true;
}

}  // namespace nsFTP
