#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ftpclient/BlockingSocket.h"

// A control connection played from a script: each Receive returns the next chunk exactly
// as listed (so a test decides where the bytes are cut), and every Send is recorded.
// An empty script makes Receive raise "Receive timeout", as a silent server does.
class ScriptedSocket final : public nsSocket::IBlockingSocket {
public:
    // `open`: connected from the start (reply tests); otherwise Create opens it (logon tests).
    ScriptedSocket(std::vector<std::string> chunks, std::vector<std::string>* sent, bool open)
        : m_Chunks(chunks.begin(), chunks.end()), m_Sent(sent), m_Open(open)
    {
    }
    // Replies that come only after a command was sent: one list of chunks per Send.
    void AnswerEachSend(std::vector<std::vector<std::string>> answers)
    {
        m_Answers.assign(answers.begin(), answers.end());
    }
    int receives = 0;

    std::unique_ptr<IBlockingSocket> CreateInstance() const override { return nullptr; }
    void Create(int) override { m_Open = true; }
    void Connect(const sockaddr_in&, unsigned) override {}
    void Bind(const sockaddr_in&) override {}
    void Listen() override {}
    void Cleanup() noexcept override { m_Open = false; }
    bool Accept(IBlockingSocket&, sockaddr_in&, unsigned) override { return false; }
    void Close() override { m_Open = false; }
    int Send(const char* data, int length, unsigned) override
    {
        m_Sent->emplace_back(data, static_cast<std::size_t>(length));
        if (!m_Answers.empty()) {
            for (const std::string& chunk : m_Answers.front())
                m_Chunks.push_back(chunk);
            m_Answers.pop_front();
        }
        return length;
    }
    int Receive(char* buffer, int size, unsigned) override
    {
        ++receives;
        if (m_Chunks.empty())
            throw nsSocket::CBlockingSocketException("Receive timeout", 0);
        std::string chunk = m_Chunks.front();
        m_Chunks.pop_front();
        if (static_cast<int>(chunk.size()) > size) {
            m_Chunks.push_front(chunk.substr(static_cast<std::size_t>(size)));
            chunk.resize(static_cast<std::size_t>(size));
        }
        chunk.copy(buffer, chunk.size());
        return static_cast<int>(chunk.size());
    }
    void GetPeerName(sockaddr_in& address) override { address = {}; }
    void GetSockName(sockaddr_in& address) override { address = {}; }
    int GetHandle() const noexcept override { return m_Open ? 7 : -1; }
    bool CheckReadability() override { return !m_Chunks.empty(); }
    void GetHostByName(sockaddr_in& address, const std::string&, std::uint16_t) override { address = {}; }
    std::string GetHostByAddr(const sockaddr_in&) override { return "localhost"; }
    void Attach(int) noexcept override {}

private:
    std::deque<std::string> m_Chunks;
    std::deque<std::vector<std::string>> m_Answers;
    std::vector<std::string>* m_Sent;
    bool m_Open;
};
