#pragma once

#include <functional>

#include "platform/Service.h"

// Hands work to the GUI thread. Windows are touched only there; code on any other
// thread wraps its window calls in a task and posts it.
//
// Post() may be called from any thread; tasks run on the GUI thread in the order they
// were posted, and must not throw. IsGuiThread() tells whether the caller is the GUI
// thread, where Run() executes the task at once instead of posting it.
//
// The default instance is InlineGuiDispatcher (headless runs: no windows exist, so
// running tasks on the caller's thread is safe). The application installs its own for
// its lifetime with ScopedInstance<GuiDispatcher>; tests use QueuedGuiDispatcher.
class GuiDispatcher {
public:
    virtual ~GuiDispatcher() = default;
    virtual bool IsGuiThread() const = 0;
    virtual void Post(std::function<void()> task) = 0;

    void Run(std::function<void()> task)
    {
        if (IsGuiThread())
            task();
        else
            Post(std::move(task));
    }

    static GuiDispatcher& Get() { return Service<GuiDispatcher>::Get(); }
};

// Runs every task at once on the caller's thread, which it treats as the GUI thread.
class InlineGuiDispatcher final : public GuiDispatcher {
public:
    bool IsGuiThread() const override { return true; }
    void Post(std::function<void()> task) override { task(); }
};
