// The Google Drive session end to end on loopback: the fake sign-in service signs the user in, a
// fake of the Drive API over TLS takes the resumable uploads and renews tokens.
#include <gtest/gtest.h>

#include "core/remote/cloud/GoogleDriveSession.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/remote/CloudSessionFixture.h"

namespace {

class GoogleDriveTest : public CloudSessionFixture {
protected:
    GoogleDriveTest()
        : CloudSessionFixture({"gdrive",
                               "GDRIVE",
                               {"HARBELL_GOOGLE_API_ORIGIN", "HARBELL_GOOGLE_OAUTH_ORIGIN"},
                               {"HARBELL_GOOGLE_ACCOUNTS_ORIGIN", "HARBELL_GOOGLE_TOKEN_ORIGIN"},
                               "/o/oauth2/v2/auth",
                               "/oauth2/v4/token",
                               StorageService::GoogleDrive})
    {
    }

    Job JobWithBackup(const wxString& title, std::size_t size, wxString& archive, const char* token = "stored-token",
                      const char* refresh = "refresh-ok")
    {
        return CloudSessionFixture::JobWithBackup(title, size, archive, [&](Job& job) {
            job.GoogleDrive.DisplayName = "Ada Lovelace";
            job.GoogleDrive.Email = "ada@example.com";
            job.GoogleDrive.AccessToken = token;
            job.GoogleDrive.RefreshToken = refresh;
            job.GoogleDrive.BackupsBaseFolderId = "base-7";
        });
    }
};

}  // namespace

TEST_F(GoogleDriveTest, LinksANewAccountWithBothTokensAndItsBaseFolder)
{
    StartMock("normal");
    ServicesManager::Get().StartGoogleDriveSession(CloudDriveAccount{}, "");
    EXPECT_TRUE(HasMessage("Error: Google Drive link could not be verified. Restarting link process."));
    ASSERT_EQ(m_browser.Shown().size(), 1u);
    const auto query = web::uri::split_query(web::uri(m_browser.Shown()[0]).query());
    EXPECT_EQ(query.at("access_type"), "offline");
    EXPECT_EQ(web::uri::decode(query.at("scope")), m_fake->Origin() + "/auth/drive");
    EXPECT_EQ(TestBrowser::Follow(m_browser.Shown()[0]), 200);
    ASSERT_TRUE(WaitForMessage("Google Drive account linked: Ada Lovelace \"ada@example.com\""));
    ASSERT_TRUE(WaitUntil([] {
        const auto accounts = LoadGoogleDriveAccounts();
        return accounts.size() == 1 && !accounts[0].BackupsBaseFolderId.empty();
    }));
    const CloudDriveAccount stored = LoadGoogleDriveAccounts()[0];
    EXPECT_FALSE(stored.AccessToken.empty());
    EXPECT_FALSE(stored.RefreshToken.empty());
    const std::string file = ReadAll(ToFsPath(GetSettingsFolder()) / "gdrive.cfg");
    EXPECT_EQ(file.find(stored.AccessToken.utf8_string()), std::string::npos);
    EXPECT_EQ(file.find(stored.RefreshToken.utf8_string()), std::string::npos);
    const auto folders = m_fake->RequestsTo("/drive/v3/files");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(Text(folders[0], "body"), R"({"mimeType":"application/vnd.google-apps.folder","name":"Harbell"})");
}

TEST_F(GoogleDriveTest, BackupsArriveWholeInTheBaseFolderAndAnExpiredTokenIsRenewed)
{
    const struct {
        const char* name;
        std::size_t size;
        const char* control;     // before the sign-in
        const char* midControl;  // after the sign-in
        bool stored;
        const char* message;  // when not stored
    } kCases[] = {
        {"small", 1000, "{}", "{}", true, nullptr},
        {"large", 1300000, "{}", "{}", true, nullptr},
        {"expired at sign-in", 1000, R"({"expired":["stored-token"]})", "{}", true, nullptr},
        {"expired during the upload", 1000, "{}", R"({"expired":["stored-token"]})", true, nullptr},
        {"upload answered 503", 1000, "{}", R"({"status":{"/upload-session/":503}})", false,
         "Google Drive: File: \"%s\" upload failed."},
        {"connection dropped", 1000, "{}", R"({"drop":{"/upload/drive/v3/files/":1}})", false,
         "Unable to upload backup to Google Drive. Error: 307."},
        {"upload never answered", 1000, "{}", R"({"stall":{"/upload-session/":30}})", false,
         "Unable to upload backup to Google Drive. Error: 307."},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        m_fake->SetControl(c.control);
        wxString archive;
        const Job job = JobWithBackup(wxString::Format("Daily %d", ++n), c.size, archive);
        ServicesManager::Get().UploadBackup(job, archive, job.Title);
        ASSERT_TRUE(WaitForSignIn(job.Title));
        m_fake->SetControl(c.midControl);
        cloud::SetTestRequestTimeout(std::string(c.midControl).find("stall") != std::string::npos ? 2 : 0);
        ServicesManager::Get().RetryPausedUpload();
        std::string expected = c.stored ? "Google Drive: File: \"" + archive.utf8_string() + "\" uploaded successfully."
                                        : std::string(c.message);
        if (const auto mark = expected.find("%s"); mark != std::string::npos)
            expected.replace(mark, 2, archive.utf8_string());
        ASSERT_TRUE(WaitForMessage(expected));
        EXPECT_EQ(Uploaded(job, archive), c.stored);
        if (c.stored) {
            EXPECT_TRUE(ReadAll(m_fake->FilesRoot() / "base-7" / ToFsPath(GetLastPathComponent(archive))) ==
                        m_content)
                << "stored copy differs";
        }
        EXPECT_TRUE(WaitUntil([] { return BackgroundOperation::Get().GetCount() == 0; }));
        m_fake->SetControl("{}");
    }
    cloud::SetTestRequestTimeout(0);
}

TEST_F(GoogleDriveTest, SignInFailuresLeaveTheSessionSignedOutAndStoreNothing)
{
    // Consent refused on the sign-in page: nothing is exchanged or stored.
    StartMock("deny");
    ServicesManager::Get().StartGoogleDriveSession(CloudDriveAccount{}, "");
    ASSERT_EQ(m_browser.Shown().size(), 1u);
    EXPECT_EQ(TestBrowser::Follow(m_browser.Shown()[0]), 200);
    EXPECT_TRUE(WaitForMessage("Authorization failed. User denied access."));
    EXPECT_TRUE(m_mock->TokenRequests().empty());
    EXPECT_TRUE(LoadGoogleDriveAccounts().empty());

    // A stored account whose sign-in fails: refused with a refresh token the service
    // refuses too, answered 500, or never answered.
    const struct {
        const char* name;
        const char* control;
        const char* refresh;
        int timeout;
    } kCases[] = {
        {"token and renewal refused", R"({"expired":["stored-token"]})", "refresh-refused", 0},
        {"answered 500", R"({"status":{"/drive/v3/about":500}})", "refresh-ok", 0},
        {"never answered", R"({"stall":{"/drive/v3/about":30}})", "refresh-ok", 2},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        m_fake->SetControl(c.control);
        cloud::SetTestRequestTimeout(c.timeout);
        wxString archive;
        const Job job = JobWithBackup(wxString::Format("Refused %d", ++n), 1000, archive, "stored-token", c.refresh);
        ServicesManager::Get().StartGoogleDriveSession(job.GoogleDrive, job.Title);
        ASSERT_TRUE(WaitForMessage("Unable to sign into Google Drive. Backups won't be uploaded."));
        EXPECT_FALSE(ServicesManager::Get().FindSession(StorageService::GoogleDrive, job.Title)->IsSignedIn());
        m_fake->SetControl("{}");
    }
    cloud::SetTestRequestTimeout(0);
}
