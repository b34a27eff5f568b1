// The module the file manager loads: the file manager's extension entry points, whose menu
// provider hands the selection to the menu handler and turns its commands into menu items,
// and the registration entry points hbregsvr calls.
#include <gio/gio.h>
#include <glib-object.h>
extern "C" {  // the entry points' header declares them without C linkage
#include <nautilus-extension.h>
}

#include <memory>
#include <string>
#include <vector>

#include "shellext/SimpleShlExt.h"
#include "shellext/Registration.h"

#define HB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_lastError;

// What an item runs: the menu's handler, shared by its items, and the item's command.
struct ItemCommand {
    std::shared_ptr<const CSimpleShlExt> handler;
    unsigned command;
};

void ActivateItem(NautilusMenuItem*, gpointer data)
{
    const auto* item = static_cast<ItemCommand*>(data);
    item->handler->Invoke(item->command);
}

std::vector<std::string> SelectedPaths(GList* files)
{
    std::vector<std::string> paths;
    for (GList* it = files; it; it = it->next) {
        GFile* location = nautilus_file_info_get_location(NAUTILUS_FILE_INFO(it->data));
        char* path = location ? g_file_get_path(location) : nullptr;
        paths.emplace_back(path ? path : "");  // an item without a local path gives none
        g_free(path);
        if (location)
            g_object_unref(location);
    }
    return paths;
}

GList* GetFileItems(NautilusMenuProvider*, GList* files)
{
    if (!files)
        return nullptr;
    auto handler = std::make_shared<CSimpleShlExt>();
    if (!handler->Select(SelectedPaths(files)))
        return nullptr;
    GList* items = nullptr;
    for (const MenuItem& entry : handler->Items()) {
        const std::string name = std::string(ShellExtRegistration::kHandlerName) + "::" + std::to_string(entry.command);
        NautilusMenuItem* item = nautilus_menu_item_new(name.c_str(), entry.text.c_str(), nullptr, nullptr);
        g_signal_connect_data(item, "activate", G_CALLBACK(ActivateItem), new ItemCommand{handler, entry.command},
                              [](gpointer data, GClosure*) { delete static_cast<ItemCommand*>(data); },
                              GConnectFlags(0));
        items = g_list_append(items, item);
    }
    return items;
}

void InitMenuProvider(gpointer iface, gpointer)
{
    static_cast<NautilusMenuProviderInterface*>(iface)->get_file_items = GetFileItems;
}

GType g_providerType = 0;

struct HarbellMenuProvider {
    GObject parent;
};
struct HarbellMenuProviderClass {
    GObjectClass parent;
};

}  // namespace

HB_EXPORT void nautilus_module_initialize(GTypeModule* module)
{
    const GTypeInfo info = {sizeof(HarbellMenuProviderClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                            sizeof(HarbellMenuProvider),      0,       nullptr, nullptr};
    g_providerType = g_type_module_register_type(module, G_TYPE_OBJECT, "HarbellMenuProvider", &info, GTypeFlags(0));
    const GInterfaceInfo menuProvider = {InitMenuProvider, nullptr, nullptr};
    g_type_module_add_interface(module, g_providerType, NAUTILUS_TYPE_MENU_PROVIDER, &menuProvider);
}

HB_EXPORT void nautilus_module_shutdown(void) {}

HB_EXPORT void nautilus_module_list_types(const GType** types, int* count)
{
    *types = &g_providerType;
    *count = g_providerType ? 1 : 0;
}

// Menu handlers alive: the items of a menu hold its handler until they are gone.
HB_EXPORT long HbShellExtLiveHandlers()
{
    return ShellExtModule::LiveHandlers().load();
}

// Registration and unregistration for hbregsvr: true on success, else HbShellExtLastError
// tells why.
HB_EXPORT bool HbShellExtRegister()
{
    const auto outcome =
        ShellExtRegistration::Register(ShellExtModule::GetModulePath(), ShellExtRegistration::ExtensionFolder());
    g_lastError = outcome.message;
    return outcome.ok;
}

HB_EXPORT bool HbShellExtUnregister()
{
    const auto outcome = ShellExtRegistration::Unregister(ShellExtRegistration::ExtensionFolder());
    g_lastError = outcome.message;
    return outcome.ok;
}

HB_EXPORT const char* HbShellExtLastError()
{
    return g_lastError.c_str();
}
