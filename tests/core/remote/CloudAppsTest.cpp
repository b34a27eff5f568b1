// The app id a cloud link needs: without one a link says why and starts nothing; once the
// user has entered one (the secret kept protected) the link starts with it; the
// environment's id, where set, comes first.
#include <gtest/gtest.h>

#include "core/remote/cloud/CloudApps.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/remote/CloudSessionFixture.h"

namespace {

class CloudAppsTest : public EngineFixture {
protected:
    ~CloudAppsTest() override
    {
        ServicesManager::Get().CloseSessions();
        while (!m_env.empty())  // the latest setting of a name is undone first
            m_env.pop_back();
    }
    bool HasMessage(const std::string& text) const
    {
        for (const Notification& n : Notifications())
            if (n.Message.utf8_string() == text)
                return true;
        return false;
    }

    TestBrowser m_browser;
    ScopedInstance<SignInPage> m_useBrowser{m_browser};
    std::list<ScopedEnvironment> m_env;
};

TEST_F(CloudAppsTest, ALinkWithoutAnAppIdSaysWhyAndStartsWithTheOneEntered)
{
    struct Case {
        StorageService service;
        CloudProvider provider;
        const char* prefix;
        const char* name;
        bool needsSecret;
    };
    const Case kCases[] = {
        {StorageService::Dropbox, CloudProvider::Dropbox, "HARBELL_DROPBOX", "Dropbox", false},
        {StorageService::PCloud, CloudProvider::pCloud, "HARBELL_PCLOUD", "pCloud", true},
        {StorageService::GoogleDrive, CloudProvider::GoogleDrive, "HARBELL_GDRIVE", "Google Drive", true},
        {StorageService::OneDrive, CloudProvider::OneDrive, "HARBELL_ONEDRIVE", "OneDrive", false},
    };
    const fs::path file = ToFsPath(GetSettingsFolder()) / "cloudapps.cfg";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.prefix;
        m_env.emplace_back((prefix + "_CLIENT_ID").c_str(), "");
        m_env.emplace_back((prefix + "_CLIENT_SECRET").c_str(), "");
        const int port = FreeLoopbackPort();
        m_env.emplace_back((prefix + "_REDIRECT_PORT").c_str(), std::to_string(port));
        Logger::Get().ClearNotifications();
        const std::size_t shown = m_browser.Shown().size();
        const std::string restarting =
            std::string("Error: ") + c.name + " link could not be verified. Restarting link process.";

        EXPECT_FALSE(IsCloudAppSet(c.provider));
        ServicesManager::Get().StartSession(c.service, Job(), wxString());
        EXPECT_EQ(m_browser.Shown().size(), shown) << "no sign-in page without an app id";
        EXPECT_FALSE(HasMessage(restarting)) << "nothing restarts";
        EXPECT_TRUE(HasMessage(std::string("Error: ") + c.name +
                               " cannot be linked: no app id is set for it. Add the account under Manage Remote "
                               "Storage Accounts, which asks for one."));
        const std::string redirect = "http://127.0.0.1:" + std::to_string(port) + "/";
        const std::string registration = CloudAppRegistrationText(c.provider).utf8_string();
        EXPECT_NE(registration.find("https://"), std::string::npos) << registration;
        EXPECT_NE(registration.find(redirect), std::string::npos) << registration;

        // What cannot be used is refused with the reason, and nothing is stored.
        EXPECT_NE(CheckCloudApp(c.provider, " ", "secret").Find("app id"), wxNOT_FOUND);
        EXPECT_NE(CheckCloudApp(c.provider, "id\r\nX-Injected: 1", "secret"), wxString());
        EXPECT_EQ(CheckCloudApp(c.provider, "id", "").empty(), !c.needsSecret);
        EXPECT_FALSE(StoreCloudAppClient(c.provider, "id\n", "secret\tpart"));
        EXPECT_FALSE(IsCloudAppSet(c.provider));

        const std::string id = prefix + "-entered-id";
        const std::string secret = prefix + "-entered-secret";
        ASSERT_TRUE(StoreCloudAppClient(c.provider, " " + id + " ", secret));
        const OAuthClientSettings settings = CloudClientSettings(c.provider);
        EXPECT_EQ(settings.clientId, id) << "trimmed";
        EXPECT_EQ(settings.clientSecret, secret);
        const std::string stored = ReadAll(file);
        EXPECT_NE(stored.find(id), std::string::npos);
        EXPECT_EQ(stored.find(secret), std::string::npos) << "the secret is kept protected";

        ServicesManager::Get().StartSession(c.service, Job(), wxString());
        ASSERT_EQ(m_browser.Shown().size(), shown + 1);
        const auto query = web::uri::split_query(web::uri(m_browser.Shown().back()).query());
        EXPECT_EQ(query.at("client_id"), id);
        EXPECT_EQ(web::uri::decode(query.at("redirect_uri")), redirect);
        EXPECT_TRUE(HasMessage(restarting));
        ServicesManager::Get().CloseSessions();

        // A copy set up through the environment keeps its own app.
        m_env.emplace_back((prefix + "_CLIENT_ID").c_str(), "from-the-environment");
        EXPECT_EQ(CloudClientSettings(c.provider).clientId, "from-the-environment");
    }
    // Every service keeps its own entry.
    EXPECT_EQ(LoadCloudApps().size(), 4u);
}

}  // namespace
