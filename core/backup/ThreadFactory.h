#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

// Starts the worker threads of the engines (backup, restore, snapshot, test) and keeps
// their handles. Every thread gets its own copies of the arguments. The body runs
// inside a catch-all: nothing thrown leaves a worker, it becomes a debug line.
//
// A handle stays valid while its thread runs; handles of finished threads are released
// when later threads start. Nothing in the program waits on a worker; tests and the
// orderly exit use WaitForAll().
//
// Threads: any. One lock guards the handle list and is held only to change it.
class ThreadFactory {
public:
    ThreadFactory() = default;
    ThreadFactory(const ThreadFactory&) = delete;
    ThreadFactory& operator=(const ThreadFactory&) = delete;
    ~ThreadFactory();  // waits for the threads still running

    // Calls (engine->*function)(copies of args...) on a new thread. Throws
    // std::system_error (resource_unavailable_try_again) when no thread can be started;
    // nothing is recorded then.
    template <class Engine, class... Params, class... Args>
    std::thread* CreateThread(void (Engine::*function)(Params...), Engine* engine, Args&&... args)
    {
        return Start([function, engine, ... copies = std::decay_t<Args>(std::forward<Args>(args))]() mutable {
            (engine->*function)(copies...);
        });
    }

    // The same for any callable that owns what it needs.
    std::thread* Start(std::function<void()> body);

    // Blocks until every thread started so far has ended (tests, program exit).
    void WaitForAll();
    std::size_t RunningCount() const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> done;  // set, under m_Lock, by the thread as its last step
    };
    void ReleaseFinished();  // caller holds m_Lock

    mutable std::mutex m_Lock;
    std::list<Worker> m_Threads;  // start order
};
