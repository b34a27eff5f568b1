#include "platform/DesktopFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string ConfigHome()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

}  // namespace

std::string AutostartEntryPath()
{
    return ConfigHome() + "/autostart/Harbell.desktop";
}

std::string LegacyRegistryFolder()
{
    if (const char* root = std::getenv("HARBELL_REGISTRY_ROOT"); root && *root)
        return root;
    return ConfigHome() + "/Harbell3/registry";
}

bool RemoveLegacyRegistry()
{
    const fs::path folder = LegacyRegistryFolder();
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return true;
    bool removed = true;
    for (const char* name : {"HKCR.reg", "HKCU.reg", "HKLM.reg", "HKCR.reg.new", "HKCU.reg.new", "HKLM.reg.new",
                             ".lock"}) {
        fs::remove(folder / name, ec);
        if (ec)
            removed = false;
    }
    if (fs::is_empty(folder, ec))
        fs::remove(folder, ec);
    return removed;
}
