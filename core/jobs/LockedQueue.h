#pragma once

#include <deque>
#include <mutex>
#include <optional>

// A first-in first-out queue with a lock of its own, held only to add or take an
// element. Producers on any thread; the main-thread pump takes one element per tick.
template <class T>
class LockedQueue {
public:
    void Push(T value)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_items.push_back(std::move(value));
    }
    std::optional<T> TryPop()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_items.empty())
            return std::nullopt;
        T front = std::move(m_items.front());
        m_items.pop_front();
        return front;
    }
    bool Empty() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_items.empty();
    }
    std::size_t Size() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_items.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_items.clear();
    }

private:
    mutable std::mutex m_lock;
    std::deque<T> m_items;
};
