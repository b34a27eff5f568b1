#include "core/backup/ThreadFactory.h"

#include <exception>
#include <vector>

#include <wx/log.h>

#include "core/common/DebugLog.h"

ThreadFactory::~ThreadFactory()
{
    WaitForAll();
}

std::thread* ThreadFactory::Start(std::function<void()> body)
{
    auto done = std::make_shared<bool>(false);
    std::lock_guard<std::mutex> guard(m_Lock);
    ReleaseFinished();
    // The thread cannot outlive the factory's list entry unnoticed: it marks itself done
    // under the same lock that the list is changed under.
    std::thread thread([this, body = std::move(body), done]() {
        {
            wxLogNull noToolkitMessages;
            try {
                body();
            } catch (const std::exception& error) {
                HB_LOG_DEBUG(wxString::Format("A worker ended with an exception: %s", wxString::FromUTF8(error.what())));
            } catch (...) {
                HB_LOG_DEBUG("A worker ended with an unknown exception");
            }
        }
        std::lock_guard<std::mutex> finished(m_Lock);
        *done = true;
    });
    m_Threads.push_back(Worker{std::move(thread), done});
    return &m_Threads.back().thread;
}

void ThreadFactory::ReleaseFinished()
{
    for (auto it = m_Threads.begin(); it != m_Threads.end();) {
        if (*it->done) {
            // The thread has left its body; joining only collects it.
            if (it->thread.joinable())
                it->thread.join();
            it = m_Threads.erase(it);
        } else {
            ++it;
        }
    }
}

void ThreadFactory::WaitForAll()
{
    for (;;) {
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            ReleaseFinished();
            if (m_Threads.empty())
                return;
            for (Worker& worker : m_Threads)
                if (worker.thread.joinable() && worker.thread.get_id() != std::this_thread::get_id())
                    running.push_back(std::move(worker.thread));
            if (running.empty())
                return;  // only the caller's own thread is left
        }
        for (std::thread& thread : running)
            thread.join();
    }
}

std::size_t ThreadFactory::RunningCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    std::size_t count = 0;
    for (const Worker& worker : m_Threads)
        if (!*worker.done)
            ++count;
    return count;
}
