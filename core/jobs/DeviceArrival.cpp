#include "core/jobs/DeviceArrival.h"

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
            EngineServices::Get().CreateFullBackup(job);
            ++started;
            break;  // one backup per job and arrival
        }
    }
    return started;
}
