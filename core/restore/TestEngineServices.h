#pragma once

#include <utility>

#include "core/backup/BackupEngineServices.h"
#include "core/jobs/EngineServices.h"

// The engines' side of EngineServices with the test engine: backup requests, uploads
// and catalogue loading go on to BackupEngineServices; scheduled tests, the loading of
// test histories and the removal of a history entry go to TestEngine.
class TestEngineServices final : public EngineServices {
public:
    void CreateFullBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Backup.CreateFullBackup(job, std::move(run));
    }
    void CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Backup.CreateDifferentialBackup(job, std::move(run));
    }
    void CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Backup.CreateIncrementalBackup(job, std::move(run));
    }
    void CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Backup.CreateMirrorBackup(job, std::move(run));
    }
    void UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle) override
    {
        m_Backup.UploadBackup(job, backupFile, jobTitle);
    }
    void LoadBackupsAsync() override { m_Backup.LoadBackupsAsync(); }
    bool MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder) override
    {
        return m_Backup.MoveBackupFolderRecords(job, oldFolder, newFolder);
    }
    void PerformBackupTest(const Job& job) override;
    void LoadBackupTestsAsync() override;
    void DeleteBackupTestRecord(const Job& job, const wxString& backupFile) override;

    // Installs the process-wide instance (start-up, the command-line driver) in place of
    // BackupEngineServices.
    static void Install();

private:
    BackupEngineServices m_Backup;
};
