#include "core/jobs/BackupRequestQueues.h"
#include "platform/Service.h"

template <>
BackupRequestQueues& Service<BackupRequestQueues>::Default()
{
    static BackupRequestQueues instance;
    return instance;
}

BackupRequestQueues& BackupRequestQueues::Get()
{
    return Service<BackupRequestQueues>::Get();
}

void BackupRequestQueues::Clear()
{
    m_ShutdownQueue.Clear();
    m_SuspendQueue.Clear();
    m_LogoffQueue.Clear();
    m_RushJobQueue.Clear();
}

LockedQueue<PowerRequest>& BackupRequestQueues::PowerQueue(PowerRequest request)
{
    switch (request) {
    case PowerRequest::Shutdown:
        return m_ShutdownQueue;
    case PowerRequest::Suspend:
        return m_SuspendQueue;
    case PowerRequest::Logoff:
        break;
    }
    return m_LogoffQueue;
}
