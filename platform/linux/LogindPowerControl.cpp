#include <gio/gio.h>

#include <chrono>
#include <cstdlib>

#include "platform/PowerControl.h"

namespace {

// One call on a connection of its own, so a bus address changed since the last call is
// honoured and nothing is left open.
bool CallLogind(const char* method, GVariant* parameters)
{
    g_variant_ref_sink(parameters);
    bool accepted = false;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    GDBusConnection* connection =
        address ? g_dbus_connection_new_for_address_sync(
                      address,
                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                      nullptr, nullptr, nullptr)
                : nullptr;
    g_free(address);
    if (connection) {
        const int timeout = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(LogindPowerControl::kLimit).count());
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", method,
            parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr, nullptr);
        if (reply) {
            accepted = true;
            g_variant_unref(reply);
        }
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    g_variant_unref(parameters);
    return accepted;
}

}  // namespace

bool LogindPowerControl::Shutdown()
{
    return CallLogind("PowerOff", g_variant_new("(b)", FALSE));
}

bool LogindPowerControl::Suspend()
{
    return CallLogind("Suspend", g_variant_new("(b)", FALSE));
}

bool LogindPowerControl::Hibernate()
{
    return CallLogind("Hibernate", g_variant_new("(b)", FALSE));
}

bool LogindPowerControl::LogOff()
{
    const char* session = std::getenv("XDG_SESSION_ID");
    if (!session || !IsLogindSessionId(session))
        return false;
    return CallLogind("TerminateSession", g_variant_new("(s)", session));
}

template <>
PowerControl& Service<PowerControl>::Default()
{
    static LogindPowerControl power;
    return power;
}
