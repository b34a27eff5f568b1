#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads running queued tasks in submission order. Tasks must
// not throw (a task that does is stopped there and the exception dropped). The
// destructor runs every task already queued, then joins the threads.
class ZipThreadPool {
public:
    explicit ZipThreadPool(unsigned threads);  // 0 means std::thread::hardware_concurrency()
    ~ZipThreadPool();
    ZipThreadPool(const ZipThreadPool&) = delete;
    ZipThreadPool& operator=(const ZipThreadPool&) = delete;

    void Submit(std::function<void()> task);  // any thread
    unsigned Size() const { return static_cast<unsigned>(m_threads.size()); }

    static unsigned DefaultThreads();
    // The cores this process may run on (its affinity mask), at least 1.
    static unsigned UsableCores();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
