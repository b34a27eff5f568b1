#include "shellext/Registration.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "shellext/SimpleShlExt.h"

namespace fs = std::filesystem;

namespace ShellExtRegistration {

namespace {

Outcome Denied(const std::string& message)
{
    return {E_ACCESSDENIED, message};
}

std::string HiveText(const FileRegistry& registry, RegistryHive hive)
{
    return "The registry file " + registry.HivePath(hive) + " cannot be written.";
}

}  // namespace

std::string ClassKey()
{
    return "CLSID\\" + GuidText(CLSID_SimpleShlExt);
}

std::string FileHandlerKey()
{
    return std::string("*\\shellex\\ContextMenuHandlers\\") + kHandlerName;
}

std::string FolderHandlerKey()
{
    return std::string("Directory\\shellex\\ContextMenuHandlers\\") + kHandlerName;
}

std::string ExtensionFolder()
{
    if (const char* folder = std::getenv("HARBELL_NAUTILUS_EXTENSION_DIR"); folder && *folder)
        return folder;
    return HARBELL_NAUTILUS_EXTENSION_FOLDER;
}

Outcome Register(FileRegistry& registry, const std::string& modulePath, const std::string& extensionFolder)
{
    std::error_code ec;
    fs::create_directories(extensionFolder, ec);
    if (::access(extensionFolder.c_str(), W_OK) != 0)
        return Denied("The file manager's extension folder " + extensionFolder +
                      " is not writable: registering the menu needs administrator (root) rights.");

    const std::string classId = GuidText(CLSID_SimpleShlExt);
    if (!registry.Update(RegistryHive::LocalMachine,
                         [&](RegistryKeys& keys) { keys.SetValue(kApprovedKey, classId, kApprovedTitle); }))
        return Denied(HiveText(registry, RegistryHive::LocalMachine));

    const fs::path link = fs::path(extensionFolder) / kModuleLinkName;
    fs::remove(link, ec);
    fs::create_symlink(modulePath, link, ec);
    if (ec)
        return Denied("The module link " + link.string() + " cannot be made: " + ec.message() + ".");

    const bool written = registry.Update(RegistryHive::ClassesRoot, [&](RegistryKeys& keys) {
        keys.DeleteTree(ClassKey());
        keys.DeleteTree(FileHandlerKey());
        keys.DeleteTree(FolderHandlerKey());
        keys.SetValue(ClassKey(), "", kClassTitle);
        keys.SetValue(ClassKey() + "\\InprocServer32", "", modulePath);
        keys.SetValue(ClassKey() + "\\InprocServer32", "ThreadingModel", "Apartment");
        keys.SetValue(FileHandlerKey(), "", classId);
        keys.SetValue(FolderHandlerKey(), "", classId);
    });
    if (!written)
        return Denied(HiveText(registry, RegistryHive::ClassesRoot));
    return {};
}

Outcome Unregister(FileRegistry& registry, const std::string& extensionFolder)
{
    const std::string classId = GuidText(CLSID_SimpleShlExt);
    // Without access to the machine hive the rest is still removed.
    registry.Update(RegistryHive::LocalMachine, [&](RegistryKeys& keys) { keys.DeleteValue(kApprovedKey, classId); });

    const fs::path link = fs::path(extensionFolder) / kModuleLinkName;
    std::error_code ec;
    fs::remove(link, ec);
    if (ec)
        return Denied("The module link " + link.string() + " cannot be removed: " + ec.message() + ".");

    const bool written = registry.Update(RegistryHive::ClassesRoot, [&](RegistryKeys& keys) {
        keys.DeleteTree(ClassKey());
        keys.DeleteTree(FileHandlerKey());
        keys.DeleteTree(FolderHandlerKey());
    });
    if (!written)
        return Denied(HiveText(registry, RegistryHive::ClassesRoot));
    return {};
}

}  // namespace ShellExtRegistration
