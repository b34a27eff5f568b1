#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RunWindows.h"
#include "tests/core/foundation/FoundationFakes.h"

using fakes::FakeUploadWindow;
using Calls = std::vector<std::string>;

namespace {

class LoggerTest : public UiFixture {};

}  // namespace

TEST_F(LoggerTest, SilentModeCreatesAndUpdatesWindowsButNeverShowsThem)
{
    ConfigManager::Get().SetSetting(SettingKey::SilentMode, true);
    Logger& logger = Logger::Get();
    RunWindows& windows = RunWindows::Get();

    windows.OpenBackupDialog("Photos", "first");
    windows.OpenBackupDialog("Photos", "second");
    windows.OpenRestoreDialog("Photos", "restore");
    windows.OpenBackupTestDialog("Photos", "test", "/b/1.zip");
    windows.OpenBackupTestDialog("Photos", "test", "/b/2.zip");
    logger.OpenCloudUploadDialog("Photos", "upload");
    logger.OpenCloudUploadDialog("Photos", "upload");
    logger.AddNotification(NotificationType::Error, "Backup failed");
    logger.AddNotification(NotificationType::Success, "Backup done");

    for (const fakes::CallRecorder* rec : {&factory.backups[0]->rec, &factory.restores[0]->rec,
                                           &factory.tests[0]->rec, &factory.uploads[0]->rec})
        for (const std::string& call : rec->Calls()) {
            EXPECT_NE(call, "PresentRun visible");
            EXPECT_NE(call, "BringForward");
        }
    EXPECT_EQ(factory.backups[0]->model.presented, 2);
    EXPECT_EQ(factory.backups[0]->model.title, "second");
    EXPECT_EQ(tray.rec.Calls(), (Calls{"SetTooltip Backup failed"}));
    ASSERT_EQ(Logger::Get().GetNotifications().size(), 2u);
}

TEST_F(LoggerTest, WorkerThreadNotificationsReachTheTrayOnlyThroughTheGuiThread)
{
    std::thread worker([] { Logger::Get().AddNotification(NotificationType::Warning, "careful"); });
    worker.join();

    EXPECT_TRUE(tray.rec.Calls().empty());
    EXPECT_EQ(Logger::Get().GetNotifications().size(), 1u);  // the history is not a window

    gui.RunPending();

    for (std::thread::id id : tray.rec.Threads())
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(tray.rec.Calls(), (Calls{"SetTooltip careful", "ShowBalloon Harbell | careful | 1 | 2"}));
}

TEST_F(LoggerTest, UploadWindowAlwaysEndsHidden)
{
    Logger& logger = Logger::Get();
    UploadProgressWindow* window = logger.OpenCloudUploadDialog("Photos", "Photos: Backup Upload - Progress");
    ASSERT_EQ(factory.uploads.size(), 1u);
    FakeUploadWindow& fake = *factory.uploads[0];
    EXPECT_EQ(window, &fake);
    // A new window keeps the registry's title.
    EXPECT_EQ(factory.rec.Calls(), (Calls{"CreateUploadDialog Backup Upload - Progress"}));
    EXPECT_EQ(fake.rec.Calls(), (Calls{"PresentRun hidden", "Withdraw"}));
    fake.rec.Clear();

    EXPECT_EQ(logger.OpenCloudUploadDialog("Photos", "Photos: Backup Upload - Progress 2"), window);
    EXPECT_EQ(fake.rec.Calls(),
              (Calls{"SetTitle Photos: Backup Upload - Progress 2", "Reset", "SetButtonLabel Cancel", "SetValue 0",
                     "PresentRun hidden", "Withdraw"}));
    EXPECT_FALSE(fake.model.shown);

    logger.OpenCloudUploadDialog("Music", "Music");
    EXPECT_TRUE(fake.model.defaultStyle);
    EXPECT_FALSE(factory.uploads[1]->model.defaultStyle);
}

TEST_F(LoggerTest, NotificationHistoryRecordsKindMessageAndTimeOfDay)
{
    struct Case {
        NotificationType kind;
        const char* message;
        int hour, minute, second;
        const char* time;
        bool setsTooltip;
        const char* balloon;  // kind and timeout: every balloon closes after 2 seconds
    };
    const Case cases[] = {
        {NotificationType::Success, "Backup created", 0, 5, 9, "12:05:09AM", false, " | 0 | 2"},
        {NotificationType::Warning, "Backup canceled", 12, 30, 0, "12:30:00PM", true, " | 1 | 2"},
        {NotificationType::Error, "Backup failed", 13, 0, 0, "01:00:00PM", true, " | 2 | 2"},
        {NotificationType::CloudUpload, "Uploaded", 23, 59, 59, "11:59:59PM", false, " | 6 | 2"},
    };
    Logger& logger = Logger::Get();
    for (const Case& c : cases) {
        clock.Set(wxDateTime(5, wxDateTime::Mar, 2024, c.hour, c.minute, c.second));
        tray.rec.Clear();
        logger.AddNotification(c.kind, c.message);
        Calls expected;
        if (c.setsTooltip)
            expected.push_back(std::string("SetTooltip ") + c.message);
        expected.push_back(std::string("ShowBalloon Harbell | ") + c.message + c.balloon);
        EXPECT_EQ(tray.rec.Calls(), expected) << c.message;
    }
    tray.rec.Clear();
    logger.AddNotification(NotificationType::Error, "");  // ignored entirely
    EXPECT_TRUE(tray.rec.Calls().empty());

    const std::deque<Notification> history = logger.GetNotifications();
    ASSERT_EQ(history.size(), std::size(cases));
    for (std::size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].Kind, cases[i].kind);
        EXPECT_EQ(fakes::Str(history[i].Message), cases[i].message);
        EXPECT_EQ(fakes::Str(history[i].Time), cases[i].time);
    }
    EXPECT_EQ(static_cast<int>(NotificationType::CloudUpload), 6);

    logger.ShowNotifications();
    EXPECT_EQ(factory.rec.Calls(), (Calls{"ShowNotificationsDialog"}));
    logger.ClearNotifications();
    EXPECT_TRUE(logger.GetNotifications().empty());
}

TEST_F(LoggerTest, DestroyingTheRegistryDestroysBackupAndRestoreWindowsAndTheMapsForgetThem)
{
    Logger& logger = Logger::Get();
    RunWindows& windows = RunWindows::Get();
    windows.OpenBackupDialog("Photos", "b");
    windows.OpenRestoreDialog("Photos", "r");
    windows.OpenBackupTestDialog("Photos", "t", "/b.zip");
    logger.OpenCloudUploadDialog("Photos", "u");

    InterfaceManager::Destroy();

    EXPECT_TRUE(factory.backups[0]->model.destroyed);
    EXPECT_TRUE(factory.restores[0]->model.destroyed);
    EXPECT_FALSE(factory.tests[0]->model.destroyed);  // children of the main window
    EXPECT_FALSE(factory.uploads[0]->model.destroyed);
    factory.backups[0]->rec.Clear();
    windows.ShowBackupDialog("Photos");
    EXPECT_TRUE(factory.backups[0]->rec.Calls().empty());
}

// No factory, no tray, the default dispatcher: a backup started before any window exists.
TEST(LoggerHeadless, NotificationsGoToTheHistoryWithoutAnyWindow)
{
    SandboxHome home;
    ConfigManager::Get().Clear();
    InterfaceManager::Destroy();
    Logger::Get().ForgetWindows();
    RunWindows::Get().ForgetWindows();
    Logger::Get().ClearNotifications();

    std::thread worker([] {
        Logger& logger = Logger::Get();
        EXPECT_EQ(RunWindows::Get().OpenBackupDialog("Photos", "Photos: Full Backup Creation"), nullptr);
        logger.AddNotification(NotificationType::Error, "Backup failed");
    });
    worker.join();

    const auto history = Logger::Get().GetNotifications();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Message, "Backup failed");
    Logger::Get().ClearNotifications();
    InterfaceManager::Destroy();
}
