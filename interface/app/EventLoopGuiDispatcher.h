#pragma once

#include <memory>

#include "core/foundation/QueuedGuiDispatcher.h"

// The program's GUI dispatcher: tasks posted from worker threads wait in a
// QueuedGuiDispatcher and the toolkit's event loop runs them on the GUI thread soon after
// (each post wakes the loop). Construct it on the GUI thread; it must outlive the event
// loop's last iteration (the application object owns it).
class EventLoopGuiDispatcher final : public GuiDispatcher {
public:
    EventLoopGuiDispatcher();
    ~EventLoopGuiDispatcher() override;

    bool IsGuiThread() const override { return m_Queue.IsGuiThread(); }
    void Post(std::function<void()> task) override;  // any thread

    std::size_t RunPending() { return m_Queue.RunPending(); }  // GUI thread

private:
    class Waker;
    QueuedGuiDispatcher m_Queue;
    std::unique_ptr<Waker> m_Waker;
};
