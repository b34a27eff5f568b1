#pragma once

#include <list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/remote/ServicesManager.h"
#include "core/remote/cloud/CloudHttp.h"
#include "tests/core/remote/CloudTestPeers.h"
#include "tests/support/FtpTestServers.h"
#include "tests/support/TestSupport.h"

namespace gui {

// One provider's web API as a fake on loopback and, when asked, its sign-in service: the
// program's settings of that provider point at them, the client trusts the test authority,
// and the sessions made meanwhile are closed at the end.
class LoopbackCloud {
public:
    // provider: "dropbox" or "onedrive". With `signInClient`, the sign-in service's token
    // endpoint refuses every other client id.
    explicit LoopbackCloud(const std::string& provider, bool withSignIn = false, const std::string& signInClient = {})
    {
        const bool dropbox = provider == "dropbox";
        std::string error;
        m_Api = FakeCloudServer::Start(provider, error);
        if (!m_Api) {
            ADD_FAILURE() << error;
            return;
        }
        for (const char* name : dropbox ? std::vector<const char*>{"HARBELL_DROPBOX_API_ORIGIN",
                                                                   "HARBELL_DROPBOX_CONTENT_ORIGIN"}
                                        : std::vector<const char*>{"HARBELL_MICROSOFT_GRAPH_ORIGIN",
                                                                   "HARBELL_MICROSOFT_LOGIN_ORIGIN"})
            m_Env.emplace_back(name, m_Api->Origin());
        const std::string prefix = dropbox ? "HARBELL_DROPBOX_" : "HARBELL_ONEDRIVE_";
        m_Env.emplace_back((prefix + "CLIENT_ID").c_str(), "harbell-test-client");
        m_Env.emplace_back((prefix + "CLIENT_SECRET").c_str(), "harbell-test-secret");
        m_Env.emplace_back((prefix + "REDIRECT_PORT").c_str(), std::to_string(FreeLoopbackPort()));
        if (withSignIn && dropbox) {
            m_SignIn = OAuthMockServer::Start("/1/oauth2/authorize", "/1/oauth2/token", "normal", error, signInClient);
            if (!m_SignIn) {
                ADD_FAILURE() << error;
                return;
            }
            m_Env.emplace_back("HARBELL_DROPBOX_WEB_ORIGIN", m_SignIn->Origin());
            m_Env.emplace_back("HARBELL_DROPBOX_OAUTH_ORIGIN", m_SignIn->Origin());
        }
        cloud::SetTestTrustedCertificates(TestCertificates::Get().ca);
    }
    ~LoopbackCloud()
    {
        ServicesManager::Get().CloseSessions();
        cloud::SetTestTrustedCertificates({});
        while (!m_Env.empty())  // the latest setting of a name is undone first
            m_Env.pop_back();
    }
    LoopbackCloud(const LoopbackCloud&) = delete;
    LoopbackCloud& operator=(const LoopbackCloud&) = delete;

    bool Ready() const { return m_Api != nullptr; }
    FakeCloudServer& Api() { return *m_Api; }
    OAuthMockServer* SignIn() { return m_SignIn.get(); }

private:
    std::unique_ptr<FakeCloudServer> m_Api;
    std::unique_ptr<OAuthMockServer> m_SignIn;
    std::list<ScopedEnvironment> m_Env;
};

}  // namespace gui
