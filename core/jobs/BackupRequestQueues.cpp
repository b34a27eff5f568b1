#include "core/jobs/BackupRequestQueues.h"

BackupRequestQueues& BackupRequestQueues::Get()
{
    static BackupRequestQueues instance;
    return instance;
}

void BackupRequestQueues::Clear()
{
    m_ShutdownQueue.Clear();
    m_SuspendQueue.Clear();
    m_LogoffQueue.Clear();
    m_RushJobQueue.Clear();
}
