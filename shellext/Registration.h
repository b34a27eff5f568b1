#pragma once

#include <string>

// Registering the menu handler: a link to the module in the file manager's extension
// folder, which makes the file manager load it. Unregistering removes the link.
namespace ShellExtRegistration {

constexpr const char* kHandlerName = "HarbellShellExtension";
constexpr const char* kModuleLinkName = "libharbell-shellext.so";

// The file manager's extension folder: $HARBELL_NAUTILUS_EXTENSION_DIR when set, else the
// folder the file manager was built to load extensions from.
std::string ExtensionFolder();

struct Outcome {
    bool ok = true;
    std::string message;  // why it failed; empty on success
};

// Fails when the extension folder cannot be written. Registering twice leaves one link.
Outcome Register(const std::string& modulePath, const std::string& extensionFolder);
// Removes what Register made; what is already gone is no error.
Outcome Unregister(const std::string& extensionFolder);

}  // namespace ShellExtRegistration
