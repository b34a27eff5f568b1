#pragma once

#include <functional>
#include <list>

#include <wx/string.h>

#include "platform/VolumeEvents.h"

// Full backups onto a storage volume that has just been mounted: each job set to run on
// device connection that registered the volume's serial for backups (with a drive) backs
// up onto the volume where it has just arrived. The stored jobs are not changed: the
// destination is set on the copy handed to the engine. Returns how many backups were
// asked for. GUI thread.
int StartDeviceArrivalBackups(const wxString& serial, const wxString& mountPath);

// Windows that list arriving volumes while they are open (the device dialog) hold one of
// these: for as long as it lives, every arrival handed to HandleVolumeArrival reaches it.
// GUI thread only, like the arrivals.
class VolumeArrivalSubscription {
public:
    explicit VolumeArrivalSubscription(std::function<void(const ArrivedVolume&)> onArrival);
    ~VolumeArrivalSubscription();
    VolumeArrivalSubscription(const VolumeArrivalSubscription&) = delete;
    VolumeArrivalSubscription& operator=(const VolumeArrivalSubscription&) = delete;

private:
    friend void HandleVolumeArrival(const ArrivedVolume& volume);
    static std::list<VolumeArrivalSubscription*>& Subscribers();
    std::function<void(const ArrivedVolume&)> m_onArrival;
};

// What the program does with every mounted volume: the device-triggered backups first,
// then every subscription, in the order they were made. GUI thread.
void HandleVolumeArrival(const ArrivedVolume& volume);
