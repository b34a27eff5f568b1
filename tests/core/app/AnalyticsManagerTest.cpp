#include <gtest/gtest.h>

#include <thread>

#include <wx/dynlib.h>
#include <wx/filefn.h>

#include "core/app/AnalyticsManager.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/UsageEvents.h"
#include "core/reports/wxEmailMessage.h"
#include "core/reports/wxMailer.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "tests/core/reports/MailTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// The fake library's own hooks, reached through a second handle on the same loaded file.
class FakeStats {
public:
    explicit FakeStats(const std::string& path) : m_library(path, wxDL_NOW)
    {
        m_log = reinterpret_cast<const char* (*)()>(m_library.GetSymbol("fakeStatsLog"));
        m_reset = reinterpret_cast<void (*)(bool)>(m_library.GetSymbol("fakeStatsReset"));
        Reset(true);
    }
    std::string Log() const { return m_log(); }
    void Reset(bool result) { m_reset(result); }

private:
    wxDynamicLibrary m_library;
    const char* (*m_log)() = nullptr;
    void (*m_reset)(bool) = nullptr;
};

class AnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, true); }
    void TearDown() override { ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, true); }

    AnalyticsOptions Options(const std::string& library) const
    {
        AnalyticsOptions options;
        options.libraryPath = library;
        options.clientId = "0123456789abcdef0123456789abcdef";
        options.maxPending = 3;
        return options;
    }

    SandboxHome m_home;
    FakeNetworkStatus m_network{true};
    ScopedInstance<NetworkStatus> m_useNetwork{m_network};
};

TEST_F(AnalyticsManagerTest, StartsOnceAndSendsEachKind)
{
    AnalyticsManager manager(Options(FakeStatsLibrary()));
    FakeStats fake(FakeStatsLibrary());
    EXPECT_FALSE(manager.SendEvent("Ribbon Add Job", "Usage")) << "not started";
    EXPECT_EQ(manager.PendingCount(), 0u);
    EXPECT_EQ(fake.Log(), "");

    ASSERT_TRUE(manager.Start());
    EXPECT_TRUE(manager.SendEvent("Ribbon Add Job", "Usage"));
    EXPECT_TRUE(manager.SendPageview("MainScreen\\", "Job Manager"));
    EXPECT_TRUE(manager.SendScreenview("Settings Dialog"));
    EXPECT_TRUE(manager.Start()) << "started already: nothing happens";
    EXPECT_EQ(fake.Log(),
              "start Harbell|3.4.2|0123456789abcdef0123456789abcdef|Desktop||1\n"
              "event Ribbon Add Job|Usage|1\n"
              "pageview MainScreen\\|Job Manager\n"
              "screenview Settings Dialog\n");
    manager.Stop();
    EXPECT_TRUE(manager.Start()) << "switched on again";
    const std::string log = fake.Log();
    EXPECT_EQ(log.substr(log.find("stop\n")), "stop\nstart Harbell|3.4.2|0123456789abcdef0123456789abcdef|Desktop||1\n");

    fake.Reset(false);
    EXPECT_FALSE(manager.SendEvent("Refused", "Usage"));
    EXPECT_EQ(manager.PendingCount(), 0u) << "a refused send while online is dropped";
}

// Switched off, nothing is sent or queued, whether through the setting or Stop; Stop calls
// the library's "stop" and drops what waited.
TEST_F(AnalyticsManagerTest, NothingGoesOutOnceSwitchedOff)
{
    AnalyticsManager manager(Options(FakeStatsLibrary()));
    FakeStats fake(FakeStatsLibrary());
    ASSERT_TRUE(manager.Start());
    fake.Reset(true);

    ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, false);
    EXPECT_FALSE(manager.SendEvent("While off", "Usage"));
    m_network.Set(false);
    EXPECT_FALSE(manager.SendScreenview("While off"));
    EXPECT_EQ(manager.PendingCount(), 0u);
    EXPECT_EQ(fake.Log(), "");

    ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, true);
    EXPECT_FALSE(manager.SendEvent("Offline", "Usage"));
    EXPECT_EQ(manager.PendingCount(), 1u);
    manager.Stop();
    EXPECT_FALSE(manager.IsStarted());
    EXPECT_EQ(manager.PendingCount(), 0u);
    m_network.Set(true);
    EXPECT_FALSE(manager.SendEvent("After stop", "Usage"));
    manager.SendPending();
    EXPECT_EQ(fake.Log(), "stop\n");
}

// The engines' events reach the manager that Get() returns once statistics started, and
// nothing of them goes out while statistics are off.
TEST_F(AnalyticsManagerTest, EngineEventsGoThroughTheManager)
{
    AnalyticsManager manager(Options(FakeStatsLibrary()));
    ScopedInstance<AnalyticsManager> useManager(manager);
    FakeStats fake(FakeStatsLibrary());
    ASSERT_TRUE(manager.Start());
    fake.Reset(true);
    UsageEvents::Usage("Email notification sent.");
    ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, false);
    UsageEvents::Usage("While off");
    EXPECT_EQ(fake.Log(), "event Email notification sent.|Usage|1\n");
}

// A mail delivered to a real server on loopback is counted by the mailer itself, through
// the manager into the library; with statistics off the mail still goes and nothing is counted.
TEST_F(AnalyticsManagerTest, ADeliveredMailIsCountedOnlyWhileStatisticsAreAllowed)
{
    ASSERT_TRUE(HaveTool("openssl"));
    TempDir temp;
    MakeCertificate(temp.Path());
    SmtpServer server(temp.Path(), {});
    ASSERT_GT(server.Port(), 0);
    MailerOptions options;
    options.caFile = FromFsPath(temp / "cert.pem");

    AnalyticsManager manager(Options(FakeStatsLibrary()));
    ScopedInstance<AnalyticsManager> useManager(manager);
    FakeStats fake(FakeStatsLibrary());
    ASSERT_TRUE(manager.Start());
    struct Case {
        bool allowed;
        const char* counted;
    };
    const Case kCases[] = {{true, "event Email notification sent.|Usage|1\n"}, {false, ""}};
    std::size_t mails = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.allowed ? "allowed" : "switched off");
        ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, c.allowed);
        fake.Reset(true);
        wxEmailMessage message;
        message.m_From = message.m_To = "owner@harbell.example";
        message.m_Subject = "Harbell Notification | Task Completed Successfully";
        message.m_Body = "Job: \"Docs\" Full Backup Creation Successful.";
        ASSERT_TRUE(message.Finalize().Ok());
        wxMailer mailer(options);
        mailer.m_User = "owner@harbell.example";
        mailer.m_Password = wxString::FromUTF8("s3cret p\xc3\xa4ssword");
        mailer.m_Url = wxString::Format("127.0.0.1:%d", server.Port());
        EXPECT_TRUE(mailer.Send(message).Ok());
        EXPECT_EQ(server.Mails().size(), ++mails);
        EXPECT_EQ(fake.Log(), c.counted);
    }
}

// Offline reports wait in bounded queues (the oldest dropped) and go out one per kind per
// tick once online; a refused resend stays at the front.
TEST_F(AnalyticsManagerTest, OfflineReportsWaitInBoundedQueues)
{
    AnalyticsManager manager(Options(FakeStatsLibrary()));
    FakeStats fake(FakeStatsLibrary());
    ASSERT_TRUE(manager.Start());
    fake.Reset(true);
    m_network.Set(false);
    for (const char* action : {"one", "two", "three", "four"})
        EXPECT_FALSE(manager.SendEvent(action, "Usage", 7));
    EXPECT_FALSE(manager.SendPageview("MainScreen\\", "Dashboard"));
    EXPECT_EQ(manager.PendingCount(), 4u) << "three events kept, the oldest dropped";
    manager.SendPending();
    EXPECT_EQ(fake.Log(), "") << "still offline";

    m_network.Set(true);
    fake.Reset(false);
    manager.SendPending();
    EXPECT_EQ(manager.PendingCount(), 4u) << "refused: kept";
    fake.Reset(true);
    manager.SendPending();
    manager.SendPending();
    EXPECT_EQ(fake.Log(), "pageview MainScreen\\|Dashboard\nevent two|Usage|1\nevent three|Usage|1\n");
    EXPECT_EQ(manager.PendingCount(), 1u);
}

// A library without one of its entry points is not started, yet the senders it has still
// work; a missing library sends nothing.
TEST_F(AnalyticsManagerTest, IncompleteOrMissingLibrary)
{
    {
        AnalyticsManager manager(Options(FakeStatsLibrary("_incomplete")));
        FakeStats fake(FakeStatsLibrary("_incomplete"));
        EXPECT_FALSE(manager.Start());
        EXPECT_TRUE(manager.SendEvent("Ribbon Add Job", "Usage"));
        EXPECT_EQ(fake.Log(), "event Ribbon Add Job|Usage|1\n") << "\"start\" not called";
    }
    const TempDir dir;
    AnalyticsManager missing(Options((dir / "libHarbStats.so").c_str()));
    EXPECT_FALSE(missing.Start());
    EXPECT_FALSE(missing.SendEvent("Ribbon Add Job", "Usage"));
    m_network.Set(false);
    EXPECT_FALSE(missing.SendEvent("Ribbon Add Job", "Usage"));
    EXPECT_EQ(missing.PendingCount(), 0u) << "never started: nothing queued";
}

// Senders on several threads while the library is (re)started and stopped.
TEST_F(AnalyticsManagerTest, SendersOnWorkersMeetStartAndStop)
{
    AnalyticsManager manager(Options(FakeStatsLibrary()));
    FakeStats fake(FakeStatsLibrary());
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                manager.SendEvent("Worker", "Usage");
                manager.SendPending();
            }
        });
    for (int i = 0; i < 20; ++i) {
        manager.Start();
        m_network.Set(i % 2 == 0);
        manager.Stop();
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(manager.PendingCount(), 0u);
}

// The client id is made once and read back unchanged on the next start.
TEST_F(AnalyticsManagerTest, ClientIdStaysTheSame)
{
    const wxString first = StatsClientId();
    EXPECT_EQ(first.length(), 32u);
    EXPECT_EQ(StatsClientId(), first);
    EXPECT_TRUE(wxFileExists(GetSettingsFolder() + "StatsClientId"));
}

}  // namespace
