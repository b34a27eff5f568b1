#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "core/backup/BackupEngine.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/JobManager.h"
#include "core/restore/SnapshotEngine.h"

// Waits until `done` holds, checking every few milliseconds; false after `limit`. The limit
// only guards against a hang: tests assert on the condition, never on the time taken.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Empties every queue the command server and the pump use, before and after a test.
class QueuesCleared {
public:
    QueuesCleared() { Clear(); }
    ~QueuesCleared() { Clear(); }
    static void Clear()
    {
        BackupRequestQueues::Get().Clear();
        BackupEngine& backups = BackupEngine::Get();
        backups.m_ShowBackupsQueue.Clear();
        backups.m_CreateJobQueue.Clear();
        backups.m_ShadowCopyDeleteQueue.Clear();
        backups.m_UpdateQueue.Clear();
        SnapshotEngine::Get().m_ViewSnapshotsQueue.Clear();
        JobManager::Get().m_ImportQueue.Clear();
        JobManager::Get().m_TimerRestartQueue.Clear();
    }
};

template <class Queue>
std::vector<std::string> Drain(Queue& queue)
{
    std::vector<std::string> items;
    while (auto item = queue.TryPop())
        items.push_back(item->utf8_string());
    return items;
}
