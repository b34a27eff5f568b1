#include "core/app/ClosableGuiDispatcher.h"

ClosableGuiDispatcher::ClosableGuiDispatcher(GuiDispatcher& inner)
    : m_inner(inner), m_closed(std::make_shared<std::atomic<bool>>(false))
{
}

bool ClosableGuiDispatcher::IsGuiThread() const
{
    return m_inner.IsGuiThread();
}

void ClosableGuiDispatcher::Post(std::function<void()> task)
{
    if (m_closed->load())
        return;
    m_inner.Post([closed = m_closed, task = std::move(task)] {
        if (!closed->load())
            task();
    });
}

void ClosableGuiDispatcher::Close()
{
    m_closed->store(true);
}

bool ClosableGuiDispatcher::IsClosed() const
{
    return m_closed->load();
}
