// Cloud copies made by the running program: a backup of a job with two cloud accounts is
// uploaded to both (fakes of the providers on loopback), both are recorded in its catalogue
// entry and each upload's window counts what it sent; the window's Cancel stops an upload
// under way, which then reads Canceled and is not recorded.

#include <gtest/gtest.h>

#include <set>

#include <wx/button.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "core/remote/cloud/DropboxSession.h"
#include "interface/app/RunningActivity.h"
#include "interface/progress/UploadDialog.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/interface/LoopbackCloud.h"

using namespace std::chrono_literals;

namespace {

std::set<BackupUploadProgressDialog*> UploadWindows()
{
    std::set<BackupUploadProgressDialog*> windows;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* upload = dynamic_cast<BackupUploadProgressDialog*>(window))
            windows.insert(upload);
    return windows;
}

// The upload window that came up since `before` was taken.
BackupUploadProgressDialog* NewUploadWindow(const std::set<BackupUploadProgressDialog*>& before)
{
    for (BackupUploadProgressDialog* window : UploadWindows())
        if (!before.count(window))
            return window;
    return nullptr;
}

// The job's only backup as its catalogue records it.
BackupEntry RecordedBackup(const wxString& title)
{
    Job job = JobManager::Get().GetJob(title);
    BackupEngine::Get().LoadBackupInfo(job);
    return job.Backups.empty() ? BackupEntry{} : job.Backups.begin()->second;
}

// A manual job over a source of `size` random bytes, with the accounts `accounts` gives it.
template <class Accounts>
Job CloudJob(const std::string& title, std::size_t size, Accounts accounts)
{
    const fs::path root = gui::GetFixture().Root / ("cloud-" + title);
    WriteTree(root / "source", {{"data.bin", RandomBytes(size, 11)}});
    Job job = gui::MakeManualJob(title, root / "source", root / "dest");
    accounts(job);
    EXPECT_TRUE(JobManager::Get().AddJob(job));
    return JobManager::Get().GetJob(wxString::FromUTF8(title));
}

void SetDropbox(Job& job)
{
    job.Dropbox.DisplayName = "Ada Lovelace";
    job.Dropbox.Email = "ada@example.com";
    job.Dropbox.AccessToken = "dropbox-token";
}

// The worker has published its outcome: it no longer runs alongside what follows.
bool Ended(const std::shared_future<BackupOutcome>& backup)
{
    return backup.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool Logged(const std::string& text)
{
    for (const Notification& n : Logger::Get().GetNotifications())
        if (n.Message.utf8_string() == text)
            return true;
    return false;
}

}  // namespace

TEST(CloudUploadTest, ABackupOfAJobWithTwoCloudAccountsIsUploadedToBothAndTheWindowCountsThem)
{
    ASSERT_TRUE(gui::WaitForStartupBackup());
    gui::LoopbackCloud dropbox("dropbox");
    gui::LoopbackCloud onedrive("onedrive");
    ASSERT_TRUE(dropbox.Ready() && onedrive.Ready());
    const Job job = CloudJob("Two Clouds", 1200000, [](Job& job) {
        SetDropbox(job);
        job.OneDrive.DisplayName = "Ada Lovelace";
        job.OneDrive.Email = "5f3c1a2b-user";
        job.OneDrive.AccessToken = "onedrive-token";
        job.OneDrive.RefreshToken = "refresh-ok";
        job.OneDrive.BackupsBaseFolderId = "item-1";
    });
    const auto before = UploadWindows();

    Job run = job;
    const std::shared_future<BackupOutcome> backup = BackupEngine::Get().CreateFullBackup(run);
    ASSERT_TRUE(gui::PumpUntil([&] { return Ended(backup); }, 120s)) << "the backup's worker has ended";
    ASSERT_TRUE(gui::PumpUntil(
        [&] {
            const BackupEntry entry = RecordedBackup(job.Title);
            return entry.UploadedToDropbox && entry.UploadedToOneDrive;
        },
        120s))
        << "Dropbox " << RecordedBackup(job.Title).UploadedToDropbox << ", OneDrive "
        << RecordedBackup(job.Title).UploadedToOneDrive;
    const BackupEntry entry = RecordedBackup(job.Title);
    EXPECT_FALSE(entry.UploadedToPCloud || entry.UploadedToGoogleDrive || entry.UploadedToFTP);
    const std::string archive = fs::path(entry.Path.utf8_string()).filename().string();
    EXPECT_FALSE(dropbox.Api().RequestsTo("/2/files/upload_session/finish").empty()) << "sent in chunks";
    EXPECT_EQ(ReadFile(dropbox.Api().FilesRoot() / "Harbell" / "Two Clouds" / archive), ReadFile(entry.Path.utf8_string()));

    // A window for each upload, following its run: each counts its own copy.
    std::set<BackupUploadProgressDialog*> windows;
    for (BackupUploadProgressDialog* window : UploadWindows())
        if (!before.count(window))
            windows.insert(window);
    ASSERT_EQ(windows.size(), 2u) << "one window per upload";
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(entry.Path.utf8_string()));
    for (BackupUploadProgressDialog* window : windows) {
        ASSERT_TRUE(gui::PumpUntil([&] { return !window->IsUpdating(); }, 30s));
        gui::Settle();
        EXPECT_TRUE(window->IsShown());
        EXPECT_EQ(window->GetBytesText(), wxString::Format("%s uploaded of %s", ShownSize(size), ShownSize(size)));
        EXPECT_EQ(window->GetPercentText(), "100% complete");
        EXPECT_EQ(window->GetHeadingText(), "Completed Successfully");
        window->Hide();
    }
}

TEST(CloudUploadTest, CancelInTheUploadWindowStopsTheUploadWhichIsNotRecorded)
{
    ASSERT_TRUE(gui::WaitForStartupBackup());
    gui::LoopbackCloud dropbox("dropbox");
    ASSERT_TRUE(dropbox.Ready());
    dropbox.Api().SetControl(R"({"hold":{"/2/files/upload_session/start":"go"}})");
    const Job job = CloudJob("Cancelled Cloud", 3 * DropboxSession::DropboxChunkSize, SetDropbox);
    const auto before = UploadWindows();

    Job run = job;
    const std::shared_future<BackupOutcome> backup = BackupEngine::Get().CreateFullBackup(run);
    ASSERT_TRUE(gui::PumpUntil([&] { return Ended(backup); }, 120s)) << "the backup's worker has ended";
    BackupUploadProgressDialog* window = nullptr;
    ASSERT_TRUE(gui::PumpUntil(
        [&] {
            window = NewUploadWindow(before);
            return window && window->IsShown() && !dropbox.Api().RequestsTo("/2/files/upload_session/start").empty();
        },
        120s));
    EXPECT_EQ(window->GetButton()->GetLabel(), "Cancel");
    window->Raise();
    gui::Settle();
    gui::ClickAt(window->GetButton(), window->GetButton()->GetSize().x / 2, window->GetButton()->GetSize().y / 2);
    EXPECT_FALSE(window->IsShown()) << "Cancel closes the window";
    dropbox.Api().Release("go");

    const wxString archive = [&] {
        Job loaded = JobManager::Get().GetJob(job.Title);
        BackupEngine::Get().LoadBackupInfo(loaded);
        return loaded.Backups.empty() ? wxString() : loaded.Backups.begin()->second.Path;
    }();
    ASSERT_FALSE(archive.empty());
    ASSERT_TRUE(gui::PumpUntil([&] { return Logged("Dropbox: Upload of \"" + archive.utf8_string() + "\" canceled."); },
                               60s));
    ASSERT_TRUE(gui::PumpUntil([&] { return !window->IsUpdating(); }, 30s));
    EXPECT_EQ(window->GetHeadingText(), "Canceled");
    EXPECT_NE(window->GetPercentText(), "100% complete");
    EXPECT_FALSE(RecordedBackup(job.Title).UploadedToDropbox);
    EXPECT_TRUE(dropbox.Api().RequestsTo("/2/files/upload_session/finish").empty());
    EXPECT_TRUE(dropbox.Api().RequestsTo("/2/files/upload_session/append_v2").empty());
}
