#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/foundation/GuiDispatcher.h"

// A GUI dispatcher without an event loop: the thread that constructs it is the GUI
// thread; tasks posted from other threads wait until that thread calls RunPending().
// Used by tests and by drivers that pump their own loop.
class QueuedGuiDispatcher final : public GuiDispatcher {
public:
    QueuedGuiDispatcher();
    bool IsGuiThread() const override;
    void Post(std::function<void()> task) override;  // any thread

    // GUI thread: runs the tasks queued so far, oldest first, including tasks that
    // they post in turn. Returns how many ran.
    std::size_t RunPending();
    std::size_t PendingCount() const;  // any thread

private:
    const std::thread::id m_guiThread;
    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_tasks;
};
