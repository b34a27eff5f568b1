// The start-up steps: command line, usable jobs, marker and password handling, verbs, the
// single-instance hand-over, and a start on a temp data folder whose scheduled job really
// makes its archive when its timer fires.

#include <glib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/dynlib.h>
#include <wx/intl.h>

#include "core/app/AnalyticsManager.h"
#include "core/app/AppStartup.h"
#include "core/app/MainThreadPump.h"
#include "core/app/Server.h"
#include "core/app/StartupWindow.h"
#include "core/backup/BackupOperation.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/Logger.h"
#include "core/foundation/QueuedGuiDispatcher.h"
#include "core/jobs/EngineServices.h"
#include "core/settings/DamagedFiles.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingsFileParser.h"
#include "core/settings/SettingsStartup.h"
#include "platform/fake/FakeDesktopNotifier.h"
#include "platform/fake/FakeInstanceLock.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "platform/fake/FakePowerEvents.h"
#include "platform/fake/FakeSecretProtector.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "tests/core/app/AppTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/RecordingReports.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

class RecordingStartupWindow final : public StartupWindow {
public:
    void ShowFirstRunDialog() override { calls.push_back("first run dialog"); }
    void ShowLanguageMessage(const wxString& text) override { calls.push_back("message " + text.utf8_string()); }
    void OfferJobWizard() override { calls.push_back("wizard offer"); }
    void HideMainWindow() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
};

// Sets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(AppStartup, CommandLineTable)
{
    struct Case {
        std::vector<wxString> args;
        const char* verb;
        const char* argument;
    };
    const Case cases[] = {
        {{"Harbell"}, "", ""},
        {{"Harbell", "/minimize"}, "/minimize", ""},
        {{"Harbell", "/createbackupjob", "/home/u/My"}, "/createbackupjob", "/home/u/My"},
        // An unquoted path with a blank arrives as two words and is put back together.
        {{"Harbell", "/createbackupjob", "/home/u/My", "Files"}, "/createbackupjob", "/home/u/My Files"},
        {{"Harbell", "/createfull", "Weekly", "Photos"}, "/createfull", "Weekly Photos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.Verb.utf8_string(), c.verb);
        EXPECT_EQ(parsed.Argument.utf8_string(), c.argument);
    }
    char program[] = "Harbell", verb[] = "/import", path[] = "/tmp/j\xC3\xBC.hbj";
    char* argv[] = {program, verb, path};
    EXPECT_EQ(ParseCommandLine(3, argv).Argument, wxString::FromUTF8("/tmp/j\xC3\xBC.hbj"));
}

TEST(AppStartup, UsableJobs)
{
    const Job good = MakeDailyJob("Daily", At(2024, 1, 1, 2));
    EXPECT_TRUE(AppStartup::IsUsableJob(good));
    struct Case {
        const char* name;
        std::function<void(Job&)> spoil;
    };
    const Case cases[] = {
        {"no comparison mode", [](Job& job) { job.FileComparisonMode = 3; }},
        {"no data type", [](Job& job) { job.JobDataType = 5; }},
        {"no title", [](Job& job) { job.Title.clear(); }},
        {"no next activity", [](Job& job) { job.BackupSchedules[0].ScheduleType = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = good;
        c.spoil(job);
        EXPECT_FALSE(AppStartup::IsUsableJob(job));
    }
    EXPECT_FALSE(AppStartup::IsUsableJob(Job()));
}

class AppStartupTest : public ::testing::Test {
protected:
    AppStartupTest() { Logger::Get().ClearNotifications(); }
    ~AppStartupTest() override
    {
        BackupEngine::Get().ResetForTesting();
        Logger::Get().ClearNotifications();
        EngineServices::Install(nullptr);
    }

    SandboxHome m_home;
    // Members, so that the job timers (held by the listed jobs until the fresh job list
    // goes) go before their factory.
    FakeClock m_clock{At(2024, 3, 5, 1, 0, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
    FakeTimerFactory m_timers{m_clock};
    ScopedInstance<TimerBackendFactory> m_useTimers{m_timers};
    FreshManagers<ConfigManager, JobManager> m_managers;
    TempDir m_programFolder;
    ScopedEnv m_useProgramFolder{"HARBELL_PROGRAM_DIR", m_programFolder.Str() + "/"};
    QueuesCleared m_queues;
    RecordingStartupWindow m_window;
};

// German from a locale compiled for the test (a system may have only the C locale): dates
// and month names turn German, sizes and numbers keep the form written into logs.
TEST_F(AppStartupTest, TheInterfaceLanguageKeepsTheNumberFormOfLogsAndFiles)
{
    TempDir locales;
    const ToolResult made =
        RunTool({"localedef", "-i", "de_DE", "-f", "UTF-8", (locales.Path() / "de_DE.UTF-8").string()});
    if (made.exitCode != 0 && made.exitCode != 1)  // 1: made, with warnings
        GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here: " << made.output;
    ScopedEnv useLocales("LOCPATH", locales.Str());
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, 88);
    {
        wxLocale locale;
        ASSERT_TRUE(AppStartup::LoadUiLanguage(locale, m_window));
        EXPECT_EQ(wxDateTime::GetMonthName(wxDateTime::Mar), wxString::FromUTF8("M\xC3\xA4rz"));
        EXPECT_EQ(FormatSize(1536), "1.50 KB");
        EXPECT_EQ(wxString::Format("%.02f", 2.5), "2.50");
    }
    EXPECT_EQ(wxDateTime::GetMonthName(wxDateTime::Mar), "March");  // the locale ends with its scope
}

TEST_F(AppStartupTest, PathsComeFromTheProgramFolderNeverTheWorkingFolder)
{
    const std::string program = m_programFolder.Str() + "/";
    EXPECT_EQ(AppStartup::FirstLaunchMarkerPath().utf8_string(), program + "launch.hbl");
    EXPECT_EQ(AppStartup::LocalesFolder().utf8_string(), program + "locales");
    EXPECT_EQ(AppStartup::CrashReportFolder(), GetDataFolder() + "harbellcrashes/");
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", m_home.Home().string());
        EXPECT_EQ(AppStartup::InstanceLockPath(), m_home.Home().string() + "/Harbell3.lock");
    }
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(AppStartup::InstanceLockPath(), ToFsBytes(GetDataFolder()) + "Harbell3.lock");
}

TEST_F(AppStartupTest, FirstLaunchMarkerTable)
{
    struct Case {
        const char* name;
        bool marker;
        bool firstRun;
        bool dialogAndDefaults;
        bool markerLeft;
    };
    const Case cases[] = {
        {"marker on a first run", true, true, true, false},
        {"marker on a later run", true, false, false, true},
        {"no marker on a first run", false, true, false, false},
        {"no marker later", false, false, false, false},
    };
    const fs::path marker = m_programFolder.Path() / "launch.hbl";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigManager::Get().Clear();
        m_window.calls.clear();
        fs::remove(marker);
        if (c.marker)
            WriteFile(marker, "");
        // Started from another folder, as autostart does.
        const fs::path before = fs::current_path();
        fs::current_path(m_home.Home());
        const AppStartup::MarkerOutcome outcome = AppStartup::HandleFirstLaunchMarker(c.firstRun, m_window);
        fs::current_path(before);
        EXPECT_EQ(outcome.MarkerPresent, c.marker);
        EXPECT_EQ(outcome.OfferWizard(), c.marker && c.firstRun);
        EXPECT_EQ(m_window.calls, c.dialogAndDefaults ? std::vector<std::string>{"first run dialog"}
                                                      : std::vector<std::string>{});
        EXPECT_EQ(!ConfigManager::Get().GetStringSetting("TempFolder", "").empty(), c.dialogAndDefaults);
        EXPECT_EQ(fs::exists(marker), c.markerLeft);
    }
}

// An installed program folder is read-only: its marker stays for good, and must not make
// every later start a first launch (no work folders, the first-launch event each time).
TEST_F(AppStartupTest, AMarkerTheUserCannotDeleteCountsOnlyOnAFirstRun)
{
    const fs::path marker = m_programFolder.Path() / "launch.hbl";
    WriteFile(marker, "");
    fs::permissions(m_programFolder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool writable = ::access(m_programFolder.Str().c_str(), W_OK) == 0;
    if (writable) {
        fs::permissions(m_programFolder.Path(), fs::perms::owner_all);
        GTEST_SKIP() << "this user can write a read-only folder (root)";
    }
    EXPECT_TRUE(AppStartup::FirstLaunchMarkerCounts(true));
    EXPECT_FALSE(AppStartup::FirstLaunchMarkerCounts(false));
    const AppStartup::MarkerOutcome later = AppStartup::HandleFirstLaunchMarker(false, m_window);
    EXPECT_FALSE(later.MarkerPresent) << "a later start makes the work folders";
    fs::permissions(m_programFolder.Path(), fs::perms::owner_all);
    EXPECT_TRUE(AppStartup::FirstLaunchMarkerCounts(false)) << "a marker the user can delete counts as before";
}

// Usage statistics on a first run wait for the first-run window: nothing is sent while it
// is open, and only a window finished with its box ticked starts them and reports the
// first launch. A window closed or finished with the box cleared leaves them off.
TEST_F(AppStartupTest, FirstRunStatisticsWaitForTheFirstRunWindowsAnswer)
{
    FakeNetworkStatus online{true};
    ScopedInstance<NetworkStatus> useNetwork{online};
    ScopedEnv library("HARBELL_STATS_LIBRARY", FakeStatsLibrary());
    // The fake's own hooks, through a second handle on the file the program loads.
    wxDynamicLibrary fake(FakeStatsLibrary(), wxDL_NOW);
    auto log = reinterpret_cast<const char* (*)()>(fake.GetSymbol("fakeStatsLog"));
    auto reset = reinterpret_cast<void (*)(bool)>(fake.GetSymbol("fakeStatsReset"));
    ASSERT_TRUE(log && reset);

    class AskingWindow final : public StartupWindow {
    public:
        std::function<void()> answer;
        void ShowFirstRunDialog() override { answer(); }
        void ShowLanguageMessage(const wxString&) override {}
        void OfferJobWizard() override {}
        void HideMainWindow() override {}
    };
    const struct {
        const char* name;
        bool ticked;
    } cases[] = {{"closed or cleared", false}, {"finished ticked", true}};
    const fs::path marker = m_programFolder.Path() / "launch.hbl";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset(true);
        ConfigManager::Get().Clear();
        WriteFile(marker, "");
        std::string whileOpen = "(not asked)";
        AskingWindow window;
        window.answer = [&] {
            whileOpen = log();
            EXPECT_FALSE(ConfigManager::Get().GetBoolSetting(SettingKey::EnableAnalytics, true)) << "off while asked";
            ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, c.ticked);
        };
        AppStartup::HandleFirstLaunchMarker(true, window);
        EXPECT_EQ(whileOpen, "");
        const std::string sent = log();
        EXPECT_EQ(sent.find("start ") != std::string::npos, c.ticked) << sent;
        EXPECT_EQ(sent.find("event First Time Launch|Usage|1") != std::string::npos, c.ticked) << sent;
    }
    AnalyticsManager::Get().Stop();
}

TEST_F(AppStartupTest, AFailedPasswordReadIsReportedAndSwitchesEncryptionOff)
{
    EXPECT_TRUE(AppStartup::LoadSavedPassword());  // encryption off
    EXPECT_TRUE(Logger::Get().GetNotifications().empty());

    ConfigManager::Get().SetSetting("EnableEncryption", true);  // and no password file
    EXPECT_FALSE(AppStartup::LoadSavedPassword());
    const auto notifications = Logger::Get().GetNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications.front().Kind, NotificationType::Error);
    EXPECT_EQ(notifications.front().Message, kSavedPasswordFailedNotice);
    EXPECT_FALSE(ConfigManager::Get().GetBoolSetting("EnableEncryption", true));
}

// A settings or job file too deep to read is renamed aside at start, the program starts
// on, and a notification names the file and where it went.
TEST_F(AppStartupTest, DeepOwnFilesAreSetAsideAndNamedAtStart)
{
    const fs::path settings = ToFsPath(GetSettingsFolder()) / "Settings.cfg";
    const fs::path job = ToFsPath(GetJobsFolder()) / "Deep.harbelljob";
    WriteFile(settings, NestedXml("Settings", 300000));
    WriteFile(job, NestedXml("Job", 300000));
    SetDamagedFileReceiver([](const DamagedFile&) {});  // reports earlier tests left waiting
    SetDamagedFileReceiver({});

    AppStartup::ReportDamagedFiles();
    AppStartup::LoadSettings();
    AppStartup::LoadJobs();
    AppStartup::LoadJobs();  // the next start reads no file set aside
    SetDamagedFileReceiver({});

    EXPECT_TRUE(fs::exists(settings.string() + ".damaged-1"));
    EXPECT_TRUE(fs::exists(job.string() + ".damaged-1"));
    EXPECT_TRUE(fs::exists(settings)) << "a fresh settings file";
    EXPECT_TRUE(JobManager::Get().GetJobTitles().empty());
    const auto notifications = Logger::Get().GetNotifications();
    ASSERT_EQ(notifications.size(), 2u);
    const fs::path kFiles[] = {settings, job};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(kFiles[i].string());
        EXPECT_EQ(notifications[i].Kind, NotificationType::Error);
        EXPECT_NE(notifications[i].Message.Find(FromFsPath(kFiles[i])), wxNOT_FOUND) << notifications[i].Message;
        EXPECT_NE(notifications[i].Message.Find(FromFsPath(kFiles[i].string() + ".damaged-1")), wxNOT_FOUND);
        EXPECT_NE(notifications[i].Message.Find("levels"), wxNOT_FOUND);
    }
}

TEST_F(AppStartupTest, CommandLineVerbs)
{
    RecordingEngine engine{m_clock};
    ScopedInstance<EngineServices> useEngine{engine};

    Job weekly = MakeDailyJob("Weekly Photos", At(2024, 3, 1, 2));
    weekly.RunOnSystemStartup = true;
    JobManager::Get().AddToJobsList(weekly);
    JobManager::Get().AddToJobsList(MakeDailyJob("Other", At(2024, 3, 1, 2)));
    Job unusable = MakeDailyJob("Unusable", At(2024, 3, 1, 2));
    unusable.JobDataType = 5;
    unusable.RunOnSystemStartup = true;
    JobManager::Get().AddToJobsList(unusable);

    struct Case {
        std::vector<wxString> args;
        std::vector<std::string> window;
        std::vector<std::string> engine;
    };
    const Case cases[] = {
        {{"Harbell"}, {}, {}},
        {{"Harbell", "/minimize"}, {"hide"}, {}},
        // Every job with the start-up flag, usable or not (the engine judges).
        {{"Harbell", "/onboot"}, {"hide"}, {"full Weekly Photos", "full Unusable"}},
        {{"Harbell", "/ONBOOT"}, {}, {}},
        {{"Harbell", "/createfull", "Weekly", "Photos"}, {"hide"}, {"full Weekly Photos"}},
        {{"Harbell", "/createincremental", " Weekly Photos"}, {"hide"}, {"incremental Weekly Photos"}},
        {{"Harbell", "/createdifferential", "Other"}, {"hide"}, {"differential Other"}},
        {{"Harbell", "/createfull", "Unusable"}, {"hide"}, {}},
        {{"Harbell", "/createfull", "Nobody"}, {"hide"}, {}},
        {{"Harbell", "/unknown", "x"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1].utf8_string() : "no verb");
        m_window.calls.clear();
        engine.Calls.clear();
        AppStartup::RunCommandLineVerb(ParseCommandLine(c.args), m_window);
        EXPECT_EQ(m_window.calls, c.window);
        std::vector<std::string> started;
        for (const auto& call : engine.Calls)
            started.push_back(call.What + " " + call.Title);
        EXPECT_EQ(started, c.engine);
    }
}

// "/import" on the program's own command line takes only the user's own regular file,
// opened once without following a link, says why it refuses any other, and reads the
// bundle off the GUI thread.
TEST_F(AppStartupTest, CommandLineImportReadsOnlyTheUsersOwnFileOffTheGuiThread)
{
    RecordingEngine engine{m_clock};
    ScopedInstance<EngineServices> useEngine{engine};
    ScriptedPrompts prompts;
    ScopedInstance<JobPrompts> usePrompts{prompts};
    RecordingListView view;
    ScopedInstance<JobListView> useView{view};
    FakeSecretProtector secrets{"alice"};
    ScopedInstance<SecretProtector> useSecrets{secrets};
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};

    const fs::path own = m_home.Home() / "own.harbelljobs";
    WriteFile(own, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarbellJobs><Jobs><Job><Basics><Title "
                   "option=\"From the command line\"/><JobDataType option=\"2\"/><FileComparisonMode "
                   "option=\"0\"/></Basics></Job></Jobs></HarbellJobs>\n");
    const fs::path folder = m_home.Home() / "folder.harbelljobs";
    fs::create_directories(folder);
    const fs::path link = m_home.Home() / "link.harbelljobs";  // to a file of the user's, still refused
    fs::create_symlink(own, link);
    const fs::path fifo = m_home.Home() / "fifo.harbelljobs";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<fs::path> refused{folder, link, fifo, m_home.Home() / "missing.harbelljobs"};
    if (::getuid() == 0) {
        const fs::path foreign = m_home.Home() / "foreign.harbelljobs";
        WriteFile(foreign, ReadFile(own));
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        refused.push_back(foreign);
    }
    JobManager& jobs = JobManager::Get();
    for (const fs::path& path : refused) {
        SCOPED_TRACE(path.string());
        prompts.Messages.clear();
        AppStartup::RunCommandLineVerb(ParseCommandLine({"Harbell", "/import", FromFsPath(path)}), m_window);
        EXPECT_FALSE(jobs.IsImportReading());
        ASSERT_EQ(prompts.Messages.size(), 1u);
        EXPECT_EQ(prompts.Messages[0].Kind, MessageKind::Error);
        EXPECT_EQ(prompts.Messages[0].Text, "Job import failed.");
        EXPECT_NE(prompts.Messages[0].Extended.find(path.string()), std::string::npos);
    }
    EXPECT_EQ(gui.PendingCount(), 0u);
    EXPECT_FALSE(prompts.OfferedMode);

    prompts.Messages.clear();
    AppStartup::RunCommandLineVerb(ParseCommandLine({"Harbell", "/import", FromFsPath(own)}), m_window);
    EXPECT_TRUE(jobs.IsImportReading());
    EXPECT_FALSE(prompts.OfferedMode) << "nothing is asked before the GUI thread has the jobs";
    while (gui.PendingCount() == 0)  // waits for the read to be handed back (no timing is asserted)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gui.RunPending();
    EXPECT_EQ(jobs.GetJobTitles(), std::vector<wxString>{"From the command line"});
    ASSERT_EQ(prompts.Messages.size(), 1u);
    EXPECT_EQ(prompts.Messages[0].Text, "Job import successful!");
}

TEST_F(AppStartupTest, ACommandServerThatCannotListenIsReported)
{
    TempDir channel;
    ScopedEnv socket("HARBELL_COMMAND_SOCKET", (channel / "command").string());
    {
        // Another program of the user's listens there already.
        Server other;
        EXPECT_FALSE(AppStartup::StartCommandServer());
        fs::permissions(channel.Path(), fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
        EXPECT_FALSE(AppStartup::StartCommandServer());
    }
    const auto notifications = Logger::Get().GetNotifications();
    ASSERT_EQ(notifications.size(), 2u);
    for (const auto& notification : notifications) {
        EXPECT_EQ(notification.Kind, NotificationType::Error);
        EXPECT_NE(notification.Message.Find("commands"), wxNOT_FOUND) << notification.Message;
    }
    EXPECT_NE(notifications[0].Message.Find("Another program listens"), wxNOT_FOUND) << notifications[0].Message;
    EXPECT_NE(notifications[1].Message.Find("not a private folder"), wxNOT_FOUND) << notifications[1].Message;
}

TEST_F(AppStartupTest, ASecondStartHandsItsVerbToTheFirstAndEnds)
{
    TempDir channel;
    ScopedEnv socket("HARBELL_COMMAND_SOCKET", (channel / "command").string());
    Server first;
    FakeInstanceLock lock;
    ScopedInstance<InstanceLock> useLock{lock};
    FakeDesktopNotifier desktop;  // the command too long for a record is told there
    ScopedInstance<DesktopNotifier> useDesktop{desktop};

    EXPECT_TRUE(AppStartup::AcquireSingleInstance(ParseCommandLine({"Harbell", "/showavailablebackups", "/a"})));
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(lock.Paths(), std::vector<std::string>{AppStartup::InstanceLockPath()});

    lock.SetHeldElsewhere(true);
    EXPECT_FALSE(AppStartup::AcquireSingleInstance(ParseCommandLine({"Harbell", "/showavailablebackups", "/My", "Dir"})));
    // Verbs of the command line only are not sent; the server would ignore them.
    EXPECT_FALSE(AppStartup::AcquireSingleInstance(ParseCommandLine({"Harbell", "/createfull", "Weekly"})));
    EXPECT_FALSE(AppStartup::AcquireSingleInstance(ParseCommandLine({"Harbell", "/viewsnapshots", "/f.txt"})));
    // A command too long for one record is not cut into another path: it is not sent.
    EXPECT_FALSE(AppStartup::AcquireSingleInstance(
        ParseCommandLine({"Harbell", "/viewsnapshots", "/" + std::string(CommandRecord::kTextSize, 'a')})));
    // The client returns once the server has read the record.
    EXPECT_EQ(Drain(BackupEngine::Get().m_ShowBackupsQueue), std::vector<std::string>{"/My Dir"});
    EXPECT_EQ(Drain(SnapshotEngine::Get().m_ViewSnapshotsQueue), std::vector<std::string>{"/f.txt"});
}

// A second start whose command the first program does not take says so, and why, on the
// desktop (and the terminal) instead of dropping it.
TEST_F(AppStartupTest, ASecondStartTellsTheUserWhenItsCommandIsNotDelivered)
{
    TempDir channel;
    ScopedEnv socket("HARBELL_COMMAND_SOCKET", (channel / "command").string());  // nothing listens
    FakeInstanceLock lock;
    ScopedInstance<InstanceLock> useLock{lock};
    lock.SetHeldElsewhere(true);
    FakeDesktopNotifier desktop;
    ScopedInstance<DesktopNotifier> useDesktop{desktop};

    EXPECT_FALSE(AppStartup::AcquireSingleInstance(ParseCommandLine({"Harbell", "/viewsnapshots", "/f.txt"})));
    const std::string tooLong = "/" + std::string(CommandRecord::kTextSize, 'a');
    EXPECT_FALSE(AppStartup::AcquireSingleInstance(ParseCommandLine({"Harbell", "/viewsnapshots", tooLong})));
    EXPECT_FALSE(AppStartup::AcquireSingleInstance(ParseCommandLine({"Harbell", "/createfull", "Weekly"})))
        << "a verb the server does not take is not a lost command";
    const std::vector<FakeDesktopNotifier::Shown> shown = desktop.Calls();
    ASSERT_EQ(shown.size(), 2u);
    for (const FakeDesktopNotifier::Shown& note : shown) {
        EXPECT_EQ(note.appName, "Harbell");
        EXPECT_EQ(note.summary, "Harbell did not receive a command");
    }
    EXPECT_EQ(shown[0].body, "The command \"/viewsnapshots /f.txt\" was not delivered to the running Harbell: the "
                             "running program does not take commands: it is still starting or has stopped responding. "
                             "Try again in a moment; if it keeps failing, restart Harbell.");
    EXPECT_NE(shown[1].body.find("the command is too long to be handed over"), std::string::npos) << shown[1].body;
}

TEST_F(AppStartupTest, ResumeRestartsTimersAndStartsTheOnResumeJobs)
{
    RecordingEngine engine{m_clock};
    ScopedInstance<EngineServices> useEngine{engine};
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    FakePowerEvents power;
    ScopedInstance<PowerEvents> usePower{power};

    Job onResume = MakeDailyJob("On resume", At(2024, 3, 1, 2));
    onResume.RunOnPowerResumed = true;
    Job onStart = MakeDailyJob("On start", At(2024, 3, 1, 2));
    onStart.RunOnSystemStartup = true;
    JobManager::Get().AddToJobsList(onResume);
    JobManager::Get().AddToJobsList(onStart);
    JobManager::Get().AddToJobsList(MakeDailyJob("Nightly", At(2024, 3, 1, 2)));

    ASSERT_TRUE(AppStartup::StartPowerEvents());
    power.Resume();  // on the follower's thread in the real program: only posted
    EXPECT_TRUE(engine.Calls.empty());
    EXPECT_EQ(gui.RunPending(), 1u);
    ASSERT_EQ(engine.Calls.size(), 1u);
    EXPECT_EQ(engine.Calls[0].What + " " + engine.Calls[0].Title, "full On resume");
    // The timer-driven job was armed by the resume.
    const std::shared_ptr<JobTimer> timer = JobManager::Get().GetJob("Nightly").Timer;
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->IsRunning());
    AppStartup::Shutdown();
    EXPECT_FALSE(power.IsStarted());
}

TEST_F(AppStartupTest, ALogindResumeSignalReachesTheJobs)
{
    MockLogind logind;
    ASSERT_TRUE(logind.Ready()) << "dbus-daemon and python3-dbusmock are needed (scripts/deps.sh)";
    RecordingEngine engine{m_clock};
    ScopedInstance<EngineServices> useEngine{engine};
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    LogindPowerEvents power;
    ScopedInstance<PowerEvents> usePower{power};

    Job onResume = MakeDailyJob("On resume", At(2024, 3, 1, 2));
    onResume.RunOnPowerResumed = true;
    JobManager::Get().AddToJobsList(onResume);
    JobManager::Get().AddToJobsList(MakeDailyJob("Nightly", At(2024, 3, 1, 2)));

    ASSERT_TRUE(AppStartup::StartPowerEvents());
    ASSERT_TRUE(logind.PrepareForSleep(true));
    ASSERT_TRUE(logind.PrepareForSleep(false));
    ASSERT_TRUE(WaitForCondition([&] { return gui.PendingCount() > 0; }));
    gui.RunPending();
    AppStartup::Shutdown();
    ASSERT_EQ(engine.Calls.size(), 1u);
    EXPECT_EQ(engine.Calls[0].What + " " + engine.Calls[0].Title, "full On resume");
    ASSERT_TRUE(JobManager::Get().GetJob("Nightly").Timer);
    EXPECT_TRUE(JobManager::Get().GetJob("Nightly").Timer->IsRunning());
}

// A start on a data folder holding two jobs, one scheduled: once its timer fires the real
// engines make its archive and record it in its catalogue.
TEST_F(AppStartupTest, AScheduledJobLoadedAtStartRunsItsBackupWhenItsTimerFires)
{
    m_clock.Set(At(2026, 12, 15, 9, 0, 0));
    FakeSecretProtector secrets;
    ScopedInstance<SecretProtector> useSecrets{secrets};
    RecordingReports reports;
    ScopedInstance<TaskReports> useReports{reports};

    const fs::path source = m_home.Home() / "Documents";
    WriteTree(source, {{"a.txt", "alpha"}, {"sub/b.txt", "bravo"}});
    const fs::path destination = m_home.Home() / "Backups";
    fs::create_directories(destination);
    Job scheduled = MakeDailyJob("Documents", At(2026, 12, 15, 9, 0, 5));
    scheduled.AddSource(SourceKind::Folder, FromFsPath(source) + "/");
    scheduled.BackupLocation = FromFsPath(destination) + "/";
    Job manual = scheduled;
    manual.Title = "By hand";
    manual.BackupSchedules.clear();
    manual.Status = manual.GetLoadedStatus();
    ASSERT_TRUE(SettingsFileParser::SaveJob(scheduled));
    ASSERT_TRUE(SettingsFileParser::SaveJob(manual));
    JobManager::Get().Reset();

    AppStartup::LoadSettings();
    AppStartup::InstallEngineServices();
    AppStartup::LoadJobs();
    EXPECT_EQ(JobManager::Get().GetJobTitles(), (std::vector<wxString>{"By hand", "Documents"}));
    MainThreadPump pump;  // the engines' defaults behind it
    pump.Tick();          // the timer restarts that loading asked for

    ASSERT_TRUE(m_timers.FireNext(At(2026, 12, 15, 9, 1, 0)));
    BackupEngine::Get().GetThreadFactory().WaitForAll();
    BackupOperation::WaitForLogThreads();

    std::vector<fs::path> archives;
    for (const auto& entry : fs::recursive_directory_iterator(destination))
        if (entry.is_regular_file() && entry.path().extension() == ".zip")
            archives.push_back(entry.path());
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0].parent_path(), destination / "Harbell" / "Documents");
    const std::string catalogue = ReadFile(ToFsPath(BackupEngine::GetBackupsFilePath(JobManager::Get().GetJob("Documents"))));
    EXPECT_NE(catalogue.find(archives[0].filename().string()), std::string::npos) << catalogue;
    EXPECT_NE(catalogue.find("Type=\"Full\""), std::string::npos) << catalogue;
}

// A job registered for the stick whose FAT UUID is ABCD-1234 (serial 2882343476), stored
// with a drive where the stick is not now; the real engines behind it.
Job StickJob(const fs::path& home)
{
    const fs::path source = home / "Documents";
    WriteTree(source, {{"a.txt", "alpha"}, {"sub/b.txt", "bravo"}});
    Job job = MakeDailyJob("To the stick", At(2026, 12, 15, 9, 0, 5));
    job.BackupSchedules.clear();
    job.Status = job.GetLoadedStatus();
    job.AddSource(SourceKind::Folder, FromFsPath(source) + "/");
    job.BackupLocation = FromFsPath(home / "Backups") + "/";
    job.RunOnDeviceConnected = true;
    StorageDevice stick;
    stick.BackupToDevice = true;
    stick.DeviceLabel = "STICK";
    stick.DeviceDrive = "/media/elsewhere/STICK/";
    stick.DeviceSerial = "2882343476";
    job.AddStorageDevice(stick);
    return job;
}

// The start-up as far as volume arrivals: settings, engines, the stick's job, arrivals
// followed.
bool StartWithStickJob(const fs::path& home)
{
    AppStartup::LoadSettings();
    AppStartup::InstallEngineServices();
    return JobManager::Get().AddJob(StickJob(home)) && AppStartup::StartVolumeEvents();
}

std::vector<fs::path> ArchivesBelow(const fs::path& root)
{
    std::vector<fs::path> archives;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".zip")
            archives.push_back(it->path());
    return archives;
}

// The platform layer's arrival, as the program follows it from start-up: the registered
// job makes a full backup onto the volume where it arrived; its stored job keeps its
// destination.
TEST_F(AppStartupTest, AnArrivedVolumeGetsTheFullBackupOfItsRegisteredJob)
{
    m_clock.Set(At(2026, 12, 15, 9, 0, 0));
    RecordingReports reports;
    ScopedInstance<TaskReports> useReports{reports};
    FakeVolumeEvents volumes;
    ScopedInstance<VolumeEvents> useVolumes{volumes};
    ASSERT_TRUE(StartWithStickJob(m_home.Home()));

    const fs::path stick = m_home.Home() / "media" / "STICK";
    fs::create_directories(stick);
    volumes.Arrive({stick.string(), "STICK", "7"});  // another device
    volumes.Arrive({stick.string(), "STICK", "2882343476"});
    BackupEngine::Get().GetThreadFactory().WaitForAll();
    BackupOperation::WaitForLogThreads();
    AppStartup::Shutdown();
    EXPECT_FALSE(volumes.IsStarted());

    const std::vector<fs::path> archives = ArchivesBelow(stick);
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0].parent_path(), stick / "Harbell" / "To the stick");
    EXPECT_TRUE(ArchivesBelow(m_home.Home() / "Backups").empty());
    EXPECT_EQ(JobManager::Get().GetJob("To the stick").BackupLocation, FromFsPath(m_home.Home() / "Backups") + "/");
}

// The same through a real FAT image mounted on a loop device, seen by GIO's volume
// monitor. Where the machine has no loop device or may not mount, the test says so and
// skips; the fake arrival above covers the program's side everywhere.
TEST_F(AppStartupTest, AMountedFatStickGetsTheFullBackupOfItsRegisteredJob)
{
    if (!HaveTool("mkfs.vfat") || !HaveTool("losetup"))
        GTEST_SKIP() << "mkfs.vfat and losetup are needed (scripts/deps.sh)";
    m_clock.Set(At(2026, 12, 15, 9, 0, 0));
    RecordingReports reports;
    ScopedInstance<TaskReports> useReports{reports};
    GioVolumeEvents volumes;
    ScopedInstance<VolumeEvents> useVolumes{volumes};
    ASSERT_TRUE(StartWithStickJob(m_home.Home()));
    const fs::path image = m_home.Home() / "stick.img";
    ASSERT_EQ(RunTool({"truncate", "-s", "4M", image.string()}).exitCode, 0);
    const ToolResult made = RunTool({"mkfs.vfat", "-i", "ABCD1234", "-n", "STICK", image.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const ToolResult loop = RunTool({"losetup", "--find", "--show", image.string()});
    if (loop.exitCode != 0)
        GTEST_SKIP() << "no loop device: " << loop.output;
    const std::string device = loop.output.substr(0, loop.output.find('\n'));
    // The volume monitor shows mounts below /media (and the user's home), as a desktop does.
    std::string pattern = "/media/harbell-test-XXXXXX";
    const bool haveMountPoint = ::mkdtemp(pattern.data()) != nullptr;
    if (!haveMountPoint) {
        RunTool({"losetup", "-d", device});
        GTEST_SKIP() << "no mount point below /media";
    }
    const fs::path mountPoint = pattern;

    const bool mounted = ::mount(device.c_str(), mountPoint.c_str(), "vfat", 0, nullptr) == 0;
    bool started = false;
    if (mounted) {
        started = WaitForCondition([] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return BackupEngine::Get().IsOperationRunning("To the stick");
        });
        BackupEngine::Get().GetThreadFactory().WaitForAll();
        BackupOperation::WaitForLogThreads();
    }
    volumes.Stop();
    const std::vector<fs::path> archives = ArchivesBelow(mountPoint);
    if (mounted)
        ::umount(mountPoint.c_str());
    RunTool({"losetup", "-d", device});
    fs::remove(mountPoint);
    if (!mounted)
        GTEST_SKIP() << "the image cannot be mounted here";
    ASSERT_TRUE(started) << "no backup started for the mounted stick";
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0].parent_path(), mountPoint / "Harbell" / "To the stick");
}

}  // namespace
