#include "core/foundation/QueuedGuiDispatcher.h"

QueuedGuiDispatcher::QueuedGuiDispatcher() : m_guiThread(std::this_thread::get_id()) {}

bool QueuedGuiDispatcher::IsGuiThread() const
{
    return std::this_thread::get_id() == m_guiThread;
}

void QueuedGuiDispatcher::Post(std::function<void()> task)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_tasks.push_back(std::move(task));
}

std::size_t QueuedGuiDispatcher::RunPending()
{
    std::size_t count = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_tasks.empty())
                return count;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++count;
    }
}

std::size_t QueuedGuiDispatcher::PendingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tasks.size();
}
