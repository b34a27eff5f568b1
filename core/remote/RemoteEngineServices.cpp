#include "core/remote/RemoteEngineServices.h"

#include "core/remote/ServicesManager.h"

void RemoteEngineServices::UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle)
{
    ServicesManager::Get().UploadBackup(job, backupFile, jobTitle);
}

void RemoteEngineServices::Install()
{
    static RemoteEngineServices services;
    EngineServices::Install(&services);
}
