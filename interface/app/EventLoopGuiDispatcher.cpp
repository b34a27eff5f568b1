#include "interface/app/EventLoopGuiDispatcher.h"

#include <wx/event.h>

// Receives the wake-up events on the GUI thread. QueueEvent is safe from any thread.
class EventLoopGuiDispatcher::Waker final : public wxEvtHandler {
public:
    explicit Waker(QueuedGuiDispatcher& queue) : m_Queue(queue)
    {
        Bind(wxEVT_THREAD, [this](wxThreadEvent&) { m_Queue.RunPending(); });
    }

private:
    QueuedGuiDispatcher& m_Queue;
};

EventLoopGuiDispatcher::EventLoopGuiDispatcher() : m_Waker(std::make_unique<Waker>(m_Queue)) {}

// Tasks still queued are dropped: the windows they were meant for are gone.
EventLoopGuiDispatcher::~EventLoopGuiDispatcher()
{
    m_Waker->DeletePendingEvents();
}

void EventLoopGuiDispatcher::Post(std::function<void()> task)
{
    m_Queue.Post(std::move(task));
    m_Waker->QueueEvent(new wxThreadEvent(wxEVT_THREAD));
}
