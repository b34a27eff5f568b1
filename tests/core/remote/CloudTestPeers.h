#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cpprest/json.h>
#include <wx/string.h>

#include "core/remote/cloud/SignInPage.h"
#include "tests/support/TestSupport.h"

// Loopback peers of the cloud tests: a test certificate authority with a server
// certificate for 127.0.0.1 (made once per test program with openssl), the providers'
// web APIs as small fakes over TLS (tests/support/cloud_fake.py), their sign-in and token
// services as another (tests/support/oauth_fake.py), and a "browser" that follows a consent page's redirect
// to the program's redirect listener.

struct TestCertificates {
    std::string ca;    // PEM of the authority the client is told to trust
    std::string cert;  // server certificate for 127.0.0.1, signed by it
    std::string key;
    std::string untrustedCert;  // self-signed for 127.0.0.1, trusted by nobody
    std::string untrustedKey;
    static const TestCertificates& Get();
};

// One provider's fake API. Files stored by uploads are under FilesRoot().
class FakeCloudServer {
public:
    // provider: "dropbox", "pcloud", "gdrive", "onedrive". Null with the reason in `error`.
    static std::unique_ptr<FakeCloudServer> Start(const std::string& provider, std::string& error,
                                                  bool untrusted = false);
    ~FakeCloudServer();

    std::string Origin() const { return "https://127.0.0.1:" + std::to_string(m_Port); }
    std::filesystem::path FilesRoot() const { return m_Root.Path() / "files"; }
    // Faults, as cloud_fake.py describes (a JSON object).
    void SetControl(const std::string& json);
    // Answers the requests held by a "hold" control naming `name`.
    void Release(const std::string& name);
    // Every request so far, oldest first.
    std::vector<web::json::value> Requests() const;
    std::vector<web::json::value> RequestsTo(const std::string& path) const;

private:
    FakeCloudServer() = default;
    TempDir m_Root;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

// The sign-in and token service with the provider's endpoint paths.
class OAuthMockServer {
public:
    // mode: "normal", "deny", "badstate", "nocode", "token400" (see oauth_fake.py). With
    // `client`, the token endpoint refuses every other client id (401 invalid_client).
    static std::unique_ptr<OAuthMockServer> Start(const std::string& authorizePath, const std::string& tokenPath,
                                                  const std::string& mode, std::string& error,
                                                  const std::string& client = {});
    ~OAuthMockServer();
    std::string Origin() const { return "https://127.0.0.1:" + std::to_string(m_Port); }
    // One JSON line per token request (grant_type, basic, verifier, redirect_uri, client_id).
    std::vector<web::json::value> TokenRequests() const;

private:
    OAuthMockServer() = default;
    TempDir m_Dir;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

// Records the consent pages the sessions show; Follow() plays the user who consents:
// GET the page (the mock answers with a redirect), then GET the redirect's address.
class TestBrowser final : public SignInPage {
public:
    void Show(CloudProvider provider, const wxString& address) override;
    void AppRefused(CloudProvider provider) override;
    std::vector<std::string> Shown() const;
    std::vector<CloudProvider> Refused() const;  // the services that refused their app, in order
    // The redirect listener's answer status, or 0 when nothing answered.
    static int Follow(const std::string& address);
    // The redirect address the consent page sends the browser to (empty on failure).
    static std::string RedirectOf(const std::string& address);

private:
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Shown;
    std::vector<CloudProvider> m_Refused;
};

// Polls `done` until it is true or 60 seconds have passed; returns its last value.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60));
