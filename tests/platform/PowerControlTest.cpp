// The real power controls are only ever given a fake launcher or a mock logind on a private
// bus here: nothing is powered off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/PowerControl.h"
#include "platform/fake/FakeLauncher.h"
#include "platform/fake/FakePowerControl.h"
#include "tests/support/MockLogind.h"

namespace {

class ScopedSessionId {
public:
    explicit ScopedSessionId(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("XDG_SESSION_ID"))
            m_old = old;
        if (value)
            setenv("XDG_SESSION_ID", value->c_str(), 1);
        else
            unsetenv("XDG_SESSION_ID");
    }
    ~ScopedSessionId()
    {
        if (m_old)
            setenv("XDG_SESSION_ID", m_old->c_str(), 1);
        else
            unsetenv("XDG_SESSION_ID");
    }

private:
    std::optional<std::string> m_old;
};

using Command = std::vector<std::string>;

TEST(SystemdPowerControlTest, EachActionRunsItsCommandWithoutAShell)
{
    const struct {
        const char* name;
        std::function<bool(PowerControl&)> act;
        std::string program;
        Command args;
    } cases[] = {
        {"shutdown", [](PowerControl& p) { return p.Shutdown(); }, "systemctl", {"poweroff"}},
        {"suspend", [](PowerControl& p) { return p.Suspend(); }, "systemctl", {"suspend"}},
        {"log off", [](PowerControl& p) { return p.LogOff(); }, "loginctl", {"terminate-session", "c7"}},
    };
    ScopedSessionId session(std::string("c7"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLauncher launcher;
        SystemdPowerControl power(&launcher);
        EXPECT_TRUE(c.act(power));
        const FakeLauncher::Call expected{FakeLauncher::Kind::Run, c.program, c.args, {},
                                          std::chrono::duration_cast<std::chrono::milliseconds>(
                                              SystemdPowerControl::kLimit)};
        EXPECT_EQ(launcher.Calls(), std::vector<FakeLauncher::Call>{expected});
    }
}

TEST(SystemdPowerControlTest, RefusedRequestsAreFalse)
{
    const struct {
        const char* name;
        ProcessResult result;
    } cases[] = {
        {"not started", {false, false, -1, ""}},
        {"timed out", {true, true, -1, ""}},
        {"refused", {true, false, 1, "Access denied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLauncher launcher;
        launcher.SetDefaultRunResult(c.result);
        SystemdPowerControl power(&launcher);
        EXPECT_FALSE(power.Shutdown());
        EXPECT_FALSE(power.Suspend());
    }
}

TEST(SystemdPowerControlTest, LogOffNeedsAPlainSessionId)
{
    for (const std::optional<std::string>& id :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("2; reboot"),
          std::optional<std::string>("--all")}) {
        SCOPED_TRACE(id.value_or("(unset)"));
        ScopedSessionId session(id);
        FakeLauncher launcher;
        EXPECT_FALSE(SystemdPowerControl(&launcher).LogOff());
        EXPECT_TRUE(launcher.Calls().empty());
    }
}

TEST(LogindPowerControlTest, EachActionReachesLogindWithoutAskingInteractively)
{
    MockLogind logind;
    ASSERT_TRUE(logind.Ready()) << "dbus-daemon and python3-dbusmock are needed (scripts/deps.sh)";
    ScopedSessionId session(std::string("c7"));
    LogindPowerControl power;
    EXPECT_TRUE(power.Shutdown());
    EXPECT_TRUE(power.Suspend());
    EXPECT_TRUE(power.Hibernate());
    EXPECT_TRUE(power.LogOff());
    EXPECT_EQ(logind.Calls(), (std::vector<std::string>{"PowerOff false", "Suspend false", "Hibernate false",
                                                        "TerminateSession 'c7'"}));
}

TEST(LogindPowerControlTest, WithoutLogindOrAPlainSessionIdNothingIsAccepted)
{
    {
        MockLogind logind;
        ASSERT_TRUE(logind.Ready());
        for (const std::optional<std::string>& id :
             {std::optional<std::string>(), std::optional<std::string>("2; reboot"), std::optional<std::string>("")}) {
            SCOPED_TRACE(id.value_or("(unset)"));
            ScopedSessionId session(id);
            EXPECT_FALSE(LogindPowerControl().LogOff());
        }
        EXPECT_TRUE(logind.Calls().empty());
    }
    // A system bus address where no bus listens.
    TempDir dir;
    const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string saved = old ? old : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir / "none").string()).c_str(), 1);
    EXPECT_FALSE(LogindPowerControl().Shutdown());
    EXPECT_FALSE(LogindPowerControl().Suspend());
    if (old)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(SystemdPowerControlTest, FakeRecordsActionsInOrder)
{
    FakePowerControl fake;
    ScopedInstance<PowerControl> use(fake);
    EXPECT_TRUE(PowerControl::Get().Suspend());
    fake.SetResult(false);
    EXPECT_FALSE(PowerControl::Get().LogOff());
    EXPECT_FALSE(PowerControl::Get().Shutdown());
    using A = FakePowerControl::Action;
    EXPECT_EQ(fake.Calls(), (std::vector<A>{A::Suspend, A::LogOff, A::Shutdown}));
}

}  // namespace
