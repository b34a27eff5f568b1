#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/jobs/Job.h"
#include "core/jobs/JobProperties.h"
#include "tests/support/TestSupport.h"

namespace {

std::map<std::string, wxString> Rows(const Job& job)
{
    std::map<std::string, wxString> rows;
    for (const JobPropertyRow& row : JobPropertyRows(job))
        rows[row.Label] = row.Value;
    return rows;
}

TEST(JobPropertiesTest, RowsComeInTheirOrder)
{
    std::vector<std::string> labels;
    for (const JobPropertyRow& row : JobPropertyRows(Job()))
        labels.push_back(row.Label);
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Source Size", "Files in Source", "Total Schedules", "Backups Available", "Events Set",
                          "Connected Devices", "Pre-Backup Actions", "Post-Backup Actions", "Encrypting Backups",
                          "Backups Size", "Uploading to Dropbox", "Uploading to pCloud", "Uploading to Google Drive",
                          "Uploading to OneDrive", "Uploading to FTP"}));
}

TEST(JobPropertiesTest, EventsText)
{
    const struct {
        bool Startup, Power, Device;
        const char* Text;
    } cases[] = {
        {false, false, false, "None"},          {false, false, true, "Device"},
        {true, false, true, "Startup,Device"},  {true, true, true, "Startup,Power,Device"},
        {false, true, false, "Power"},
    };
    for (const auto& c : cases) {
        Job job;
        job.RunOnSystemStartup = c.Startup;
        job.RunOnPowerResumed = c.Power;
        job.RunOnDeviceConnected = c.Device;
        EXPECT_EQ(JobEventsText(job), c.Text);
        EXPECT_EQ(Rows(job)["Events Set"], c.Text);
    }
}

TEST(JobPropertiesTest, SourceRowsWhileTheScanRunsAndWhenEmpty)
{
    Job job;
    job.SourceSize = -1;
    job.SourceFileCount = 12;
    EXPECT_EQ(Rows(job)["Source Size"], "Checking.");
    EXPECT_EQ(Rows(job)["Files in Source"], "Checking.");
    job.SourceSize = 0;
    job.SourceFileCount = 0;
    EXPECT_EQ(Rows(job)["Source Size"], "0 bytes");
    EXPECT_EQ(Rows(job)["Files in Source"], "0");
    job.SourceSize = 3 << 20;
    job.SourceFileCount = 1234567;
    EXPECT_EQ(Rows(job)["Source Size"], "3.0 MB");
    EXPECT_EQ(Rows(job)["Files in Source"], "1,234,567");
}

// Disabled schedules count; every catalogue entry counts as available, while the size
// adds up only the backups still on disk.
TEST(JobPropertiesTest, CountsAndTheSizeOfBackupsStillOnDisk)
{
    TempDir dir;
    const fs::path present = dir.Path() / "present.zip";
    WriteFile(present, std::string(2048, 'x'));
    Job job;
    job.BackupSchedules.resize(2);
    job.BackupSchedules[1].Enabled = false;
    job.TestSchedules.resize(1);
    job.StorageDevices.resize(3);
    job.PreBackupActions.resize(1);
    job.PostBackupActions.resize(4);
    job.EncryptBackups = true;
    BackupEntry kept;
    kept.Path = wxString::FromUTF8(present.string());
    kept.Size = 2048;
    BackupEntry gone;
    gone.Path = wxString::FromUTF8((dir.Path() / "deleted.zip").string());
    gone.Size = 1 << 20;
    job.Backups[wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0)] = kept;
    job.Backups[wxDateTime(2, wxDateTime::Jan, 2024, 10, 0, 0)] = gone;

    auto rows = Rows(job);
    EXPECT_EQ(rows["Total Schedules"], "3");
    EXPECT_EQ(rows["Connected Devices"], "3");
    EXPECT_EQ(rows["Pre-Backup Actions"], "1");
    EXPECT_EQ(rows["Post-Backup Actions"], "4");
    EXPECT_EQ(rows["Encrypting Backups"], "Yes");
    EXPECT_EQ(rows["Backups Available"], "2");
    EXPECT_EQ(rows["Backups Size"], "2.0 KB");

    fs::remove(present);
    rows = Rows(job);
    EXPECT_EQ(rows["Backups Available"], "2");
    EXPECT_EQ(rows["Backups Size"], "0 bytes");
    EXPECT_EQ(Rows(Job())["Encrypting Backups"], "No");
}

// An upload target counts when its account is linked, whether or not it is enabled.
TEST(JobPropertiesTest, UploadTargets)
{
    auto linked = [](CloudAccount& account) {
        account.DisplayName = "Ann";
        account.Email = "ann@example.org";
        account.AccessToken = "token";
        account.Enabled = false;
    };
    const struct {
        const char* Case;
        const char* Row;
        std::function<void(Job&)> Set;
        const char* Value;
    } cases[] = {
        {"nothing", "Uploading to Dropbox", [](Job&) {}, "No"},
        {"linked, not enabled", "Uploading to Dropbox", [&](Job& j) { linked(j.Dropbox); }, "Yes"},
        {"no token", "Uploading to Dropbox",
         [&](Job& j) { linked(j.Dropbox); j.Dropbox.AccessToken.clear(); }, "No"},
        {"linked", "Uploading to pCloud", [&](Job& j) { linked(j.pCloud); }, "Yes"},
        {"no e-mail", "Uploading to pCloud", [&](Job& j) { linked(j.pCloud); j.pCloud.Email.clear(); }, "No"},
        {"folder, no refresh token", "Uploading to Google Drive",
         [&](Job& j) { linked(j.GoogleDrive); j.GoogleDrive.BackupsBaseFolderId = "f"; }, "Yes"},
        {"no folder", "Uploading to Google Drive", [&](Job& j) { linked(j.GoogleDrive); }, "No"},
        {"folder, no refresh token", "Uploading to OneDrive",
         [&](Job& j) { linked(j.OneDrive); j.OneDrive.BackupsBaseFolderId = "f"; }, "No"},
        {"folder and refresh token", "Uploading to OneDrive",
         [&](Job& j) {
             linked(j.OneDrive);
             j.OneDrive.BackupsBaseFolderId = "f";
             j.OneDrive.RefreshToken = "r";
         },
         "Yes"},
        {"port 0, no password", "Uploading to FTP",
         [](Job& j) {
             j.FTP.RemoteAddress = "127.0.0.1";
             j.FTP.RemoteUser = "ann";
             j.FTP.RemoteFolder = "/b";
         },
         "No"},
        {"port 21, no password", "Uploading to FTP",
         [](Job& j) {
             j.FTP.RemoteAddress = "127.0.0.1";
             j.FTP.RemoteUser = "ann";
             j.FTP.RemoteFolder = "/b";
             j.FTP.RemotePort = 21;
         },
         "Yes"},
        {"port 21, no folder", "Uploading to FTP",
         [](Job& j) {
             j.FTP.RemoteAddress = "127.0.0.1";
             j.FTP.RemoteUser = "ann";
             j.FTP.RemotePort = 21;
         },
         "No"},
    };
    for (const auto& c : cases) {
        Job job;
        c.Set(job);
        EXPECT_EQ(Rows(job)[c.Row], c.Value) << c.Row << ": " << c.Case;
    }
}

}  // namespace
