#include "tests/core/remote/CloudTestPeers.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <cpprest/http_client.h>

#include "core/remote/cloud/CloudHttp.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Certificates live outside the sandboxed temporary folder of each test.
class CertificateFolder {
public:
    CertificateFolder()
    {
        char pattern[] = "/tmp/harbell-cloud-ca-XXXXXX";
        if (::mkdtemp(pattern))
            m_Path = pattern;
    }
    ~CertificateFolder()
    {
        std::error_code error;
        fs::remove_all(m_Path, error);
    }
    fs::path m_Path;
};

bool Openssl(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"/usr/bin/openssl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunTool(argv).exitCode == 0;
}

TestCertificates MakeCertificates()
{
    static CertificateFolder folder;
    const fs::path& d = folder.m_Path;
    TestCertificates c;
    c.ca = (d / "ca.pem").string();
    c.cert = (d / "server.pem").string();
    c.key = (d / "server.key").string();
    c.untrustedCert = (d / "self.pem").string();
    c.untrustedKey = (d / "self.key").string();
    const std::string caKey = (d / "ca.key").string();
    const std::string request = (d / "server.csr").string();
    const std::string extensions = (d / "server.ext").string();
    std::ofstream(extensions) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                 "extendedKeyUsage=serverAuth\n";
    const bool made =
        Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", c.ca, "-days", "2",
                 "-subj", "/CN=Harbell Test CA"}) &&
        Openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", c.key, "-out", request, "-subj",
                 "/CN=127.0.0.1"}) &&
        Openssl({"x509", "-req", "-in", request, "-CA", c.ca, "-CAkey", caKey, "-CAcreateserial", "-out", c.cert,
                 "-days", "2", "-extfile", extensions}) &&
        Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c.untrustedKey, "-out",
                 c.untrustedCert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!made)
        throw std::runtime_error("openssl could not make the test certificates");
    return c;
}

std::vector<web::json::value> ReadJsonLines(const fs::path& path)
{
    std::vector<web::json::value> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(web::json::value::parse(line));
    return lines;
}

}  // namespace

const TestCertificates& TestCertificates::Get()
{
    static const TestCertificates certificates = MakeCertificates();
    return certificates;
}

std::unique_ptr<FakeCloudServer> FakeCloudServer::Start(const std::string& provider, std::string& error,
                                                        bool untrusted)
{
    const TestCertificates& certificates = TestCertificates::Get();
    std::unique_ptr<FakeCloudServer> server(new FakeCloudServer);
    fs::create_directories(server->m_Root.Path() / "files");
    const StartedPeer peer = SpawnAndReadFirstLine(
        {Python(), ProjectSourceDir() + "/tests/support/cloud_fake.py", provider,
         server->m_Root.Str(), untrusted ? certificates.untrustedCert : certificates.cert,
         untrusted ? certificates.untrustedKey : certificates.key});
    server->m_Pid = peer.pid;
    server->m_Port = std::atoi(peer.firstLine.c_str());
    if (server->m_Port <= 0) {
        error = "the fake " + provider + " service did not start";
        return nullptr;
    }
    return server;
}

FakeCloudServer::~FakeCloudServer()
{
    StopProcess(m_Pid);
}

void FakeCloudServer::SetControl(const std::string& json)
{
    WriteFile(m_Root.Path() / "control.json", json);
}

void FakeCloudServer::Release(const std::string& name)
{
    WriteFile(m_Root.Path() / name, "");
}

std::vector<web::json::value> FakeCloudServer::Requests() const
{
    return ReadJsonLines(m_Root.Path() / "requests.jsonl");
}

std::vector<web::json::value> FakeCloudServer::RequestsTo(const std::string& path) const
{
    std::vector<web::json::value> matching;
    for (const web::json::value& request : Requests())
        if (request.at("path").as_string() == path)
            matching.push_back(request);
    return matching;
}

std::unique_ptr<OAuthMockServer> OAuthMockServer::Start(const std::string& authorizePath,
                                                        const std::string& tokenPath, const std::string& mode,
                                                        std::string& error, const std::string& client)
{
    const TestCertificates& certificates = TestCertificates::Get();
    std::unique_ptr<OAuthMockServer> server(new OAuthMockServer);
    const std::string log = (server->m_Dir.Path() / "tokens.jsonl").string();
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::vector<std::string> command{Python(),         ProjectSourceDir() + "/tests/support/oauth_fake.py",
                                     certificates.cert, certificates.key, authorizePath, tokenPath, mode};
    if (!client.empty())
        command.push_back(client);
    const StartedPeer peer = SpawnAndReadFirstLine(command, logFd);
    ::close(logFd);
    server->m_Pid = peer.pid;
    server->m_Port = std::atoi(peer.firstLine.c_str());
    if (server->m_Port <= 0) {
        error = "the fake sign-in service did not start";
        return nullptr;
    }
    return server;
}

OAuthMockServer::~OAuthMockServer()
{
    StopProcess(m_Pid);
}

std::vector<web::json::value> OAuthMockServer::TokenRequests() const
{
    return ReadJsonLines(m_Dir.Path() / "tokens.jsonl");
}

void TestBrowser::Show(CloudProvider, const wxString& address)
{
    std::lock_guard lock(m_Lock);
    m_Shown.push_back(address.utf8_string());
}

void TestBrowser::AppRefused(CloudProvider provider)
{
    std::lock_guard lock(m_Lock);
    m_Refused.push_back(provider);
}

std::vector<CloudProvider> TestBrowser::Refused() const
{
    std::lock_guard lock(m_Lock);
    return m_Refused;
}

std::vector<std::string> TestBrowser::Shown() const
{
    std::lock_guard lock(m_Lock);
    return m_Shown;
}

std::string TestBrowser::RedirectOf(const std::string& address)
{
    try {
        web::http::client::http_client page(address, cloud::MakeHttpConfig());
        const web::http::http_response response = page.request(web::http::methods::GET).get();
        if (response.status_code() / 100 != 3 || !response.headers().has("Location"))
            return {};
        return response.headers().find("Location")->second;
    } catch (const std::exception&) {
        return {};
    }
}

int TestBrowser::Follow(const std::string& address)
{
    const std::string redirect = RedirectOf(address);
    if (redirect.empty())
        return 0;
    try {
        web::http::client::http_client listener(redirect);
        return listener.request(web::http::methods::GET).get().status_code();
    } catch (const std::exception&) {
        return 0;
    }
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
