#include "platform/PowerEvents.h"

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <thread>

// GDBus delivers a subscription's signals in the main context that was the thread default
// when it subscribed. The follower makes a context of its own, subscribes with it as the
// default, and runs it on its own thread, so no toolkit loop is needed or disturbed.
struct LogindPowerEvents::Impl {
    std::mutex lock;  // guards onResume against Stop
    std::function<void()> onResume;
    GMainContext* context = nullptr;
    std::atomic<bool> stopping{false};
    GDBusConnection* connection = nullptr;
    guint subscription = 0;
    std::thread thread;

    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
            return;
        gboolean goingToSleep = TRUE;
        g_variant_get(parameters, "(b)", &goingToSleep);
        if (goingToSleep)
            return;
        std::function<void()> onResume;
        {
            std::lock_guard<std::mutex> guard(self->lock);
            onResume = self->onResume;
        }
        if (onResume)
            onResume();
    }

    void Release()
    {
        if (connection) {
            if (subscription)
                g_dbus_connection_signal_unsubscribe(connection, subscription);
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (context)
            g_main_context_unref(context);
        connection = nullptr;
        subscription = 0;
        context = nullptr;
    }
};

LogindPowerEvents::LogindPowerEvents() : m_impl(std::make_unique<Impl>()) {}

LogindPowerEvents::~LogindPowerEvents()
{
    Stop();
}

bool LogindPowerEvents::Start(std::function<void()> onResume)
{
    Impl& impl = *m_impl;
    if (impl.thread.joinable())
        return true;
    {
        std::lock_guard<std::mutex> guard(impl.lock);
        impl.onResume = std::move(onResume);
    }
    impl.context = g_main_context_new();
    g_main_context_push_thread_default(impl.context);
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (address) {
        // A connection of its own: its callbacks go to this context, and closing it at
        // Stop disturbs no other user of the shared system-bus connection.
        impl.connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
    }
    bool ok = impl.connection != nullptr;
    if (ok) {
        impl.subscription = g_dbus_connection_signal_subscribe(
            impl.connection, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
            "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::OnSignal, &impl, nullptr);
        // The bus handles one connection's messages in order: once this answer is back the
        // match rule is in place, and a resume signalled after Start returns is seen.
        GVariant* reply = g_dbus_connection_call_sync(impl.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        ok = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
    }
    g_main_context_pop_thread_default(impl.context);
    if (error)
        g_error_free(error);
    if (ok) {
        impl.stopping = false;
        try {
            impl.thread = std::thread([&impl] {
                g_main_context_push_thread_default(impl.context);
                while (!impl.stopping.load())
                    g_main_context_iteration(impl.context, TRUE);
                g_main_context_pop_thread_default(impl.context);
            });
        } catch (const std::system_error&) {
            ok = false;
        }
    }
    if (!ok) {
        impl.Release();
        std::lock_guard<std::mutex> guard(impl.lock);
        impl.onResume = nullptr;
    }
    return ok;
}

void LogindPowerEvents::Stop()
{
    Impl& impl = *m_impl;
    if (!impl.thread.joinable())
        return;
    // The context's wake-up stays signalled until its next poll, so it is not lost when it
    // comes before the thread first waits.
    impl.stopping = true;
    g_main_context_wakeup(impl.context);
    impl.thread.join();
    impl.Release();
    std::lock_guard<std::mutex> guard(impl.lock);
    impl.onResume = nullptr;
}

template <>
PowerEvents& Service<PowerEvents>::Default()
{
    static LogindPowerEvents events;
    return events;
}
