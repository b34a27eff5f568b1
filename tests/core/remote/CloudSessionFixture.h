#pragma once

#include <fstream>
#include <list>
#include <sstream>

#include "core/common/Paths.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/remote/ServicesManager.h"
#include "core/remote/UploadWindows.h"
#include "core/remote/cloud/CloudHttp.h"
#include "core/remote/cloud/CloudStorageEngine.h"
#include "core/remote/cloud/OAuth2Session.h"
#include "tests/core/backup/EngineTestSupport.h"
#include "tests/core/foundation/FoundationFakes.h"
#include "tests/core/remote/CloudTestPeers.h"
#include "tests/support/FtpTestServers.h"

inline std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string Text(const web::json::value& request, const char* field)
{
    return request.has_field(field) && request.at(field).is_string() ? request.at(field).as_string() : "";
}

// One provider's session against its fake API and, for sign-ins, the fake sign-in service: the
// provider's origins point at them, the client is told to trust the test authority, the
// redirect listener gets a free port, and the consent pages go to a test browser.
class CloudSessionFixture : public EngineFixture {
protected:
    struct Provider {
        std::string fake;                     // cloud_fake.py provider name
        std::string prefix;                   // HARBELL_<prefix>_CLIENT_ID ...
        std::vector<std::string> apiOrigins;  // origin settings served by the fake
        std::vector<std::string> signInOrigins;  // origin settings served by the mock
        std::string authorizePath, tokenPath;
        StorageService service;
    };
    explicit CloudSessionFixture(Provider provider) : m_provider(std::move(provider)) {}

    void SetUp() override
    {
        std::string error;
        m_fake = FakeCloudServer::Start(m_provider.fake, error);
        ASSERT_TRUE(m_fake) << error;
        for (const std::string& origin : m_provider.apiOrigins)
            m_env.emplace_back(origin.c_str(), m_fake->Origin());
        m_env.emplace_back(("HARBELL_" + m_provider.prefix + "_CLIENT_ID").c_str(), "harbell-test-client");
        m_env.emplace_back(("HARBELL_" + m_provider.prefix + "_CLIENT_SECRET").c_str(), "harbell+test/secret=&");
        m_env.emplace_back(("HARBELL_" + m_provider.prefix + "_REDIRECT_PORT").c_str(),
                           std::to_string(FreeLoopbackPort()));
        cloud::SetTestTrustedCertificates(TestCertificates::Get().ca);
    }
    void TearDown() override
    {
        ServicesManager::Get().CloseSessions();
        cloud::SetTestTrustedCertificates({});
        cloud::SetTestRequestTimeout(0);
    }

    void StartMock(const std::string& mode, const std::string& client = {})
    {
        std::string error;
        m_mock = OAuthMockServer::Start(m_provider.authorizePath, m_provider.tokenPath, mode, error, client);
        ASSERT_TRUE(m_mock) << error;
        for (const std::string& origin : m_provider.signInOrigins)
            m_env.emplace_back(origin.c_str(), m_mock->Origin());
    }

    bool HasMessage(const std::string& text) const { return CountMessages(text) > 0; }
    int CountMessages(const std::string& text) const
    {
        int count = 0;
        for (const Notification& n : Notifications())
            count += n.Message.utf8_string() == text;
        return count;
    }
    bool WaitForMessage(const std::string& text)
    {
        return WaitUntil([&] { return HasMessage(text); });
    }

    // A listed job (its account completed by `account`) with a recorded backup of `size` bytes.
    template <class Complete>
    Job JobWithBackup(const wxString& title, std::size_t size, wxString& archive, Complete account)
    {
        Job job = MakeJob(title);
        account(job);
        m_content = RandomBytes(size, 7);
        const fs::path path =
            m_home.Home() / "destination" / ("_f" + title.utf8_string() + "_16-12-2026-10-00-00.zip");
        WriteFile(path, m_content);
        archive = FromFsPath(path);
        BackupEngine::Get().SaveBackupInfo(job, LocalTime(2026, 12, 16, 10, 0, 0), archive, "Full", size, "Local",
                                           false, false, false, false, false);
        return ListJob(job);
    }

    // The backup's entry in the job's catalogue: uploaded to the fixture's service.
    bool Uploaded(const Job& job, const wxString& archive)
    {
        Job loaded = JobManager::Get().GetJob(job.Title);
        BackupEngine::Get().LoadBackupInfo(loaded);
        for (const auto& [created, entry] : loaded.Backups)
            if (entry.Path == archive) {
                switch (m_provider.service) {
                case StorageService::Dropbox: return entry.UploadedToDropbox;
                case StorageService::PCloud: return entry.UploadedToPCloud;
                case StorageService::GoogleDrive: return entry.UploadedToGoogleDrive;
                case StorageService::OneDrive: return entry.UploadedToOneDrive;
                default: return false;
                }
            }
        return false;
    }

    bool WaitForSignIn(const wxString& title)
    {
        return WaitUntil([&] {
            auto session = ServicesManager::Get().FindSession(m_provider.service, title);
            return session && session->IsSignedIn();
        });
    }

    // Routes the backup after a run, waits for the sign-in and routes the paused upload.
    void UploadAfterSignIn(const Job& job, const wxString& archive)
    {
        ServicesManager::Get().UploadBackup(job, archive, job.Title);
        ASSERT_TRUE(WaitForSignIn(job.Title));
        ServicesManager::Get().RetryPausedUpload();
    }

    // Requests so far whose path starts with `prefix`.
    std::size_t CountRequests(const std::string& prefix) const
    {
        std::size_t count = 0;
        for (const web::json::value& request : m_fake->Requests())
            count += Text(request, "path").rfind(prefix, 0) == 0;
        return count;
    }

    // Uploads the backup after the sign-in and cancels it from its window (which follows the
    // upload's run) while the fake holds the first request to `held` (a path, or a prefix
    // ending in "/"); then lets it go.
    void UploadAndCancelAt(const Job& job, const wxString& archive, const std::string& held)
    {
        ServicesManager::Get().UploadBackup(job, archive, job.Title);
        ASSERT_TRUE(WaitForSignIn(job.Title));
        const std::size_t before = CountRequests(held);
        m_fake->SetControl(R"({"hold":{")" + held + R"(":"go"}})");
        ServicesManager::Get().RetryPausedUpload();
        CloudStorageEngine::Get().ServeStartedUpload();  // the pump lists the upload
        ASSERT_TRUE(WaitUntil([&] { return CountRequests(held) > before; }));
        const std::vector<std::shared_ptr<::Run>> shown = m_windows.Runs();
        ASSERT_EQ(shown.size(), 1u) << "the upload asked for its window";
        const std::shared_ptr<::Run> run = shown.back();
        ASSERT_TRUE(run);
        EXPECT_EQ(run->Kind(), RunKind::Upload);
        EXPECT_EQ(run->JobTitle(), job.Title);
        run->Cancel();
        m_fake->Release("go");
    }

    // After a cancelled upload: told as such and never as failed, not recorded, its
    // operation and activity ended.
    void ExpectCanceled(const char* service, const Job& job, const wxString& archive)
    {
        const std::string canceled =
            std::string(service) + ": Upload of \"" + archive.utf8_string() + "\" canceled.";
        ASSERT_TRUE(WaitForMessage(canceled));
        EXPECT_EQ(CountMessages(canceled), 1);
        for (const Notification& n : Notifications())
            EXPECT_FALSE(n.Message.StartsWith("Failed to upload") || n.Message.StartsWith("Unable to upload"))
                << n.Message;
        EXPECT_FALSE(Uploaded(job, archive));
        EXPECT_TRUE(WaitUntil([] { return CloudStorageEngine::Get().ListedUploadCount() == 0; }));
        EXPECT_TRUE(WaitUntil([] { return BackgroundOperation::Get().GetCount() == 0; }));
        const std::vector<std::shared_ptr<::Run>> shown = m_windows.Runs();
        ASSERT_FALSE(shown.empty());
        const std::shared_ptr<::Run> run = shown.back();
        ASSERT_TRUE(run && run->Outcome().has_value());
        EXPECT_EQ(run->Outcome()->End.Status, OperationStatus::Canceled) << "the window shows the run canceled";
    }

    struct EnvList {
        std::list<ScopedEnvironment> items;
        ~EnvList()  // the latest setting of a name is undone first
        {
            while (!items.empty())
                items.pop_back();
        }
        void emplace_back(const char* name, const std::string& value) { items.emplace_back(name, value); }
    } m_env;
    Provider m_provider;
    TestBrowser m_browser;
    ScopedInstance<SignInPage> m_useBrowser{m_browser};
    std::unique_ptr<FakeCloudServer> m_fake;
    // The runs whose upload windows were asked for. Any thread.
    class ShownUploads final : public UploadWindows {
    public:
        void Open(const std::shared_ptr<::Run>& run) override
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_runs.push_back(run);
        }
        std::vector<std::shared_ptr<::Run>> Runs() const
        {
            std::lock_guard<std::mutex> guard(m_lock);
            return m_runs;
        }

    private:
        mutable std::mutex m_lock;
        std::vector<std::shared_ptr<::Run>> m_runs;
    } m_windows;
    ScopedInstance<UploadWindows> m_useWindows{m_windows};
    std::unique_ptr<OAuthMockServer> m_mock;
    std::string m_content;
};
