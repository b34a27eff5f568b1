#include "core/backup/BackupEngineServices.h"

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"

void BackupEngineServices::CreateFullBackup(const Job& job, std::shared_ptr<Run> run)
{
    Job copy = job;
    BackupEngine::Get().CreateFullBackup(copy, std::move(run));
}

void BackupEngineServices::CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run)
{
    Job copy = job;
    BackupEngine::Get().CreateDifferentialBackup(copy, std::move(run));
}

void BackupEngineServices::CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run)
{
    Job copy = job;
    BackupEngine::Get().CreateIncrementalBackup(copy, std::move(run));
}

void BackupEngineServices::CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run)
{
    Job copy = job;
    BackupEngine::Get().CreateMirrorBackup(copy, std::move(run));
}

void BackupEngineServices::PerformBackupTest(const Job& job)
{
    HB_LOG_DEBUG(wxString::Format("No test engine to test the backups of job \"%s\"", job.Title));
}

void BackupEngineServices::UploadBackup(const Job& job, const wxString& backupFile, const wxString&)
{
    HB_LOG_DEBUG(wxString::Format("No upload engine to upload \"%s\" of job \"%s\"", backupFile, job.Title));
}

void BackupEngineServices::LoadBackupsAsync()
{
    BackupEngine::Get().LoadBackupsAsync();
}

void BackupEngineServices::LoadBackupTestsAsync()
{
    HB_LOG_DEBUG("No test engine: backup tests not loaded");
}

void BackupEngineServices::DeleteBackupTestRecord(const Job& job, const wxString& backupFile)
{
    HB_LOG_DEBUG(wxString::Format("No test engine to remove the test of \"%s\" of job \"%s\"", backupFile, job.Title));
}

bool BackupEngineServices::MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder)
{
    return BackupEngine::Get().MoveBackupFolderRecords(job, oldFolder, newFolder);
}

void BackupEngineServices::Install()
{
    static BackupEngineServices services;
    EngineServices::Install(&services);
}
