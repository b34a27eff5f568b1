#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/foundation/InterfaceManager.h"
#include "tests/core/foundation/FoundationFakes.h"

using fakes::FakeRunWindow;
using fakes::FakeTestWindow;
using Calls = std::vector<std::string>;

namespace {

class InterfaceManagerTest : public UiFixture {};

}  // namespace

TEST_F(InterfaceManagerTest, EachQueueGivesOneElementPerTickOldestFirst)
{
    FakeRunWindow b1("b1"), b2("b2"), b3("b3"), r1("r1");
    FakeTestWindow t1("t1");
    InterfaceManager& ui = InterfaceManager::Get();
    ui.QueueFinishedBackupDialog(&b1);
    ui.QueueFinishedBackupDialog(&b2);
    ui.QueueFinishedBackupDialog(&b3);
    ui.QueueFinishedRestoreDialog(&r1);
    ui.QueueFinishedTestDialog(&t1);
    ui.QueueStatusText("one");
    ui.QueueStatusText("two");

    std::vector<Calls> ticks;
    for (int tick = 0; tick < 4; ++tick) {
        ui.ServeQueues();
        Calls seen;
        for (FakeRunWindow* w : {&b1, &b2, &b3, &r1})
            if (!w->rec.Calls().empty())
                seen.push_back(w->model.title);
        if (!t1.rec.Calls().empty())
            seen.push_back("t1");
        seen.push_back(statusBar.activityText);
        for (FakeRunWindow* w : {&b1, &b2, &b3, &r1})
            w->rec.Clear();
        t1.rec.Clear();
        ticks.push_back(seen);
    }
    EXPECT_EQ(ticks[0], (Calls{"b1", "r1", "t1", "one"}));
    EXPECT_EQ(ticks[1], (Calls{"b2", "two"}));
    EXPECT_EQ(ticks[2], (Calls{"b3", "two"}));
    EXPECT_EQ(ticks[3], (Calls{"two"}));
    EXPECT_EQ(statusBar.rec.Calls(), (Calls{"SetActivityText one", "SetActivityText two"}));
}

TEST_F(InterfaceManagerTest, AForgottenWindowIsNeverServed)
{
    InterfaceManager& ui = InterfaceManager::Get();
    auto gone = std::make_unique<FakeRunWindow>("gone");
    auto goneTest = std::make_unique<FakeTestWindow>("gone test");
    FakeRunWindow kept("kept");
    ui.AddOpenBackupDialog(gone.get());
    ui.AddOpenBackupDialog(&kept);
    ui.QueueFinishedBackupDialog(gone.get());
    ui.QueueFinishedBackupDialog(&kept);
    ui.QueueFinishedRestoreDialog(gone.get());
    ui.QueueFinishedTestDialog(goneTest.get());
    // Closed by the user before the pump came to them.
    ui.ForgetWindow(gone.get());
    ui.ForgetWindow(goneTest.get());
    gone.reset();
    goneTest.reset();
    ui.ServeQueues();  // would touch freed windows (caught under AddressSanitizer)
    ui.ServeQueues();
    EXPECT_FALSE(kept.rec.Calls().empty());
    ui.ForgetWindow(nullptr);
    ui.ForgetWindow(&kept);
    kept.rec.Clear();
    InterfaceManager::Destroy();  // destroys only the windows still listed: none
    EXPECT_TRUE(kept.rec.Calls().empty());
}

TEST_F(InterfaceManagerTest, FinishedTestWindowWithItsTimerRunningLeavesTheQueueWithoutCountdown)
{
    FakeTestWindow running("running");
    running.elapsedTimerRunning = true;
    InterfaceManager::Get().QueueFinishedTestDialog(&running);
    InterfaceManager::Get().ServeQueues();
    InterfaceManager::Get().ServeQueues();
    EXPECT_TRUE(running.rec.Calls().empty());
}

TEST_F(InterfaceManagerTest, QueuesKeepEveryProducersOrderAcrossThreads)
{
    constexpr int kThreads = 6;
    constexpr int kEach = 40;
    std::vector<std::unique_ptr<FakeRunWindow>> windows;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i)
            windows.push_back(std::make_unique<FakeRunWindow>(std::to_string(t) + ":" + std::to_string(i)));

    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                InterfaceManager::Get().QueueFinishedRestoreDialog(windows[t * kEach + i].get());
                InterfaceManager::Get().QueueStatusText(wxString::Format("%d:%d", t, i));
            }
        });
    for (std::thread& p : producers)
        p.join();

    // Each tick records the restore window it served (its countdown) and the status text.
    Calls servedWindows;
    Calls servedTexts;
    statusBar.rec.Clear();
    for (int tick = 0; tick < kThreads * kEach + 2; ++tick) {
        InterfaceManager::Get().ServeQueues();
        for (auto& w : windows)
            if (!w->rec.Calls().empty()) {
                servedWindows.push_back(w->model.title);
                w->rec.Clear();
            }
    }
    for (const std::string& call : statusBar.rec.Calls())
        servedTexts.push_back(call.substr(std::string("SetActivityText ").size()));

    ASSERT_EQ(servedWindows.size(), std::size_t(kThreads * kEach));
    ASSERT_EQ(servedTexts.size(), std::size_t(kThreads * kEach));
    for (const Calls* served : {&servedWindows, &servedTexts}) {
        std::vector<int> next(kThreads, 0);
        for (const std::string& item : *served) {
            const int t = std::stoi(item.substr(0, item.find(':')));
            const int i = std::stoi(item.substr(item.find(':') + 1));
            EXPECT_EQ(i, next[t]) << "producer " << t << " out of order";
            next[t] = i + 1;
        }
    }
}

TEST_F(InterfaceManagerTest, AccessorsAssertNamingOperationAndMember)
{
    InterfaceManager::Destroy();
    InterfaceManager& ui = InterfaceManager::Get();
    struct Access {
        std::function<const void*()> get;
        const char* message;
    };
    const Access accesses[] = {
        {[&] { return ui.GetMainApp(); }, "[InterfaceManager::GetMainApp]: m_pMainApp is null!"},
        {[&] { return ui.GetMainFrame(); }, "[InterfaceManager::GetMainFrame]: m_pFrame is null!"},
        {[&] { return ui.GetTaskbar(); }, "[InterfaceManager::GetTaskbar]: m_pTaskbar is null!"},
        {[&] { return ui.GetStatusbar(); }, "[InterfaceManager::GetStatusbar]: m_pStatusbar is null!"},
    };
    for (const Access& a : accesses) {
        fakes::AssertLog asserts;
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(asserts.Messages(), (Calls{a.message}));
    }

}

TEST_F(InterfaceManagerTest, WindowServicesRunOnTheGuiThread)
{
    InterfaceManager& ui = InterfaceManager::Get();
    std::thread worker([&] {
        ui.SetJobStatusText("Photos", 6);
        ui.SetStatusbarActivityText("Loading backups.");
        ui.RefreshBackupList("Photos");
        ui.ShowBackupManagerForJob("Photos");
    });
    worker.join();
    EXPECT_TRUE(mainWindow.rec.Calls().empty());
    EXPECT_TRUE(statusBar.rec.Calls().empty());

    gui.RunPending();

    EXPECT_EQ(mainWindow.rec.Calls(),
              (Calls{"ShowJobStatusText Photos | Event Based", "StartBackupListRefresh Photos", "ShowBackupManagerPage",
                     "SelectJobInBackupManagerLeftPane Photos"}));
    EXPECT_EQ(statusBar.rec.Calls(), (Calls{"SetActivityText Loading backups."}));
    for (std::thread::id id : mainWindow.rec.Threads())
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(InterfaceManagerTest, WindowServicesWithoutWindowsDoNothing)
{
    InterfaceManager::Destroy();
    fakes::AssertLog asserts;
    InterfaceManager& ui = InterfaceManager::Get();
    ui.SetJobStatusText("Photos", 3);
    ui.SetStatusbarActivityText("text");
    ui.PulseStatusbarGauge();
    ui.SetStatusbarGauge(0);
    EXPECT_EQ(ui.CreateBackupUploadProgressDialog(), nullptr);
    EXPECT_EQ(ui.GetNewTestDialog("Photos", "t", "/b.zip"), nullptr);
    ui.ServeQueues();
    gui.RunPending();
    EXPECT_TRUE(asserts.Messages().empty());
}
