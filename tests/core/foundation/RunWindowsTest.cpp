#include <gtest/gtest.h>

#include <thread>

#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/RunWindows.h"
#include "tests/core/foundation/FoundationFakes.h"

using fakes::FakeRunWindow;
using fakes::FakeTestWindow;
using Calls = std::vector<std::string>;

namespace {

class RunWindowsTest : public UiFixture {};

}  // namespace

TEST_F(RunWindowsTest, NewBackupWindowIsCreatedAndPresented)
{
    RunProgressWindow* window = RunWindows::Get().OpenBackupDialog("Photos", "Photos: Full Backup Creation");

    ASSERT_EQ(factory.backups.size(), 1u);
    FakeRunWindow& fake = *factory.backups[0];
    EXPECT_EQ(window, &fake);
    EXPECT_EQ(factory.rec.Calls(), (Calls{"CreateBackupDialog Photos | Photos: Full Backup Creation"}));
    EXPECT_EQ(fake.rec.Calls(), (Calls{"PresentRun visible"}));
}

TEST_F(RunWindowsTest, ShowBackupDialogFindsTheWindowByExactTitle)
{
    RunWindows& windows = RunWindows::Get();
    windows.OpenBackupDialog("Photos", "Photos: backup");
    windows.OpenBackupDialog("photos", "photos: backup");
    FakeRunWindow& upper = *factory.backups[0];
    FakeRunWindow& lower = *factory.backups[1];

    windows.ShowBackupDialog("photos");
    windows.ShowBackupDialog("Music");  // never opened: nothing happens
    EXPECT_EQ(lower.rec.Calls().back(), "BringForward");
    EXPECT_NE(upper.rec.Calls().back(), "BringForward");
}

// A job renamed while its backup runs: its window is found by the new title, through the
// run it follows, and still by the title it opened under.
TEST_F(RunWindowsTest, ShowBackupDialogFindsTheWindowOfARenamedJobsRun)
{
    RunWindows& windows = RunWindows::Get();
    wxString renamed = "Photos";
    windows.OpenBackupDialog("Photos", "Photos: backup", [&renamed] { return renamed; });
    windows.OpenBackupDialog("Music", "Music: backup");
    FakeRunWindow& photos = *factory.backups[0];
    FakeRunWindow& music = *factory.backups[1];
    renamed = "Pictures";

    struct Case {
        const char* title;
        bool found;
    };
    for (const Case& c : {Case{"Pictures", true}, Case{"Photos", true}, Case{"Videos", false}}) {
        SCOPED_TRACE(c.title);
        photos.rec.Clear();
        music.rec.Clear();
        windows.ShowBackupDialog(c.title);
        EXPECT_EQ(photos.rec.Calls(), c.found ? Calls{"BringForward"} : Calls{});
        EXPECT_TRUE(music.rec.Calls().empty());
    }
}

TEST_F(RunWindowsTest, SecondRunReusesAndRetitlesTheWindow)
{
    RunWindows& windows = RunWindows::Get();
    RunProgressWindow* first = windows.OpenBackupDialog("Photos", "Photos: Full Backup Creation");
    FakeRunWindow& fake = *factory.backups[0];
    fake.rec.Clear();

    RunProgressWindow* second = windows.OpenBackupDialog("Photos", "Photos: Differential Backup Creation");

    EXPECT_EQ(first, second);
    EXPECT_EQ(factory.backups.size(), 1u);
    EXPECT_EQ(fake.model.title, "Photos: Differential Backup Creation");
    EXPECT_TRUE(fake.model.lines.empty());
    EXPECT_EQ(fake.rec.Calls(), (Calls{"SetTitle Photos: Differential Backup Creation", "Reset", "PresentRun visible"}));
}

TEST_F(RunWindowsTest, ANewBackupWindowTakesTheResizableBorderFromTheOlderOnes)
{
    RunWindows& windows = RunWindows::Get();
    windows.OpenBackupDialog("A", "A");
    windows.OpenBackupDialog("B", "B");
    windows.OpenBackupDialog("C", "C");

    EXPECT_TRUE(factory.backups[0]->model.defaultStyle);
    EXPECT_TRUE(factory.backups[1]->model.defaultStyle);
    EXPECT_FALSE(factory.backups[2]->model.defaultStyle);

    // Restore windows keep theirs.
    windows.OpenRestoreDialog("A", "A");
    windows.OpenRestoreDialog("B", "B");
    EXPECT_FALSE(factory.restores[0]->model.defaultStyle);
}

TEST_F(RunWindowsTest, OpeningOffTheGuiThreadCreatesTheWindowThere)
{
    RunProgressWindow* returned = reinterpret_cast<RunProgressWindow*>(1);
    std::thread worker([&] { returned = RunWindows::Get().OpenBackupDialog("Photos", "Photos: backup"); });
    worker.join();
    EXPECT_EQ(returned, nullptr);
    EXPECT_TRUE(factory.backups.empty());

    gui.RunPending();

    ASSERT_EQ(factory.backups.size(), 1u);
    for (std::thread::id id : factory.rec.Threads())
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(RunWindowsTest, TestWindowIsResetBeforeAndAfterItIsShownAgain)
{
    RunWindows& windows = RunWindows::Get();
    TestProgressWindow* window = windows.OpenBackupTestDialog("Photos", "Photos: Backup Test", "/b/1.zip");
    ASSERT_EQ(factory.tests.size(), 1u);
    FakeTestWindow& fake = *factory.tests[0];
    EXPECT_EQ(window, &fake);
    EXPECT_EQ(fake.backupFile, "/b/1.zip");
    fake.rec.Clear();

    EXPECT_EQ(windows.OpenBackupTestDialog("Photos", "Photos: Backup Test 2", "/b/2.zip"), window);

    EXPECT_EQ(fake.rec.Calls(),
              (Calls{"SetBackupFile /b/2.zip", "Reset", "SetTitle Photos: Backup Test 2",
                     "PresentRun visible", "Reset"}));
    EXPECT_EQ(factory.tests.size(), 1u);
}
