// A storage volume that arrives starts a full backup onto it for each job registered for it.

#include <memory>

#include <gtest/gtest.h>

#include "core/jobs/DeviceArrival.h"
#include "core/jobs/JobManager.h"
#include "tests/core/jobs/JobsTestSupport.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"

namespace {

class DeviceArrivalTest : public ::testing::Test {
protected:
    static Job DeviceJob(const char* title, bool onDevice, StorageDevice device)
    {
        Job job = MakeDailyJob(title, At(2024, 3, 1, 2));
        job.RunOnDeviceConnected = onDevice;
        job.BackupLocation = "/srv/backups/";
        job.AddStorageDevice(device);
        return job;
    }
    static StorageDevice Device(const char* serial, const char* drive = "/media/old", bool backup = true)
    {
        StorageDevice device;
        device.BackupToDevice = backup;
        device.DeviceLabel = "STICK";
        device.DeviceDrive = drive;
        device.DeviceSerial = serial;
        return device;
    }

    SandboxHome m_home;
    FakeClock m_clock{At(2024, 3, 5, 12, 0, 0)};
    ScopedInstance<Clock> m_useClock{m_clock};
    RecordingListView m_view;
    ScopedInstance<JobListView> m_useView{m_view};
    RecordingEngine m_engine{m_clock};
    ScopedInstance<EngineServices> m_useEngine{m_engine};
    FreshManagers<JobManager> m_managers;
};

TEST_F(DeviceArrivalTest, RegisteredJobsBackUpOntoTheArrivedVolume)
{
    JobManager& jobs = JobManager::Get();
    jobs.AddJob(DeviceJob("First", true, Device("2882343476")));
    jobs.AddJob(DeviceJob("Events off", false, Device("2882343476")));
    jobs.AddJob(DeviceJob("No drive", true, Device("2882343476", "")));
    jobs.AddJob(DeviceJob("Not for backups", true, Device("2882343476", "/media/old", false)));
    jobs.AddJob(DeviceJob("Other stick", true, Device("1")));
    jobs.AddJob(DeviceJob("Second", true, Device("2882343476", "/media/elsewhere")));

    EXPECT_EQ(StartDeviceArrivalBackups("2882343476", "/media/STICK"), 2);
    std::vector<std::string> started;
    for (const RecordingEngine::Call& call : m_engine.Calls)
        started.push_back(call.What + " " + call.Title + ", " + call.Run);
    EXPECT_EQ(started, (std::vector<std::string>{"full First, fresh backup run of First",
                                                 "full Second, fresh backup run of Second"}))
        << "in list order";
    // Onto the volume where it has just arrived, whatever drive was stored with it.
    EXPECT_EQ(m_engine.FullBackupLocations, (std::vector<std::string>{"/media/STICK/", "/media/STICK/"}));
    EXPECT_EQ(jobs.GetJob("First").BackupLocation, "/srv/backups/") << "the stored job keeps its destination";

    m_engine.Calls.clear();
    EXPECT_EQ(StartDeviceArrivalBackups("", "/media/STICK"), 0) << "a volume without a serial matches nothing";
    EXPECT_EQ(StartDeviceArrivalBackups("7", "/media/STICK"), 0);
    EXPECT_TRUE(m_engine.Calls.empty());
}

// Every arrival starts the device backups first, then reaches each open subscription in
// the order they were made; one ended (even from inside another's callback) hears nothing.
TEST_F(DeviceArrivalTest, ArrivalsReachTheTriggerThenEverySubscription)
{
    JobManager::Get().AddJob(DeviceJob("First", true, Device("2882343476")));
    std::vector<std::string> heard;
    std::unique_ptr<VolumeArrivalSubscription> second;
    VolumeArrivalSubscription first([&](const ArrivedVolume& volume) {
        heard.push_back("first " + volume.MountPath + " after " + std::to_string(m_engine.Calls.size()));
        second.reset();
    });
    second = std::make_unique<VolumeArrivalSubscription>(
        [&](const ArrivedVolume& volume) { heard.push_back("second " + volume.MountPath); });
    HandleVolumeArrival({"/media/STICK", "STICK", "2882343476"});
    EXPECT_EQ(heard, (std::vector<std::string>{"first /media/STICK after 1"}));
    {
        VolumeArrivalSubscription third(
            [&](const ArrivedVolume& volume) { heard.push_back("third " + volume.Serial); });
        HandleVolumeArrival({"/media/OTHER", "", ""});
    }
    HandleVolumeArrival({"/media/LAST", "", "5"});
    EXPECT_EQ(heard, (std::vector<std::string>{"first /media/STICK after 1", "first /media/OTHER after 1", "third ",
                                               "first /media/LAST after 1"}));
    EXPECT_EQ(m_engine.FullBackupLocations, (std::vector<std::string>{"/media/STICK/"}));
}

}  // namespace
