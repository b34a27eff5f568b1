#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Service.h"

// A storage volume that has just been mounted.
struct ArrivedVolume {
    std::string MountPath;  // where its files are now, without a trailing '/'
    std::string Label;
    std::string Serial;  // VolumeSerialFromUuid of its filesystem; empty when it has none
};

// The 32-bit volume serial in decimal that a filesystem UUID stands for, as job files keep
// it: a FAT/exFAT UUID "ABCD-1234" is the serial in hex; an NTFS UUID (16 hex digits) holds
// it in its low 32 bits. Empty for any other form.
std::string VolumeSerialFromUuid(const std::string& uuid);

// Tells when a storage volume is mounted.
//
// Start and Stop on the program's main thread; `onArrival` runs there, from the default
// GLib main context (the toolkit's loop), once per mounted volume.
class VolumeEvents {
public:
    virtual ~VolumeEvents() = default;
    // False when arrivals cannot be followed; nothing is then called.
    virtual bool Start(std::function<void(const ArrivedVolume&)> onArrival) = 0;
    virtual void Stop() = 0;
    static VolumeEvents& Get() { return Service<VolumeEvents>::Get(); }
};

// GIO's volume monitor ("mount-added"). The UUID comes from the mount, its volume, or
// (for a plain system mount) the filesystem on the mounted device, read with libblkid.
class GioVolumeEvents final : public VolumeEvents {
public:
    GioVolumeEvents();
    ~GioVolumeEvents() override;  // Stop()
    bool Start(std::function<void(const ArrivedVolume&)> onArrival) override;
    void Stop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The UUID of the filesystem on a device or image file; empty when it cannot be read.
std::string ReadFilesystemUuid(const std::string& devicePath);
