// The program's notifications as the desktop's notification service receives them: a
// failure or a warning is urgent, a success is not; every one closes after 2 seconds.

#include <gtest/gtest.h>

#include "core/foundation/Logger.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

// The Notify calls the notification mock recorded, as gdbus prints them.
std::string RecordedCalls()
{
    return RunTool({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                    "/org/freedesktop/Notifications", "--method", "org.freedesktop.DBus.Mock.GetCalls"})
        .output;
}

struct SeenNotification {
    bool found = false;
    std::string appName;  // the Notify call's first argument
    std::string urgency;  // the "urgency" hint's byte as printed, "0x00" low to "0x02" critical
    std::string timeout;  // the expiry in milliseconds as printed; "0" never expires
};

// The Notify call whose body holds `message`: its urgency hint and its expiry (the call's
// last argument, after the hints).
SeenNotification FindNotification(const std::string& calls, const std::string& message)
{
    SeenNotification seen;
    const std::size_t at = calls.find("'" + message + "'");
    if (at == std::string::npos)
        return seen;
    seen.found = true;
    const std::size_t call = calls.rfind("'Notify'", at);
    const std::size_t name = call == std::string::npos ? std::string::npos : calls.find("<'", call);
    if (name != std::string::npos && name < at)
        seen.appName = calls.substr(name + 2, calls.find('\'', name + 2) - name - 2);
    const std::string urgencyKey = "'urgency': <byte ";
    const std::size_t urgency = calls.find(urgencyKey, at);
    if (urgency == std::string::npos)
        return seen;
    seen.urgency = calls.substr(urgency + urgencyKey.size(), 4);
    const std::size_t hintsEnd = calls.find("}>, <", urgency);
    if (hintsEnd == std::string::npos)
        return seen;
    const std::size_t from = hintsEnd + 5;
    seen.timeout = calls.substr(from, calls.find('>', from) - from);
    if (const std::size_t blank = seen.timeout.rfind(' '); blank != std::string::npos)
        seen.timeout = seen.timeout.substr(blank + 1);  // "int32 0" -> "0"
    return seen;
}

}  // namespace

TEST(DesktopNotificationTest, FailuresAndWarningsAreUrgentAndEveryBalloonClosesAfterTwoSeconds)
{
    if (!gui::GetFixture().NotificationMockRunning)
        GTEST_SKIP() << "no session bus with the notification mock";
    ConfigManager& config = ConfigManager::Get();
    const bool silent = config.GetBoolSetting(SettingKey::SilentMode, false);
    config.SetSetting(SettingKey::SilentMode, false);

    struct Case {
        NotificationType kind;
        const char* message;
        const char* urgency;
    };
    const Case cases[] = {
        {NotificationType::Error, "Job: \"Urgency\" Full Backup Creation Failed.", "0x02"},
        {NotificationType::Warning, "Job: \"Urgency\" Full Backup Creation Canceled.", "0x01"},
        {NotificationType::Success, "Job: \"Urgency\" Full Backup Creation Successful.", "0x00"},
    };
    for (const Case& c : cases)
        Logger::Get().AddNotification(c.kind, c.message);
    std::string calls;
    EXPECT_TRUE(gui::PumpUntil(
        [&] {
            calls = RecordedCalls();
            return calls.find(cases[2].message) != std::string::npos;
        },
        30s))
        << calls.substr(0, 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const SeenNotification seen = FindNotification(calls, c.message);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.appName, "Harbell") << "the product's name, not the data folder's";
        EXPECT_EQ(seen.urgency, c.urgency);
        EXPECT_EQ(seen.timeout, "2000");
    }
    config.SetSetting(SettingKey::SilentMode, silent);
}
