#pragma once

#include "core/backup/BackupEngineServices.h"
#include "core/jobs/EngineServices.h"

// The engines' side of EngineServices with the test engine: backup requests, uploads
// and catalogue loading go on to BackupEngineServices; scheduled tests, the loading of
// test histories and the removal of a history entry go to TestEngine.
class TestEngineServices final : public ForwardingEngineServices<BackupEngineServices> {
public:
    void PerformBackupTest(const Job& job) override;
    void LoadBackupTestsAsync() override;
    void DeleteBackupTestRecord(const Job& job, const wxString& backupFile) override;

    // Installs the process-wide instance (start-up, the command-line driver) in place of
    // BackupEngineServices.
    static void Install();
};
