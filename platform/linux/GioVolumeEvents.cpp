#include "platform/VolumeEvents.h"

#include <blkid/blkid.h>
#include <gio/gio.h>
#include <gio/gunixmounts.h>

#include <cctype>
#include <cstdint>

namespace {

bool AllHex(const std::string& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

std::string TakeString(char* text)
{
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::string UuidOfMount(GMount* mount, const std::string& mountPath)
{
    std::string uuid = TakeString(g_mount_get_uuid(mount));
    if (uuid.empty()) {
        if (GVolume* volume = g_mount_get_volume(mount)) {
            uuid = TakeString(g_volume_get_uuid(volume));
            g_object_unref(volume);
        }
    }
    if (uuid.empty()) {
        if (GUnixMountEntry* entry = g_unix_mount_at(mountPath.c_str(), nullptr)) {
            uuid = ReadFilesystemUuid(g_unix_mount_get_device_path(entry));
            g_unix_mount_free(entry);
        }
    }
    return uuid;
}

}  // namespace

std::string VolumeSerialFromUuid(const std::string& uuid)
{
    std::string hex;
    if (uuid.size() == 9 && uuid[4] == '-')
        hex = uuid.substr(0, 4) + uuid.substr(5);  // FAT, exFAT
    else if (uuid.size() == 16)
        hex = uuid.substr(8);  // NTFS: the low 32 bits
    if (!AllHex(hex))
        return {};
    return std::to_string(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
}

std::string ReadFilesystemUuid(const std::string& devicePath)
{
    if (devicePath.empty())
        return {};
    blkid_probe probe = blkid_new_probe_from_filename(devicePath.c_str());
    if (!probe)
        return {};
    std::string uuid;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
    const char* value = nullptr;
    if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0 && value)
        uuid = value;
    blkid_free_probe(probe);
    return uuid;
}

struct GioVolumeEvents::Impl {
    GVolumeMonitor* monitor = nullptr;
    gulong handler = 0;
    std::function<void(const ArrivedVolume&)> onArrival;

    static void OnMountAdded(GVolumeMonitor*, GMount* mount, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        GFile* root = g_mount_get_root(mount);
        ArrivedVolume volume;
        volume.MountPath = TakeString(root ? g_file_get_path(root) : nullptr);
        if (root)
            g_object_unref(root);
        if (volume.MountPath.empty())
            return;  // not a local filesystem
        volume.Label = TakeString(g_mount_get_name(mount));
        volume.Serial = VolumeSerialFromUuid(UuidOfMount(mount, volume.MountPath));
        if (self->onArrival)
            self->onArrival(volume);
    }
};

GioVolumeEvents::GioVolumeEvents() : m_impl(std::make_unique<Impl>()) {}

GioVolumeEvents::~GioVolumeEvents()
{
    Stop();
}

bool GioVolumeEvents::Start(std::function<void(const ArrivedVolume&)> onArrival)
{
    Stop();
    m_impl->monitor = g_volume_monitor_get();
    if (!m_impl->monitor)
        return false;
    m_impl->onArrival = std::move(onArrival);
    m_impl->handler = g_signal_connect(m_impl->monitor, "mount-added", G_CALLBACK(&Impl::OnMountAdded), m_impl.get());
    return true;
}

void GioVolumeEvents::Stop()
{
    if (!m_impl->monitor)
        return;
    g_signal_handler_disconnect(m_impl->monitor, m_impl->handler);
    g_object_unref(m_impl->monitor);
    m_impl->monitor = nullptr;
    m_impl->handler = 0;
    m_impl->onArrival = nullptr;
}

template <>
VolumeEvents& Service<VolumeEvents>::Default()
{
    static auto* events = new GioVolumeEvents;  // outlives every window that stops it
    return *events;
}
