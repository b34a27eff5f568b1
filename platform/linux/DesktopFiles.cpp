#include "platform/DesktopFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ConfigHome()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A file the old registry wrote: a hive, a hive being replaced, or the lock.
bool IsStoreFile(const std::string& name)
{
    return name == ".lock" || EndsWith(name, ".reg") || EndsWith(name, ".reg.new");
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
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsStoreFile(it->path().filename().string()) && it->symlink_status(ec).type() == fs::file_type::regular)
            files.push_back(it->path());
    if (ec)
        return false;
    for (const fs::path& file : files) {
        fs::remove(file, ec);
        if (ec)
            removed = false;
    }
    if (fs::is_empty(folder, ec))
        fs::remove(folder, ec);
    return removed;
}
