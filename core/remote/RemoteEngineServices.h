#pragma once

#include <utility>

#include "core/jobs/EngineServices.h"
#include "core/restore/TestEngineServices.h"

// The engines' side of EngineServices with remote storage: finished backups go to
// ServicesManager for upload; everything else goes on to TestEngineServices.
class RemoteEngineServices final : public EngineServices {
public:
    void CreateFullBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Engines.CreateFullBackup(job, std::move(run));
    }
    void CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Engines.CreateDifferentialBackup(job, std::move(run));
    }
    void CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Engines.CreateIncrementalBackup(job, std::move(run));
    }
    void CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Engines.CreateMirrorBackup(job, std::move(run));
    }
    void PerformBackupTest(const Job& job) override { m_Engines.PerformBackupTest(job); }
    void UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle) override;
    void LoadBackupsAsync() override { m_Engines.LoadBackupsAsync(); }
    bool MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder) override
    {
        return m_Engines.MoveBackupFolderRecords(job, oldFolder, newFolder);
    }
    void LoadBackupTestsAsync() override { m_Engines.LoadBackupTestsAsync(); }
    void DeleteBackupTestRecord(const Job& job, const wxString& backupFile) override
    {
        m_Engines.DeleteBackupTestRecord(job, backupFile);
    }

    // Installs the process-wide instance (start-up, the command-line driver) in place of
    // TestEngineServices.
    static void Install();

private:
    TestEngineServices m_Engines;
};
