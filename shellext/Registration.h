#pragma once

#include <string>

#include "platform/Registry.h"
#include "shellext/ShellInterfaces.h"

// Registering the menu handler: the approval value in the machine hive, the handler's
// class and its two menu-handler keys (every file, every folder) in the classes root of
// the file-backed registry, and a link to the module in the file manager's extension
// folder, which makes the file manager load it. Unregistering removes all of them and
// leaves the shared parent keys.
namespace ShellExtRegistration {

constexpr const char* kHandlerName = "HarbellShellExtension";
constexpr const char* kClassTitle = "HarbellShellExtension Class";
constexpr const char* kApprovedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
constexpr const char* kApprovedTitle = "Harbell Shell Extension";
constexpr const char* kModuleLinkName = "libharbell-shellext.so";

std::string ClassKey();                  // CLSID\{class id}
std::string FileHandlerKey();            // *\shellex\ContextMenuHandlers\HarbellShellExtension
std::string FolderHandlerKey();          // Directory\shellex\ContextMenuHandlers\HarbellShellExtension

// The file manager's extension folder: $HARBELL_NAUTILUS_EXTENSION_DIR when set, else the
// folder the file manager was built to load extensions from.
std::string ExtensionFolder();

struct Outcome {
    HRESULT result = S_OK;
    std::string message;  // why it failed; empty on success
};

// E_ACCESSDENIED when the extension folder or a hive cannot be written; nothing under
// the classes root is written then. Registering twice leaves one copy of everything.
Outcome Register(FileRegistry& registry, const std::string& modulePath, const std::string& extensionFolder);
// Removes what Register made; what is already gone is no error.
Outcome Unregister(FileRegistry& registry, const std::string& extensionFolder);

}  // namespace ShellExtRegistration
