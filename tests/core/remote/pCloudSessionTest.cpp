// The pCloud session end to end on loopback: the fake sign-in service signs the user in, a fake
// of pCloud's API over TLS answers errors the way pCloud does (status 200, result not 0).
#include <gtest/gtest.h>

#include "core/remote/cloud/pCloudSession.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/remote/CloudSessionFixture.h"

namespace {

class pCloudTest : public CloudSessionFixture {
protected:
    pCloudTest()
        : CloudSessionFixture({"pcloud",
                               "PCLOUD",
                               {"HARBELL_PCLOUD_API_ORIGIN"},
                               {"HARBELL_PCLOUD_WEB_ORIGIN", "HARBELL_PCLOUD_TOKEN_ORIGIN"},
                               "/oauth2/authorize",
                               "/oauth2_token",
                               StorageService::PCloud})
    {
    }

    Job JobWithBackup(const wxString& title, std::size_t size, wxString& archive, std::int32_t baseFolder = 0)
    {
        return CloudSessionFixture::JobWithBackup(title, size, archive, [&](Job& job) {
            job.pCloud.DisplayName = "ada@example.com";
            job.pCloud.Email = "ada@example.com";
            job.pCloud.AccessToken = "stored-token";
            job.pCloud.BackupsBaseFolderId = baseFolder;
        });
    }
};

}  // namespace

TEST_F(pCloudTest, LinksANewAccountAndStoresItWithItsBaseFolder)
{
    StartMock("normal");
    ServicesManager::Get().StartpCloudSession(pCloudAccount{}, "");
    EXPECT_TRUE(HasMessage("Error: pCloud link could not be verified. Restarting link process."));
    ASSERT_EQ(m_browser.Shown().size(), 1u);
    EXPECT_EQ(TestBrowser::Follow(m_browser.Shown()[0]), 200);
    ASSERT_TRUE(WaitForMessage("pCloud Account linked: \"ada@example.com\""));
    ASSERT_TRUE(WaitUntil([] {
        const auto accounts = LoadPCloudAccounts();
        return accounts.size() == 1 && accounts[0].BackupsBaseFolderId != 0;
    }));
    const pCloudAccount stored = LoadPCloudAccounts()[0];
    EXPECT_EQ(stored.DisplayName, "ada@example.com");
    EXPECT_EQ(stored.Email, "ada@example.com");
    EXPECT_FALSE(stored.AccessToken.empty());
    EXPECT_EQ(ReadAll(ToFsPath(GetSettingsFolder()) / "pcloud.cfg").find(stored.AccessToken.utf8_string()),
              std::string::npos);
    const auto requests = m_fake->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Text(requests[0], "path"), "/userinfo");
    EXPECT_EQ(Text(requests[1], "path"), "/createfolderifnotexists");
    EXPECT_EQ(Text(requests[1], "query"), "path=%2FHarbell&name=Harbell&folderid=0");
}

TEST_F(pCloudTest, BackupsGoWholeIntoTheJobsFolderAndOnlyAResultOfZeroCounts)
{
    const struct {
        const char* name;
        std::size_t size;
        const char* control;
        bool stored;
        const char* message;
    } kCases[] = {
        {"small", 1000, "{}", true, nullptr},
        {"several chunks' worth in one request", 1300000, "{}", true, nullptr},
        {"answered 200 with an error result", 1000, R"({"result":{"/uploadfile":2008}})", false,
         "Failed to upload backup to pCloud. Error: 288."},
        {"answered 500", 1000, R"({"status":{"/uploadfile":500}})", false,
         "Failed to upload backup to pCloud. Error: 288."},
        {"connection dropped", 1000, R"({"drop":{"/uploadfile":1}})", false,
         "Unable to upload backup to pCloud. Error: 294."},
        {"folder request answered 503", 1000, R"({"status":{"/createfolder":503}})", false,
         "pCloud: Failed to create backup folder for job: \"%s\""},
        {"upload never answered", 1000, R"({"stall":{"/uploadfile":30}})", false,
         "Unable to upload backup to pCloud. Error: 294."},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        m_fake->SetControl("{}");
        wxString archive;
        const Job job = JobWithBackup(wxString::Format("Daily %d", ++n), c.size, archive);
        const std::size_t before = m_fake->Requests().size();
        ServicesManager::Get().UploadBackup(job, archive, job.Title);
        ASSERT_TRUE(WaitForSignIn(job.Title));
        m_fake->SetControl(c.control);
        cloud::SetTestRequestTimeout(std::string(c.control).find("stall") != std::string::npos ? 2 : 0);
        ServicesManager::Get().RetryPausedUpload();
        const std::string success = "pCloud: File: \"" + archive.utf8_string() + "\" uploaded successfully.";
        std::string expected = c.stored ? success : c.message;
        if (const auto mark = expected.find("%s"); mark != std::string::npos)
            expected.replace(mark, 2, job.Title.utf8_string());
        ASSERT_TRUE(WaitForMessage(expected));
        EXPECT_EQ(Uploaded(job, archive), c.stored);
        EXPECT_EQ(HasMessage(success), c.stored);
        // The account knows no base folder id (0): the job's folder is made at the root.
        const fs::path file = m_fake->FilesRoot() / job.Title.utf8_string() / ToFsPath(GetLastPathComponent(archive));
        if (c.stored) {
            EXPECT_TRUE(ReadAll(file) == m_content) << "stored copy differs";
            auto requests = m_fake->Requests();
            requests.erase(requests.begin(), requests.begin() + static_cast<long>(before));
            ASSERT_EQ(requests.size(), 3u);
            EXPECT_EQ(Text(requests[1], "path"), "/createfolder");
            EXPECT_EQ(Text(requests[2], "path"), "/uploadfile");
            EXPECT_EQ(requests[2].at("length").as_number().to_uint64(), c.size);
            EXPECT_EQ(Text(requests[2], "authorization"), "Bearer stored-token");
            // The job's file keeps the id of its new folder.
            EXPECT_NE(JobManager::Get().GetJob(job.Title).pCloud.FolderId, 0);
        }
        EXPECT_TRUE(WaitUntil([] { return BackgroundOperation::Get().GetCount() == 0; }));
    }
    cloud::SetTestRequestTimeout(0);
}

TEST_F(pCloudTest, ASignInRefusedInTheResultLeavesTheSessionSignedOut)
{
    m_fake->SetControl(R"({"expired":["stored-token"]})");
    pCloudAccount account;
    account.DisplayName = account.Email = "ada@example.com";
    account.AccessToken = "stored-token";
    ServicesManager::Get().StartpCloudSession(account, "Refused");
    EXPECT_TRUE(WaitForMessage("Unable to sign into pCloud. Backups won't be uploaded."));
    EXPECT_FALSE(ServicesManager::Get().FindSession(StorageService::PCloud, "Refused")->IsSignedIn());
}
