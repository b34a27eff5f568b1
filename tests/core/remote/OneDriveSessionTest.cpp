// The OneDrive session end to end on loopback: the fake sign-in service links the account,
// a fake of Microsoft Graph over TLS takes the uploads, the upload sessions' chunks and the
// token renewals.
#include <gtest/gtest.h>

#include "core/common/Formatting.h"
#include "core/remote/cloud/OneDriveSession.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/remote/CloudSessionFixture.h"

namespace {

constexpr std::uint64_t C = OneDriveSession::OneDriveChunkSize;
const std::string kBase = "/v1.0/me/drive/root:/Harbell";

class OneDriveTest : public CloudSessionFixture {
protected:
    OneDriveTest()
        : CloudSessionFixture({"onedrive",
                               "ONEDRIVE",
                               {"HARBELL_MICROSOFT_GRAPH_ORIGIN", "HARBELL_MICROSOFT_LOGIN_ORIGIN"},
                               {"HARBELL_MICROSOFT_LOGIN_ORIGIN"},
                               "/common/oauth2/v2.0/authorize",
                               "/common/oauth2/v2.0/token",
                               StorageService::OneDrive})
    {
    }

    Job JobWithBackup(const wxString& title, std::size_t size, wxString& archive, const char* token = "stored-token",
                      const char* refresh = "refresh-ok")
    {
        return CloudSessionFixture::JobWithBackup(title, size, archive, [&](Job& job) {
            job.OneDrive.DisplayName = "Ada Lovelace";
            job.OneDrive.Email = "5f3c1a2b-user";
            job.OneDrive.AccessToken = token;
            job.OneDrive.RefreshToken = refresh;
            job.OneDrive.BackupsBaseFolderId = "item-1";
        });
    }

    // Where the fake keeps the job's copy of the backup.
    fs::path StoredCopy(const Job& job, const wxString& archive) const
    {
        return m_fake->FilesRoot() / "Harbell" / ReplaceSpacesAndColons(job.Title).utf8_string() /
               ReplaceSpacesAndColons(GetLastPathComponent(archive)).utf8_string();
    }

    std::string Success(const wxString& archive) const
    {
        return "OneDrive: File: \"" + archive.utf8_string() + "\" uploaded successfully.";
    }

    // The requests since `before` whose path starts with `prefix`.
    std::vector<web::json::value> RequestsSince(std::size_t before, const std::string& prefix) const
    {
        std::vector<web::json::value> found;
        const auto all = m_fake->Requests();
        for (std::size_t i = before; i < all.size(); ++i)
            if (Text(all[i], "path").rfind(prefix, 0) == 0)
                found.push_back(all[i]);
        return found;
    }
};

}  // namespace

TEST_F(OneDriveTest, LinksANewAccountAndFindsOrCreatesItsBaseFolder)
{
    StartMock("normal");
    const fs::path accountFile = ToFsPath(GetSettingsFolder()) / "onedrive.cfg";
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "folder exists" : "new folder");
        Logger::Get().ClearNotifications();
        fs::remove(accountFile);
        const std::size_t before = m_fake->Requests().size();
        const std::size_t pages = m_browser.Shown().size();
        ServicesManager::Get().StartOneDriveSession(CloudDriveAccount{}, "");
        EXPECT_TRUE(HasMessage("Error: OneDrive link could not be verified. Restarting link process."));
        ASSERT_EQ(m_browser.Shown().size(), pages + 1);
        const auto query = web::uri::split_query(web::uri(m_browser.Shown().back()).query());
        EXPECT_EQ(web::uri::decode(query.at("scope")), "files.readwrite offline_access");
        EXPECT_EQ(TestBrowser::Follow(m_browser.Shown().back()), 200);
        ASSERT_TRUE(WaitForMessage("OneDrive account linked: Ada Lovelace \"5f3c1a2b-user\"."));
        ASSERT_TRUE(WaitUntil([] {
            const auto accounts = LoadOneDriveAccounts();
            return accounts.size() == 1 && !accounts[0].BackupsBaseFolderId.empty();
        }));
        const CloudDriveAccount stored = LoadOneDriveAccounts()[0];
        EXPECT_EQ(stored.DisplayName, "Ada Lovelace");
        EXPECT_EQ(stored.Email, "5f3c1a2b-user");
        EXPECT_FALSE(stored.AccessToken.empty());
        EXPECT_FALSE(stored.RefreshToken.empty());
        const std::string file = ReadAll(accountFile);
        EXPECT_EQ(file.find(stored.AccessToken.utf8_string()), std::string::npos);
        EXPECT_EQ(file.find(stored.RefreshToken.utf8_string()), std::string::npos);

        const auto created = RequestsSince(before, "/v1.0/me/drive/root/children");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(Text(created[0], "body"),
                  R"({"@microsoft.graph.conflictBehavior":"fail","folder":{"childCount":0},"name":"Harbell"})");
        EXPECT_EQ(RequestsSince(before, kBase).size(), folderExists ? 1u : 0u);
    }
    // Both links name the one folder.
    EXPECT_EQ(LoadOneDriveAccounts()[0].BackupsBaseFolderId.utf8_string().rfind("item-", 0), 0u);
}

TEST_F(OneDriveTest, BackupsArriveByteIdenticalInOneRequestOrInChunksWithoutTheTokenOnTheUploadAddress)
{
    const struct {
        std::size_t size;
        std::vector<std::string> ranges;  // chunk ranges; none: one request
    } kCases[] = {
        {0, {}},
        {C - 1, {}},
        {C, {"bytes 0-524287/524288"}},
        {C + 1, {"bytes 0-524287/524289", "bytes 524288-524288/524289"}},
        {2 * C, {"bytes 0-524287/1048576", "bytes 524288-1048575/1048576"}},
        {1300000, {"bytes 0-524287/1300000", "bytes 524288-1048575/1300000", "bytes 1048576-1299999/1300000"}},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        wxString archive;
        const Job job = JobWithBackup(wxString::Format("Daily: Photos %d", ++n), c.size, archive);
        const std::size_t before = m_fake->Requests().size();
        UploadAfterSignIn(job, archive);
        CloudStorageEngine::Get().ServeStartedUpload();
        ASSERT_TRUE(WaitForMessage(Success(archive)));
        EXPECT_TRUE(ReadAll(StoredCopy(job, archive)) == m_content) << "stored copy differs";
        EXPECT_TRUE(Uploaded(job, archive));
        EXPECT_TRUE(WaitUntil([] { return CloudStorageEngine::Get().ListedUploadCount() == 0; }));
        EXPECT_EQ(BackgroundOperation::Get().GetCount(), 0u);

        const std::string item = kBase + "/Daily__Photos_" + std::to_string(n) + "/" +
                                 ReplaceSpacesAndColons(GetLastPathComponent(archive)).utf8_string();
        const auto graph = RequestsSince(before, kBase);
        ASSERT_EQ(graph.size(), 1u);
        EXPECT_EQ(Text(graph[0], "path"), item + (c.ranges.empty() ? ":/content" : ":/createUploadSession"));
        EXPECT_EQ(Text(graph[0], "authorization"), "Bearer stored-token");
        const auto chunks = RequestsSince(before, "/upload-session/");
        ASSERT_EQ(chunks.size(), c.ranges.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(Text(chunks[i], "content_range"), c.ranges[i]);
            EXPECT_EQ(Text(chunks[i], "authorization"), "");
            EXPECT_EQ(Text(chunks[i], "content_type"), "application/octet-stream");
        }
    }
}

TEST_F(OneDriveTest, FailedUploadsAreReportedAndEndTheirOperation)
{
    const struct {
        const char* name;
        std::size_t size;
        const char* control;
        int timeout;  // seconds; 0: the normal one
        std::vector<std::string> warnings;
        std::size_t chunks;  // chunk requests sent
    } kCases[] = {
        {"single upload answered 507", 1000, R"({"status":{"/v1.0/me/drive/root:/Harbell/":507}})", 0,
         {"Failed to upload backup to OneDrive. Error: 507."}, 0},
        {"session request answered 503", C + 10, R"({"status":{"/v1.0/me/drive/root:/Harbell/":503}})", 0,
         {"Unable to upload backup to OneDrive. Error: 503."}, 0},
        // A failed middle chunk does not stop the loop; the next one no longer fits.
        {"middle chunk answered 500", 3 * C, R"({"status_at":{"/upload-session/":[2,500]}})", 0,
         {"Unable to upload backup to OneDrive. Error: 500.", "Unable to upload backup to OneDrive. Error: 416."},
         3},
        {"connection dropped during a chunk", 3 * C, R"({"drop":{"/upload-session/":2}})", 0,
         {"Unable to upload backup to OneDrive. Error: "}, 2},
        {"single upload never answered", 1000, R"({"stall":{"/v1.0/me/drive/root:/Harbell/":30}})", 2,
         {"Unable to upload backup to OneDrive. Error: "}, 0},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        wxString archive;
        const Job job = JobWithBackup(wxString::Format("Failing %d", ++n), c.size, archive);
        cloud::SetTestRequestTimeout(0);
        ServicesManager::Get().UploadBackup(job, archive, job.Title);
        ASSERT_TRUE(WaitForSignIn(job.Title));
        const std::size_t before = m_fake->Requests().size();
        m_fake->SetControl(c.control);
        cloud::SetTestRequestTimeout(c.timeout);
        ServicesManager::Get().RetryPausedUpload();
        CloudStorageEngine::Get().ServeStartedUpload();
        const auto warned = [&](const std::string& text) {
            int count = 0;
            for (const Notification& notification : Notifications())
                count += notification.Message.utf8_string().rfind(text, 0) == 0;
            return count;
        };
        ASSERT_TRUE(WaitUntil([&] { return warned(c.warnings.back()) > 0; }));
        for (const std::string& warning : c.warnings)
            EXPECT_EQ(warned(warning), 1) << warning;
        EXPECT_FALSE(HasMessage(Success(archive)));
        EXPECT_FALSE(Uploaded(job, archive));
        EXPECT_TRUE(WaitUntil([] { return CloudStorageEngine::Get().ListedUploadCount() == 0; }));
        EXPECT_TRUE(WaitUntil([] { return BackgroundOperation::Get().GetCount() == 0; }));
        EXPECT_EQ(RequestsSince(before, "/upload-session/").size(), c.chunks);
        m_fake->SetControl("{}");
    }
    cloud::SetTestRequestTimeout(0);
}

TEST_F(OneDriveTest, ACancelledUploadSendsNoFurtherChunkAndEndsCanceled)
{
    Logger::Get().ClearNotifications();
    wxString archive;
    const Job job = JobWithBackup("Cancelled", 3 * C, archive);
    UploadAndCancelAt(job, archive, "/upload-session/");
    ExpectCanceled("OneDrive", job, archive);
    EXPECT_EQ(CountRequests("/upload-session/"), 1u) << "the chunk under way only";
}

TEST_F(OneDriveTest, ARefusedTokenIsRenewedOnceWithBothTokensStoredOrTheLinkRestarts)
{
    // Refused at sign-in with a refresh token: one renewal, the new tokens in onedrive.cfg,
    // the sign-in again with the new token, then the backup goes up.
    m_fake->SetControl(R"({"expired":["stored-token"]})");
    wxString archive;
    const Job job = JobWithBackup("Renewed", 1000, archive);
    UploadAfterSignIn(job, archive);
    ASSERT_TRUE(WaitForMessage(Success(archive)));
    EXPECT_TRUE(ReadAll(StoredCopy(job, archive)) == m_content) << "stored copy differs";
    const auto renewals = m_fake->RequestsTo("/common/oauth2/v2.0/token");
    ASSERT_EQ(renewals.size(), 1u);
    EXPECT_EQ(Text(renewals[0], "body"),
              "grant_type=refresh_token&client_id=harbell-test-client&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                  std::string(std::getenv("HARBELL_ONEDRIVE_REDIRECT_PORT")) +
                  "%2F&client_secret=harbell%2Btest%2Fsecret%3D%26&refresh_token=refresh-ok");
    const auto signIns = m_fake->RequestsTo("/v1.0/me/drive");
    ASSERT_EQ(signIns.size(), 2u);
    const std::vector<CloudDriveAccount> accounts = LoadOneDriveAccounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ("Bearer " + accounts[0].AccessToken.utf8_string(), Text(signIns[1], "authorization"));
    EXPECT_EQ(accounts[0].AccessToken.utf8_string().rfind("renewed-", 0), 0u);
    EXPECT_EQ(accounts[0].RefreshToken.utf8_string().rfind("refresh-ok-", 0), 0u);
    EXPECT_EQ(job.OneDrive.AccessToken, "stored-token");  // the job's own copy stays

    // Refused without a refresh token: the link starts again, without a word.
    Logger::Get().ClearNotifications();
    StartMock("normal");
    const Job unrenewable = JobWithBackup("Relinked", 1000, archive, "stored-token", "");
    ServicesManager::Get().StartOneDriveSession(unrenewable.OneDrive, unrenewable.Title);
    ASSERT_TRUE(WaitUntil([&] { return !m_browser.Shown().empty(); }));
    EXPECT_EQ(web::uri(m_browser.Shown().back()).path(), "/common/oauth2/v2.0/authorize");
    EXPECT_FALSE(ServicesManager::Get().FindSession(StorageService::OneDrive, unrenewable.Title)->IsSignedIn());
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].Message, "Signing into OneDrive.");
}
