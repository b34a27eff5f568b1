#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "core/backup/BackupEngine.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/JobManager.h"
#include "core/restore/SnapshotEngine.h"
#include "tests/support/MockLogind.h"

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

// The paths of the queued imports.
inline std::vector<std::string> Drain(LockedQueue<ImportRequest>& queue)
{
    std::vector<std::string> paths;
    while (auto request = queue.TryPop())
        paths.push_back(request->Path.utf8_string());
    return paths;
}

template <class Queue>
std::vector<std::string> Drain(Queue& queue)
{
    std::vector<std::string> items;
    while (auto item = queue.TryPop())
        items.push_back(item->utf8_string());
    return items;
}
