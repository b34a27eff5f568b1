#include "shellext/Registration.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace ShellExtRegistration {

namespace {

Outcome Denied(const std::string& message)
{
    return {false, message};
}

}  // namespace

std::string ExtensionFolder()
{
    if (const char* folder = std::getenv("HARBELL_NAUTILUS_EXTENSION_DIR"); folder && *folder)
        return folder;
    return HARBELL_NAUTILUS_EXTENSION_FOLDER;
}

Outcome Register(const std::string& modulePath, const std::string& extensionFolder)
{
    std::error_code ec;
    fs::create_directories(extensionFolder, ec);
    if (::access(extensionFolder.c_str(), W_OK) != 0)
        return Denied("The file manager's extension folder " + extensionFolder +
                      " is not writable: registering the menu needs administrator (root) rights.");

    const fs::path link = fs::path(extensionFolder) / kModuleLinkName;
    fs::remove(link, ec);
    fs::create_symlink(modulePath, link, ec);
    if (ec)
        return Denied("The module link " + link.string() + " cannot be made: " + ec.message() + ".");
    return {};
}

Outcome Unregister(const std::string& extensionFolder)
{
    const fs::path link = fs::path(extensionFolder) / kModuleLinkName;
    std::error_code ec;
    fs::remove(link, ec);
    if (ec)
        return Denied("The module link " + link.string() + " cannot be removed: " + ec.message() + ".");
    return {};
}

}  // namespace ShellExtRegistration
