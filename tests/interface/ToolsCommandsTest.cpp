#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/listbook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

using gui::ExpectMessage;

TEST(ToolsCommandsTest, SettingsExportAndImportRoundTripWithoutThePassword)
{
    TempDir dir;
    ConfigManager& config = ConfigManager::Get();
    config.SetLongSetting(SettingKey::DeleteLogsOlderThan, 45);
    config.SetSetting(SettingKey::ShowLeftPaneBackups, false);
    config.SetSetting(SettingKey::EncryptedBackupPassword, "not in any file");
    const fs::path file = dir / "mine.harbellsettings";
    wxString message;
    wxTEST_DIALOG(gui::Frame()->ExportSettings(), wxExpectModal<wxFileDialog>(wxString::FromUTF8((dir / "mine").string())),
                  ExpectMessage(message));
    EXPECT_EQ(message, "Settings export completed successfully! | Your settings export was successful!");
    ASSERT_TRUE(fs::exists(file)) << "the extension is added";
    const std::string exported = ReadFile(file);
    EXPECT_EQ(exported.find("not in any file"), std::string::npos);
    EXPECT_NE(exported.find("DeleteLogsOlderThan=\"45\""), std::string::npos);

    config.SetLongSetting(SettingKey::DeleteLogsOlderThan, 1);
    config.SetSetting(SettingKey::ShowLeftPaneBackups, true);
    wxTEST_DIALOG(gui::Frame()->ImportSettings(), wxExpectModal<wxFileDialog>(wxString::FromUTF8(file.string())),
                  ExpectMessage(message));
    EXPECT_EQ(message, "Settings import completed successfully! | Your settings import was successful.");
    EXPECT_EQ(config.GetLongSetting(SettingKey::DeleteLogsOlderThan, 0), 45);
    EXPECT_EQ(config.GetStringSetting(SettingKey::EncryptedBackupPassword, ""), "not in any file");
    // The imported left-pane flag is what a later save keeps, whichever page is shown.
    EXPECT_FALSE(config.GetBoolSetting(SettingKey::ShowLeftPaneBackups, true));
    config.SetSetting(SettingKey::ShowLeftPaneBackups, true);
    gui::Frame()->ApplyLeftPaneSettings();

    // A file that is not a settings file changes nothing and says why.
    struct Case {
        const char* file;
        std::string content;
        const char* reason;
    };
    const Case kCases[] = {
        {"broken.harbellsettings", "<Settings><General>", "not well-formed"},
        {"jobs.harbellsettings", "<HarbellJobs><Jobs/></HarbellJobs>", "no Harbell settings"},
        {"deep.harbellsettings", NestedXml("Settings", 300000), "levels"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir / c.file, c.content);
        message.clear();
        wxTEST_DIALOG(gui::Frame()->ImportSettings(),
                      wxExpectModal<wxFileDialog>(wxString::FromUTF8((dir / c.file).string())), ExpectMessage(message));
        EXPECT_NE(message.Find("The settings could not be imported from " + (dir / c.file).string()), wxNOT_FOUND)
            << message;
        EXPECT_NE(message.Find(c.reason), wxNOT_FOUND) << message;
        EXPECT_TRUE(fs::exists(dir / c.file)) << "an import leaves the file alone";
        EXPECT_EQ(config.GetLongSetting(SettingKey::DeleteLogsOlderThan, 0), 45);
    }
    config.SetSetting(SettingKey::EncryptedBackupPassword, wxString());
}

// The backup selected on the Backups page, encrypted and decrypted where it lies.
TEST(ToolsCommandsTest, EncryptAndDecryptTheSelectedBackup)
{
    TempDir dir;
    const fs::path elsewhere = dir / "one-time destination";
    const fs::path backup = elsewhere / "Crypt Job 2026-01-02 Full.zip";
    WriteFile(backup, RandomBytes(5000, 3));
    Job job = gui::MakeManualJob("Crypt Job", dir / "source", dir / "destination");
    ASSERT_TRUE(JobManager::Get().AddJob(job));
    const wxDateTime created(2, wxDateTime::Jan, 2026, 3, 4, 5);
    BackupEngine::Get().SaveBackupInfo(job, created, wxString::FromUTF8(backup.string()), "Full", 5000, "Local",
                                       false, false, false, false, false);
    Job loaded = JobManager::Get().GetJob("Crypt Job");
    JobManager::Get().SetBackupEntry(loaded, created, wxString::FromUTF8(backup.string()), "Full", 5000, "Local",
                                     {false, false, false, false, false});
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, wxString::FromUTF8("pässword"));

    HarbellFrame* frame = gui::Frame();
    auto selectBackup = [&] {
        frame->ShowBackupManagerPage();
        frame->SelectJobInBackupManagerLeftPane("Crypt Job");
        wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
        wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
        jobs->ProcessWindowEvent(changed);
        // The rows are built off the GUI thread and arrive through the event loop.
        ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetBackupList()->GetItemCount() == 1; }, 10s));
        frame->GetBackupList()->SelectRow(0);
    };

    selectBackup();
    EXPECT_EQ(frame->GetSelectedBackupPath(), wxString::FromUTF8(backup.string()));
    frame->ConvertSelectedBackup(false);  // not encrypted: a prompt, nothing on disk
    EXPECT_TRUE(fs::exists(backup));
    frame->ConvertSelectedBackup(true);
    const fs::path encrypted = backup.string() + ".aes";
    EXPECT_TRUE(fs::exists(encrypted)) << "beside the backup, not in the job's folder";
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(JobManager::Get().GetJob("Crypt Job").Backups.begin()->second.Path,
              wxString::FromUTF8(encrypted.string()));

    selectBackup();
    frame->ConvertSelectedBackup(true);  // already encrypted: nothing changes
    EXPECT_TRUE(fs::exists(encrypted));
    frame->ConvertSelectedBackup(false);
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(encrypted));
    EXPECT_EQ(ReadFile(backup), RandomBytes(5000, 3));

    // No backup row: the prompt asks for a job, nothing changes.
    frame->GetBackupList()->UnselectAll();
    frame->ConvertSelectedBackup(true);
    EXPECT_TRUE(fs::exists(backup));
    JobManager::Get().DeleteJob("Crypt Job");
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, wxString());
}

}  // namespace
