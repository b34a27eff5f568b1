#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

// A real HTTPS server on 127.0.0.1 (tests/support/https_server.py) with a certificate made
// for the test, serving the files of `root`; stopped by its process id when the object goes.
class HttpsTestServer {
public:
    // Null, with the reason in `error`, when it does not start.
    static std::unique_ptr<HttpsTestServer> Start(const std::filesystem::path& root, std::string& error);
    ~HttpsTestServer();

    std::string Base() const { return "https://127.0.0.1:" + std::to_string(m_Port); }
    // The certificate a client must trust (PEM).
    const std::string& CaFile() const { return m_CaFile; }

private:
    HttpsTestServer() = default;
    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_CaFile;
};
