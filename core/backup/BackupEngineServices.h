#pragma once

#include "core/jobs/EngineServices.h"

// The engines' side of EngineServices: the backup requests of the job list, the job
// timer and the job actions go to BackupEngine. The test and upload engines are not
// part of this library yet; their calls write a debug line, as without an engine.
class BackupEngineServices final : public EngineServices {
public:
    void CreateFullBackup(const Job& job, std::shared_ptr<Run> run) override;
    void CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run) override;
    void CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run) override;
    void CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run) override;
    void PerformBackupTest(const Job& job) override;
    void UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle) override;
    void LoadBackupsAsync() override;
    void LoadBackupTestsAsync() override;
    void DeleteBackupTestRecord(const Job& job, const wxString& backupFile) override;
    bool MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder) override;

    // Installs the process-wide instance (start-up, the command-line driver).
    static void Install();
};
