#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/DesktopNotifier.h"

namespace {

// The session bus's address, without ever starting one (the library would launch a bus
// for a session that has none).
std::string SessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        if (::access(socket.c_str(), F_OK) == 0)
            return "unix:path=" + socket;
    }
    return std::string();
}

}  // namespace

bool DbusDesktopNotifier::Notify(const std::string& appName, const std::string& summary, const std::string& body)
{
    const std::string address = SessionBusAddress();
    if (address.empty())
        return false;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connection)
        return false;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));  // normal
    const int timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kLimit).count());
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "Notify",
        g_variant_new("(susssasa{sv}i)", appName.c_str(), 0u, "dialog-warning", summary.c_str(), body.c_str(),
                      &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, timeout, nullptr, nullptr);
    const bool shown = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return shown;
}

template <>
DesktopNotifier& Service<DesktopNotifier>::Default()
{
    static DbusDesktopNotifier notifier;
    return notifier;
}
