#pragma once

#include "core/jobs/EngineServices.h"
#include "core/restore/TestEngineServices.h"

// The engines' side of EngineServices with remote storage: finished backups go to
// ServicesManager for upload; everything else goes on to TestEngineServices.
class RemoteEngineServices final : public ForwardingEngineServices<TestEngineServices> {
public:
    void UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle) override;

    // Installs the process-wide instance (start-up, the command-line driver) in place of
    // TestEngineServices.
    static void Install();
};
