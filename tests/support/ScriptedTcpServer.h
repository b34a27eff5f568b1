#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A TCP server on 127.0.0.1 that plays a script on one thread: it accepts connections one
// after the other and runs the script on each, until the script returns false, no client
// comes within ten seconds or the object goes. Every wait is bounded, so a hostile peer
// written as a script stops by itself.
class ScriptedTcpServer {
public:
    class Connection {
    public:
        Connection(int fd, const std::atomic<bool>& stop) : m_Fd(fd), m_Stop(stop) {}
        // False once the client has gone (or the server is stopping).
        bool Send(const std::string& data);
        // One line without its CR LF; false when the client closed or sent nothing for ten
        // seconds.
        bool ReadLine(std::string& line);
        // Every byte until the client closes (at most `limit`).
        std::string ReadAll(std::size_t limit = 64 << 20);
        int Handle() const { return m_Fd; }

    private:
        int m_Fd;
        const std::atomic<bool>& m_Stop;
        std::string m_Buffered;
    };
    using Script = std::function<bool(Connection&)>;  // true: accept the next connection

    explicit ScriptedTcpServer(Script script);
    ~ScriptedTcpServer();
    ScriptedTcpServer(const ScriptedTcpServer&) = delete;
    ScriptedTcpServer& operator=(const ScriptedTcpServer&) = delete;
    int Port() const { return m_Port; }
    // Waits until the script has ended.
    void Join();

private:
    void Run();

    Script m_Script;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// A TCP listener on 127.0.0.1 at `port`, or -1; for scripts that open data connections.
int ListenOnLoopback(int& port);
