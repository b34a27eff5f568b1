// The Dropbox session end to end on loopback: the fake sign-in service signs the user in, a fake
// of Dropbox's API over TLS (test authority handed to the client) stores the uploads.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/jobs/JobPrompts.h"
#include "core/remote/cloud/DropboxSession.h"
#include "core/settings/AccountFiles.h"
#include "tests/core/remote/RecordingUploadObserver.h"
#include "tests/core/remote/CloudSessionFixture.h"

namespace {

constexpr std::uint64_t C = DropboxSession::DropboxChunkSize;

// Counts the times the sign-in window is emptied.
class CountingResets final : public HeadlessJobPrompts {
public:
    void ResetAccountSetupPage(int) override { ++resets; }
    std::atomic<int> resets{0};
};

class DropboxTest : public CloudSessionFixture {
protected:
    DropboxTest()
        : CloudSessionFixture({"dropbox",
                               "DROPBOX",
                               {"HARBELL_DROPBOX_API_ORIGIN", "HARBELL_DROPBOX_CONTENT_ORIGIN"},
                               {"HARBELL_DROPBOX_WEB_ORIGIN", "HARBELL_DROPBOX_OAUTH_ORIGIN"},
                               "/1/oauth2/authorize",
                               "/1/oauth2/token",
                               StorageService::Dropbox})
    {
    }

    Job JobWithBackup(const wxString& title, std::size_t size, wxString& archive)
    {
        return CloudSessionFixture::JobWithBackup(title, size, archive, [&](Job& job) {
            job.Dropbox.DisplayName = "Ada Lovelace";
            job.Dropbox.Email = "ada@example.com";
            job.Dropbox.AccessToken = "stored-token-" + title;
        });
    }
    bool UploadedToDropbox(const Job& job, const wxString& archive) { return Uploaded(job, archive); }
};

}  // namespace

TEST_F(DropboxTest, LinksANewAccountThroughTheRedirectFlowAndStoresItsTokenProtected)
{
    StartMock("normal");
    ServicesManager::Get().StartDropboxSession(CloudAccount{}, "");
    EXPECT_TRUE(HasMessage("Error: Dropbox link could not be verified. Restarting link process."));
    ASSERT_EQ(m_browser.Shown().size(), 1u);
    const web::uri page(m_browser.Shown()[0]);
    const auto query = web::uri::split_query(page.query());
    EXPECT_EQ(page.path(), "/1/oauth2/authorize");
    EXPECT_EQ(query.at("response_type"), "code");
    EXPECT_EQ(query.at("client_id"), "harbell-test-client");
    EXPECT_EQ(query.at("code_challenge_method"), "S256");
    EXPECT_GE(query.at("state").size(), 40u);
    EXPECT_EQ(query.count("access_type"), 0u);

    EXPECT_EQ(TestBrowser::Follow(m_browser.Shown()[0]), 200);
    ASSERT_TRUE(WaitForMessage("Dropbox account linked: Ada Lovelace \"ada@example.com\""));
    ASSERT_TRUE(WaitUntil([&] { return m_fake->RequestsTo("/2/files/create_folder_v2").size() == 1; }));

    const std::vector<CloudAccount> accounts = LoadDropboxAccounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].DisplayName, "Ada Lovelace");
    EXPECT_EQ(accounts[0].Email, "ada@example.com");
    const std::string token = accounts[0].AccessToken.utf8_string();
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(ReadAll(ToFsPath(GetSettingsFolder()) / "dropbox.cfg").find(token), std::string::npos);

    // The code went to the token endpoint with the client's basic authentication and the
    // PKCE verifier; the account query carried the new token, and the folder came after it.
    const auto tokens = m_mock->TokenRequests();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].at("grant_type").as_string(), "authorization_code");
    EXPECT_TRUE(tokens[0].at("basic").as_bool());
    EXPECT_TRUE(tokens[0].at("verifier").as_bool());
    const auto requests = m_fake->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Text(requests[0], "path"), "/2/users/get_current_account");
    EXPECT_EQ(Text(requests[0], "authorization"), "Bearer " + token);
    EXPECT_EQ(Text(requests[1], "body"), R"({"autorename":false,"path":"/Harbell"})");

    // The listener closed with the attempt: the same redirect finds nobody.
    EXPECT_EQ(TestBrowser::Follow(m_browser.Shown()[0]), 0);
    // A linking session never signs in.
    EXPECT_FALSE(ServicesManager::Get().FindSession(StorageService::Dropbox, "")->IsSignedIn());
}

TEST_F(DropboxTest, RefusedOrForgedSignInsStoreNothing)
{
    const char* const kAppRefused =
        "Error: Dropbox did not accept the app id or secret. Enter them again and link the account anew.";
    const struct {
        const char* mode;
        const char* client;   // the only client the token endpoint accepts; empty: any
        const char* message;  // expected notification, or null
        bool exchanged;       // the token endpoint was asked
        bool appRefused;      // the sign-in page was told the service refused the app
        int resets;           // the sign-in window emptied by the redirect's handling
    } kCases[] = {
        {"deny", "", "Authorization failed. User denied access.", false, false, 1},
        {"badstate", "", nullptr, false, false, 1},
        {"nocode", "", nullptr, false, false, 0},
        {"token400", "", nullptr, true, false, 1},
        // The page that asks for the app again deals with the window: emptying it later
        // could hide the next attempt's page.
        {"normal", "another-client", kAppRefused, true, true, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mode + std::string(" ") + c.client);
        Logger::Get().ClearNotifications();
        CountingResets prompts;
        ScopedInstance<JobPrompts> usePrompts{prompts};
        const std::size_t refused = m_browser.Refused().size();
        StartMock(c.mode, c.client);
        const std::size_t shown = m_browser.Shown().size();
        ServicesManager::Get().StartDropboxSession(CloudAccount{}, "");
        ASSERT_EQ(m_browser.Shown().size(), shown + 1);
        EXPECT_EQ(TestBrowser::Follow(m_browser.Shown().back()), 200);
        if (c.message) {
            EXPECT_TRUE(WaitForMessage(c.message));
        }
        if (c.exchanged) {
            EXPECT_TRUE(WaitUntil([&] { return m_mock->TokenRequests().size() == 1; }));
        } else {
            EXPECT_TRUE(m_mock->TokenRequests().empty());
        }
        EXPECT_TRUE(LoadDropboxAccounts().empty());
        EXPECT_TRUE(m_fake->Requests().empty());
        EXPECT_EQ(m_browser.Refused().size(), refused + (c.appRefused ? 1 : 0));
        if (c.resets)
            EXPECT_TRUE(WaitUntil([&] { return prompts.resets == c.resets; }));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a late reset would come now
        EXPECT_EQ(prompts.resets, c.resets);
        if (c.appRefused) {
            // The attempt is over: its listener has closed, so a new link can open the port.
            EXPECT_EQ(TestBrowser::Follow(m_browser.Shown().back()), 0);
            ServicesManager::Get().StartDropboxSession(CloudAccount{}, "");
            EXPECT_EQ(m_browser.Shown().size(), shown + 2);
        }
    }
}

TEST_F(DropboxTest, EachLinkIsAFreshAttemptThatAnEarlierPageCannotAnswer)
{
    StartMock("normal");
    ServicesManager& services = ServicesManager::Get();
    services.StartDropboxSession(CloudAccount{}, "");
    services.StartDropboxSession(CloudAccount{}, "");
    ASSERT_EQ(m_browser.Shown().size(), 2u);
    const auto first = web::uri::split_query(web::uri(m_browser.Shown()[0]).query());
    const auto second = web::uri::split_query(web::uri(m_browser.Shown()[1]).query());
    EXPECT_NE(first.at("state"), second.at("state"));
    EXPECT_NE(first.at("code_challenge"), second.at("code_challenge"));

    // The first page's redirect reaches the second attempt's listener and is refused.
    EXPECT_EQ(TestBrowser::Follow(m_browser.Shown()[0]), 200);
    EXPECT_TRUE(m_mock->TokenRequests().empty());
    EXPECT_EQ(TestBrowser::Follow(m_browser.Shown()[1]), 200);
    EXPECT_TRUE(WaitUntil([] { return LoadDropboxAccounts().size() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return m_fake->RequestsTo("/2/files/create_folder_v2").size() == 1; }));
}

// A program started while a sign-in is pending (the sign-in window's browser processes, a
// job's command) does not keep the redirect port once the attempt is over.
TEST_F(DropboxTest, AProgramStartedDuringASignInDoesNotKeepTheRedirectPort)
{
    StartMock("normal");
    ServicesManager::Get().StartDropboxSession(CloudAccount{}, "");
    ASSERT_EQ(m_browser.Shown().size(), 1u);
    // The pipe's write end closes when the child has started its program, which is when
    // close-on-exec descriptors leave it.
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(started[1]);
    char none;
    while (::read(started[0], &none, 1) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
    ASSERT_GT(child, 0);
    ServicesManager::Get().StartDropboxSession(CloudAccount{}, "");  // closes the first attempt's listener
    EXPECT_EQ(m_browser.Shown().size(), 2u) << "the next link opens the port again";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(DropboxTest, ABusyRedirectPortIsReportedAndNoSessionIsKept)
{
    SilentListener holder;
    ScopedEnvironment port("HARBELL_DROPBOX_REDIRECT_PORT", std::to_string(holder.Port()));
    StartMock("normal");
    ServicesManager::Get().StartDropboxSession(CloudAccount{}, "");
    const std::string expected = "Error: Port " + std::to_string(holder.Port()) +
                                 " is in use. Ensure that no other application is using port " +
                                 std::to_string(holder.Port()) + ".";
    EXPECT_TRUE(HasMessage(expected));
    EXPECT_TRUE(m_browser.Shown().empty());
}

TEST_F(DropboxTest, BackupsArriveByteIdenticalInOneRequestOrInChunks)
{
    const struct {
        std::size_t size;
        std::vector<std::string> paths;  // requests after the sign-in, in order
        std::vector<std::uint64_t> lengths;
    } kCases[] = {
        {0, {"/2/files/upload"}, {0}},
        {C - 1, {"/2/files/upload"}, {C - 1}},
        {C,
         {"/2/files/upload_session/start", "/2/files/upload_session/finish"},
         {C, 0}},
        {1300000,
         {"/2/files/upload_session/start", "/2/files/upload_session/append_v2", "/2/files/upload_session/finish"},
         {C, C, 1300000 - 2 * C}},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        wxString archive;
        const Job job = JobWithBackup(wxString::Format("Daily %d", ++n), c.size, archive);
        const std::size_t before = m_fake->Requests().size();
        UploadAfterSignIn(job, archive);
        const fs::path stored =
            m_fake->FilesRoot() / "Harbell" / job.Title.utf8_string() / ToFsPath(GetLastPathComponent(archive));
        ASSERT_TRUE(WaitForMessage("Dropbox: File: \"" + archive.utf8_string() + "\" uploaded successfully."));
        EXPECT_TRUE(ReadAll(stored) == m_content) << "stored copy differs";
        EXPECT_TRUE(UploadedToDropbox(job, archive));

        auto requests = m_fake->Requests();
        requests.erase(requests.begin(), requests.begin() + static_cast<long>(before));
        ASSERT_EQ(requests.size(), c.paths.size() + 1);
        EXPECT_EQ(Text(requests[0], "path"), "/2/users/get_current_account");
        for (std::size_t i = 0; i < c.paths.size(); ++i) {
            const auto& r = requests[i + 1];
            EXPECT_EQ(Text(r, "path"), c.paths[i]);
            EXPECT_EQ(r.at("length").as_number().to_uint64(), c.lengths[i]);
            EXPECT_EQ(Text(r, "authorization"), "Bearer " + job.Dropbox.AccessToken.utf8_string());
        }
        const std::string remote = "/Harbell/" + job.Title.utf8_string() + "/" +
                                   GetLastPathComponent(archive).utf8_string();
        if (c.paths.size() == 1)
            EXPECT_EQ(Text(requests[1], "api_arg"),
                      R"({"autorename":false,"mode":"add","mute":false,"path":")" + remote + "\"}");
        else
            EXPECT_EQ(Text(requests.back(), "api_arg")
                          .rfind(R"({"commit":{"autorename":true,"mode":"add","mute":false,"path":")" + remote +
                                     R"("},"cursor":{"offset":)" + std::to_string(c.size - c.lengths.back()) +
                                     R"(,"session_id":"session-)",
                                 0),
                      0u);
    }
}

TEST_F(DropboxTest, FailedUploadsAreReportedWithTheStepsNumberAndEndTheirOperation)
{
    const struct {
        const char* name;
        std::size_t size;
        const char* control;
        int timeout;  // seconds; 0: the normal one
        std::vector<std::string> warnings;
    } kCases[] = {
        {"single upload answered 500", 1000, R"({"status":{"/2/files/upload":500}})", 0,
         {"Failed to upload backup to Dropbox. Error: 251."}},
        {"single upload never answered", 1000, R"({"stall":{"/2/files/upload":30}})", 2,
         {"Failed to upload backup to Dropbox. Error: 251."}},
        {"start answered 400", C + 10, R"({"status":{"/2/files/upload_session/start":400}})", 0,
         {"Failed to upload backup to Dropbox. Error: 447."}},
        {"finish answered 409", C + 10, R"({"status":{"/2/files/upload_session/finish":409}})", 0,
         {"Failed to upload backup to Dropbox. Error: 383."}},
        // The lost chunk is not sent again: the finish then carries a wrong offset.
        {"connection dropped during an append", 3 * C, R"({"drop":{"/2/files/upload_session/append_v2":1}})", 0,
         {"Failed to upload backup to Dropbox. Error: 431.", "Failed to upload backup to Dropbox. Error: 383."}},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        wxString archive;
        const Job job = JobWithBackup(wxString::Format("Failing %d", ++n), c.size, archive);
        cloud::SetTestRequestTimeout(0);
        ServicesManager::Get().UploadBackup(job, archive, job.Title);
        ASSERT_TRUE(WaitUntil([&] {
            auto session = ServicesManager::Get().FindSession(StorageService::Dropbox, job.Title);
            return session && session->IsSignedIn();
        }));
        m_fake->SetControl(c.control);
        cloud::SetTestRequestTimeout(c.timeout);
        ServicesManager::Get().RetryPausedUpload();
        CloudStorageEngine::Get().ServeStartedUpload();  // the pump lists the upload
        ASSERT_TRUE(WaitForMessage(c.warnings.back()));
        for (const std::string& warning : c.warnings)
            EXPECT_EQ(CountMessages(warning), 1) << warning;
        EXPECT_FALSE(HasMessage("Dropbox: File: \"" + archive.utf8_string() + "\" uploaded successfully."));
        EXPECT_FALSE(UploadedToDropbox(job, archive));
        EXPECT_TRUE(WaitUntil([] { return CloudStorageEngine::Get().ListedUploadCount() == 0; }));
        EXPECT_EQ(BackgroundOperation::Get().GetCount(), 0u);
        m_fake->SetControl("{}");
    }
}

TEST_F(DropboxTest, ACancelledUploadSendsNoFurtherChunkAndEndsCanceled)
{
    Logger::Get().ClearNotifications();
    wxString archive;
    const Job job = JobWithBackup("Cancelled", 3 * C, archive);
    UploadAndCancelAt(job, archive, "/2/files/upload_session/start");
    ExpectCanceled("Dropbox", job, archive);
    EXPECT_TRUE(m_fake->RequestsTo("/2/files/upload_session/append_v2").empty());
    EXPECT_TRUE(m_fake->RequestsTo("/2/files/upload_session/finish").empty());
}

TEST_F(DropboxTest, SignInFailuresLeaveTheSessionSignedOutAndSayUploadsWillNotHappen)
{
    const struct {
        const char* name;
        const char* control;
        bool untrusted;
    } kCases[] = {
        {"expired token", R"({"expired":["stored-token-Expired"]})", false},
        {"account query answered 503", R"({"status":{"/2/users/get_current_account":503}})", false},
        {"account query whose answer never ends", R"({"endless":{"/2/users/get_current_account":true}})", false},
        {"certificate from an unknown authority", "{}", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Logger::Get().ClearNotifications();
        std::string error;
        std::unique_ptr<FakeCloudServer> fake = FakeCloudServer::Start("dropbox", error, c.untrusted);
        ASSERT_TRUE(fake) << error;
        ScopedEnvironment api("HARBELL_DROPBOX_API_ORIGIN", fake->Origin());
        fake->SetControl(c.control);
        CloudAccount account{true, "Ada Lovelace", "ada@example.com", "stored-token-Expired"};
        const wxString title = wxString::FromUTF8(c.name);
        ServicesManager::Get().StartDropboxSession(account, title);
        EXPECT_TRUE(WaitForMessage("Unable to sign into Dropbox. Backups won't be uploaded."));
        EXPECT_FALSE(ServicesManager::Get().FindSession(StorageService::Dropbox, title)->IsSignedIn());
        EXPECT_EQ(fake->Requests().size(), c.untrusted ? 0u : 1u);
    }
}

TEST_F(DropboxTest, APausedUploadIsRetriedForItsOwnServiceOnly)
{
    SilentListener closedServer;
    const int port = closedServer.Port();
    closedServer.Close();
    wxString archive;
    Job job = JobWithBackup("Both", 1000, archive);
    job.FTP = FTPAccount{false, "127.0.0.1", "user", "pw", "/backups/", port, 1};
    ServicesManager& services = ServicesManager::Get();
    services.UploadBackup(job, archive, job.Title);
    EXPECT_TRUE(HasMessage("Not signed into Dropbox. Backup upload paused for: \"" + archive.utf8_string() + "\"."));
    EXPECT_EQ(services.PausedUploadCount(), 1u);
    services.GetThreadFactory().WaitForAll();
    // A second run of the same backup waits once only.
    services.UploadBackup(job, archive, job.Title);
    EXPECT_EQ(services.PausedUploadCount(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return services.FindSession(StorageService::Dropbox, job.Title)->IsSignedIn(); }));
    services.RetryPausedUpload();
    ASSERT_TRUE(WaitForMessage("Dropbox: File: \"" + archive.utf8_string() + "\" uploaded successfully."));
    services.GetThreadFactory().WaitForAll();
    int ftpAttempts = 0;
    for (const Notification& n : Notifications())
        ftpAttempts += n.Message.StartsWith("FTP: Uploading backup:");
    EXPECT_EQ(ftpAttempts, 2);  // one per routed run, none for the retry
    EXPECT_EQ(services.PausedUploadCount(), 0u);
}

TEST(CloudStorageEngine, AnUploadFinishedBeforeThePumpListsItEndsWhenListed)
{
    CloudStorageEngine& engine = CloudStorageEngine::Get();
    while (engine.StartedUploadCount() > 0)  // uploads of earlier tests
        engine.ServeStartedUpload();
    const std::size_t listed = engine.ListedUploadCount();
    RecordingUploadObserver observer;
    const auto upload = [](const char* job, const char* file) {
        return std::make_shared<UploadRun>("Dropbox", std::make_shared<::Run>(RunKind::Upload, job), file);
    };
    const std::shared_ptr<UploadRun> quick = upload("Quick", "/b/quick.zip");
    const std::shared_ptr<UploadRun> slow = upload("Slow", "/b/slow.zip");
    const std::uint64_t early = engine.AddStartedUpload("Dropbox", quick);
    const std::uint64_t later = engine.AddStartedUpload("Dropbox", slow);
    EXPECT_NE(early, later);
    engine.FinishUpload(early, OperationStatus::Successful);
    engine.ServeStartedUpload();
    EXPECT_EQ(engine.ListedUploadCount(), listed);
    engine.ServeStartedUpload();
    EXPECT_EQ(engine.ListedUploadCount(), listed + 1);
    EXPECT_EQ(engine.StartedUploadCount(), 0u);
    engine.FinishUpload(later, OperationStatus::Failed);
    EXPECT_EQ(engine.ListedUploadCount(), listed);

    // A cancelled upload that then fails ends Canceled; a second finish tells nothing.
    const std::shared_ptr<UploadRun> stopped = upload("Stopped", "/b/stopped.zip");
    const std::uint64_t cancelled = engine.AddStartedUpload("Dropbox", stopped);
    stopped->GetRun()->Cancel();  // its window's Cancel
    EXPECT_TRUE(engine.IsCancelRequested(cancelled));
    EXPECT_FALSE(engine.IsCancelRequested(later));
    engine.FinishUpload(cancelled, OperationStatus::Failed);
    engine.FinishUpload(cancelled, OperationStatus::Failed);
    engine.ServeStartedUpload();
    EXPECT_EQ(engine.ListedUploadCount(), listed);

    // Each end once, as it happened, whether or not the pump had listed the upload.
    struct End {
        const char* job;
        const char* file;
        OperationStatus status;
    };
    const End expected[] = {{"Quick", "/b/quick.zip", OperationStatus::Successful},
                            {"Slow", "/b/slow.zip", OperationStatus::Failed},
                            {"Stopped", "/b/stopped.zip", OperationStatus::Canceled}};
    std::vector<UploadResult> ended = observer.Finished();
    std::erase_if(ended, [](const UploadResult& end) {  // a late end of an earlier test's upload
        return end.jobTitle != "Quick" && end.jobTitle != "Slow" && end.jobTitle != "Stopped";
    });
    ASSERT_EQ(ended.size(), std::size(expected));
    for (std::size_t i = 0; i < ended.size(); ++i) {
        SCOPED_TRACE(expected[i].job);
        EXPECT_EQ(ended[i].service, "Dropbox");
        EXPECT_EQ(ended[i].jobTitle, expected[i].job);
        EXPECT_EQ(ended[i].file, expected[i].file);
        EXPECT_EQ(ended[i].status, expected[i].status);
    }
    // Each run and typed result ended the same way.
    const std::shared_ptr<UploadRun> uploads[] = {quick, slow, stopped};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].job);
        ASSERT_TRUE(uploads[i]->GetRun()->Outcome().has_value());
        EXPECT_EQ(uploads[i]->GetRun()->Outcome()->End.Status, expected[i].status);
        EXPECT_EQ(uploads[i]->Result().get().status, expected[i].status);
        EXPECT_EQ(uploads[i]->Result().get().file, expected[i].file);
    }
    EXPECT_FALSE(engine.CancelUpload(cancelled)) << "nothing left to cancel";
}
