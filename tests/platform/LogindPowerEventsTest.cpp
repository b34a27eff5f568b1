// Resume events from logind's PrepareForSleep signal, on a private bus with a mock logind
// (nothing is ever suspended).

#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/PowerEvents.h"
#include "platform/fake/FakePowerEvents.h"
#include "tests/support/MockLogind.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(LogindPowerEvents, ResumeSignalsReachTheCallbackSleepSignalsDoNot)
{
    MockLogind logind;
    ASSERT_TRUE(logind.Ready()) << "dbus-daemon and python3-dbusmock are needed (scripts/deps.sh)";
    std::atomic<int> resumes{0};
    std::atomic<bool> onOwnThread{true};
    const std::thread::id testThread = std::this_thread::get_id();
    LogindPowerEvents events;
    ASSERT_TRUE(events.Start([&] {
        if (std::this_thread::get_id() == testThread)
            onOwnThread = false;
        ++resumes;
    }));
    ASSERT_TRUE(logind.PrepareForSleep(true));
    ASSERT_TRUE(logind.PrepareForSleep(false));
    EXPECT_TRUE(WaitForCondition([&] { return resumes.load() >= 1; }));
    ASSERT_TRUE(logind.PrepareForSleep(true));
    ASSERT_TRUE(logind.PrepareForSleep(false));
    EXPECT_TRUE(WaitForCondition([&] { return resumes.load() >= 2; }));
    events.Stop();
    // Signals are delivered in order: had the sleep signals counted, the count would be 4.
    EXPECT_EQ(resumes.load(), 2);
    EXPECT_TRUE(onOwnThread.load());
    ASSERT_TRUE(logind.PrepareForSleep(false));  // nothing listens any more; nothing breaks
    EXPECT_TRUE(events.Start([&] { ++resumes; }));  // and it can follow again
    events.Stop();
}

TEST(LogindPowerEvents, NoBusMeansNoEvents)
{
    TempDir dir;
    const std::string old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS") ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS") : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir / "none").string()).c_str(), 1);
    LogindPowerEvents events;
    EXPECT_FALSE(events.Start([] {}));
    events.Stop();
    if (old.empty())
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else
        setenv("DBUS_SYSTEM_BUS_ADDRESS", old.c_str(), 1);
}

TEST(FakePowerEvents, ResumesOnlyWhileStarted)
{
    FakePowerEvents events;
    int resumes = 0;
    events.Resume();
    ASSERT_TRUE(events.Start([&] { ++resumes; }));
    events.Resume();
    events.Stop();
    events.Resume();
    EXPECT_EQ(resumes, 1);
    events.SetAvailable(false);
    EXPECT_FALSE(events.Start([&] { ++resumes; }));
    EXPECT_FALSE(events.IsStarted());
}

}  // namespace
