#include "core/remote/RemoteEngineServices.h"

#include "core/remote/ServicesManager.h"
#include "platform/NetworkStatus.h"

void RemoteEngineServices::UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle)
{
    if (NetworkStatus::Get().IsConnected())
        ServicesManager::Get().UploadBackup(job, backupFile, jobTitle);
    else
        ServicesManager::Get().QueueUntilOnline(job, backupFile, jobTitle);
}

void RemoteEngineServices::Install()
{
    static RemoteEngineServices services;
    EngineServices::Install(&services);
}
