#include "tests/support/HttpsTestServer.h"

#include <signal.h>
#include <sys/wait.h>

#include "tests/support/FtpTestServers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

std::unique_ptr<HttpsTestServer> HttpsTestServer::Start(const std::filesystem::path& root, std::string& error)
{
    const std::filesystem::path keys = root.parent_path() / (root.filename().string() + "-tls");
    std::filesystem::create_directories(keys);
    std::filesystem::create_directories(root);
    const std::string cert = (keys / "cert.pem").string();
    const std::string key = (keys / "key.pem").string();
    const ToolResult made = RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                     "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                     key, "-out", cert});
    if (made.exitCode != 0) {
        error = "openssl could not make a certificate: " + made.output;
        return nullptr;
    }
    std::unique_ptr<HttpsTestServer> server(new HttpsTestServer);
    server->m_CaFile = cert;
    server->m_Pid = StartPortReportingProcess(
        {"/usr/bin/python3", ProjectSourceDir() + "/tests/support/https_server.py", root.string(), cert, key},
        server->m_Port, error);
    if (server->m_Pid < 0)
        return nullptr;
    return server;
}

HttpsTestServer::~HttpsTestServer()
{
    if (m_Pid <= 0)
        return;
    ::kill(m_Pid, SIGTERM);
    ::waitpid(m_Pid, nullptr, 0);
}
