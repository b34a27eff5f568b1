#include "core/common/zip/ZipThreadPool.h"

#include "core/common/ParallelFor.h"

unsigned ZipThreadPool::DefaultThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

unsigned ZipThreadPool::UsableCores()
{
    return ::UsableCores();
}

ZipThreadPool::ZipThreadPool(unsigned threads)
{
    if (threads == 0)
        threads = DefaultThreads();
    m_threads.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Run(); });
    } catch (...) {
        // Fewer threads than asked still works; none at all does not.
        if (m_threads.empty())
            throw;
    }
}

ZipThreadPool::~ZipThreadPool()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void ZipThreadPool::Submit(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void ZipThreadPool::Run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        try {
            task();
        } catch (...) {
        }
    }
}
