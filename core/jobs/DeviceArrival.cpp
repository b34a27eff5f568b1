#include "core/jobs/DeviceArrival.h"

#include <algorithm>

#include "core/common/Paths.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobManager.h"

int StartDeviceArrivalBackups(const wxString& serial, const wxString& mountPath)
{
    if (serial.empty() || mountPath.empty())
        return 0;
    int started = 0;
    for (Job job : JobManager::Get().GetJobs()) {
        if (!job.RunOnDeviceConnected)
            continue;
        for (const StorageDevice& device : job.StorageDevices) {
            if (!device.BackupToDevice || device.DeviceDrive.empty() || device.DeviceSerial != serial)
                continue;
            job.BackupLocation = WithTrailingSeparator(mountPath);
            EngineServices::Get().CreateFullBackup(job, MakeBackupRun(job));
            ++started;
            break;  // one backup per job and arrival
        }
    }
    return started;
}

VolumeArrivalSubscription::VolumeArrivalSubscription(std::function<void(const ArrivedVolume&)> onArrival)
    : m_onArrival(std::move(onArrival))
{
    Subscribers().push_back(this);
}

VolumeArrivalSubscription::~VolumeArrivalSubscription()
{
    Subscribers().remove(this);
}

std::list<VolumeArrivalSubscription*>& VolumeArrivalSubscription::Subscribers()
{
    static std::list<VolumeArrivalSubscription*> subscribers;
    return subscribers;
}

void HandleVolumeArrival(const ArrivedVolume& volume)
{
    StartDeviceArrivalBackups(wxString::FromUTF8(volume.Serial), wxString::FromUTF8(volume.MountPath));
    // A subscriber may end its subscription (or make one) from its callback.
    const std::list<VolumeArrivalSubscription*> subscribers = VolumeArrivalSubscription::Subscribers();
    for (VolumeArrivalSubscription* subscriber : subscribers) {
        const auto& now = VolumeArrivalSubscription::Subscribers();
        if (std::find(now.begin(), now.end(), subscriber) != now.end())
            subscriber->m_onArrival(volume);
    }
}
