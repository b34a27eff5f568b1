#include <gtest/gtest.h>

#include "core/common/Paths.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTimer.h"
#include "interface/frame/HarbellFrame.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

std::vector<fs::path> Archives(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".zip")
            found.push_back(entry.path());
    return found;
}

// The Notify calls the notification mock recorded (their arguments as gdbus prints them).
std::string RecordedNotifications()
{
    return RunTool({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                    "/org/freedesktop/Notifications", "--method", "org.freedesktop.DBus.Mock.GetCalls"})
        .output;
}

}  // namespace

// The scheduled job's timer, armed by the start-up from its schedule, fires in the running
// program: its full backup is written to the destination, recorded in its catalogue, and
// announced as a desktop notification.
TEST(ScheduledBackupTest, TimerFiresBackupLandsInCatalogueAndIsAnnounced)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const gui::Fixture& fixture = gui::GetFixture();
    const wxString title = wxString::FromUTF8(fixture.ScheduledJob);

    ASSERT_TRUE(gui::WaitForStartupBackup()) << "the scheduled backup ran";
    {
        // The timer started the run and is armed for the schedule's next one.
        const Job job = JobManager::Get().GetJob(title);
        ASSERT_TRUE(job.Timer);
        EXPECT_TRUE(job.Timer->GetServedTime().IsValid());
        EXPECT_TRUE(job.Timer->IsRunning());
        const wxDateTime next = job.GetNextActivityTime(wxDateTime::Now());
        ASSERT_TRUE(next.IsValid());
        ASSERT_TRUE(job.Timer->GetDueTime().IsValid());
        EXPECT_EQ(job.Timer->GetDueTime().FormatISOCombined(), next.FormatISOCombined());
    }
    ASSERT_TRUE(gui::PumpUntil(
        [&] { return !Archives(fixture.Destination).empty() && !JobManager::Get().GetJob(title).Backups.empty(); },
        120s))
        << "the scheduled backup ran";
    const std::vector<fs::path> archives = Archives(fixture.Destination);
    ASSERT_EQ(archives.size(), 1u) << ::testing::PrintToString(archives);
    EXPECT_NE(archives[0].parent_path().string().find(fixture.ScheduledJob), std::string::npos);
    ToolResult unzip = RunTool({"unzip", "-l", archives[0].string()});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    EXPECT_NE(unzip.output.find("photo-1.jpg"), std::string::npos);
    EXPECT_NE(unzip.output.find("photo-2.jpg"), std::string::npos);

    // In the job's catalogue, in memory and on disk.
    const Job job = JobManager::Get().GetJob(title);
    ASSERT_EQ(job.Backups.size(), 1u);
    EXPECT_EQ(fs::path(job.Backups.begin()->second.Path.utf8_string()), archives[0]);
    const fs::path catalogue = fs::path(GetBackupsFolder().utf8_string()) / fixture.ScheduledJob;
    ASSERT_TRUE(gui::PumpUntil(
        [&] {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(catalogue, ec))
                if (ReadFile(entry.path()).find(archives[0].filename().string()) != std::string::npos)
                    return true;
            return false;
        },
        30s))
        << "the catalogue under " << catalogue << " names " << archives[0].filename();
    // The manual job made nothing.
    EXPECT_TRUE(JobManager::Get().GetJob(wxString::FromUTF8(fixture.ManualJob)).Backups.empty());

    if (!fixture.NotificationMockRunning)
        GTEST_SKIP() << "no session bus with the notification mock";
    EXPECT_TRUE(gui::PumpUntil(
        [&] {
            const std::string calls = RecordedNotifications();
            return calls.find("Notify") != std::string::npos &&
                   calls.find("Job: \"" + fixture.ScheduledJob + "\"") != std::string::npos;
        },
        30s))
        << RecordedNotifications();
}
