// The module the file manager loads: the class-object and registration entry points of
// the menu handler, and the file manager's extension entry points, whose menu provider
// hands the selection to the handler and turns the handler's menu into menu items.
#include <gio/gio.h>
#include <glib-object.h>
extern "C" {  // the entry points' header declares them without C linkage
#include <nautilus-extension.h>
}

#include <string>
#include <vector>

#include "shellext/Registration.h"
#include "shellext/SimpleShlExt.h"

#define HB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_lastError;

// The handler's menu as the provider builds it: first command id 1, so an item's offset
// is its id less one.
constexpr UINT kFirstCommandId = 1;

struct ItemCommand {
    IContextMenu* menu;
    UINT offset;
};

void ReleaseItemCommand(gpointer data)
{
    auto* command = static_cast<ItemCommand*>(data);
    command->menu->Release();
    delete command;
}

void ActivateItem(NautilusMenuItem*, gpointer data)
{
    const auto* command = static_cast<ItemCommand*>(data);
    CMINVOKECOMMANDINFO info;
    info.lpVerb = MakeIntResource(command->offset);
    command->menu->InvokeCommand(&info);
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
    IClassFactory* factory = nullptr;
    if (!Succeeded(ShellExtModule::GetClassObject(CLSID_SimpleShlExt, IID_IClassFactory,
                                                  reinterpret_cast<void**>(&factory))))
        return nullptr;
    IShellExtInit* init = nullptr;
    const HRESULT created = factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init));
    factory->Release();
    if (!Succeeded(created))
        return nullptr;

    auto* data = new DropDataObject(SelectedPaths(files));
    const HRESULT initialized = init->Initialize(nullptr, data, nullptr);
    data->Release();
    IContextMenu* menu = nullptr;
    if (Succeeded(initialized))
        init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu));
    init->Release();
    if (!menu)
        return nullptr;

    MenuModel model;
    GList* items = nullptr;
    if (Succeeded(menu->QueryContextMenu(&model, 0, kFirstCommandId, kFirstCommandId + 0x7FFF, CMF_NORMAL))) {
        // The file manager draws no separators between extension items; the texts remain.
        for (const MenuItem& entry : model.items) {
            if (entry.type != MenuItem::Type::String)
                continue;
            const UINT offset = entry.id - kFirstCommandId;
            const std::string name = std::string(ShellExtRegistration::kHandlerName) + "::" + std::to_string(offset);
            NautilusMenuItem* item = nautilus_menu_item_new(name.c_str(), entry.text.c_str(), nullptr, nullptr);
            menu->AddRef();
            g_signal_connect_data(item, "activate", G_CALLBACK(ActivateItem), new ItemCommand{menu, offset},
                                  [](gpointer data, GClosure*) { ReleaseItemCommand(data); }, GConnectFlags(0));
            items = g_list_append(items, item);
        }
    }
    menu->Release();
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

HB_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** object)
{
    return ShellExtModule::GetClassObject(clsid, iid, object);
}

HB_EXPORT HRESULT DllCanUnloadNow()
{
    return ShellExtModule::CanUnloadNow();
}

HB_EXPORT HRESULT DllRegisterServer()
{
    FileRegistry registry;
    const auto outcome = ShellExtRegistration::Register(registry, ShellExtModule::GetModulePath(),
                                                        ShellExtRegistration::ExtensionFolder());
    g_lastError = outcome.message;
    return outcome.result;
}

HB_EXPORT HRESULT DllUnregisterServer()
{
    FileRegistry registry;
    const auto outcome = ShellExtRegistration::Unregister(registry, ShellExtRegistration::ExtensionFolder());
    g_lastError = outcome.message;
    return outcome.result;
}

// Why the last registration or unregistration failed; empty after a success.
HB_EXPORT const char* HbShellExtLastError()
{
    return g_lastError.c_str();
}
