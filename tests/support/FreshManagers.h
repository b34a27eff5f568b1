#pragma once

#include <memory>
#include <tuple>

#include "platform/Service.h"

// Installs a fresh instance of each named manager for the scope: Manager::Get() returns
// it on every thread, and the program's instance is neither used nor changed. In a
// fixture, declare it after the fakes (clock, timers, views) that the managers' jobs
// use, so that it retires them while those are still installed, and before any member
// that reaches a manager when it is made. The fixture's constructor and destructor bodies
// see the fresh ones. A fresh manager is dropped at scope end: whatever a test started
// that still calls Get() (a worker, a log thread) must be waited for before then.
//
//   FreshManagers<ConfigManager, JobManager, RunLog> m_managers;
template <class... Managers>
class FreshManagers {
public:
    FreshManagers() : m_uses{*std::get<std::unique_ptr<Managers>>(m_instances)...} {}
    ~FreshManagers()
    {
        // Listed jobs own timers that call back into their manager: stop them while it is
        // still installed.
        (Retire(*std::get<std::unique_ptr<Managers>>(m_instances)), ...);
    }
    FreshManagers(const FreshManagers&) = delete;
    FreshManagers& operator=(const FreshManagers&) = delete;

    template <class Manager>
    Manager& Get()
    {
        return *std::get<std::unique_ptr<Manager>>(m_instances);
    }

private:
    template <class Manager>
    static void Retire(Manager& manager)
    {
        if constexpr (requires { manager.Reset(); })
            manager.Reset();
    }

    std::tuple<std::unique_ptr<Managers>...> m_instances{std::make_unique<Managers>()...};
    std::tuple<ScopedInstance<Managers>...> m_uses;
};
