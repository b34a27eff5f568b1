#include "core/restore/TestEngineServices.h"

#include "core/restore/TestEngine.h"

void TestEngineServices::PerformBackupTest(const Job& job)
{
    TestEngine::Get().PerformBackupTest(job);
}

void TestEngineServices::LoadBackupTestsAsync()
{
    TestEngine::Get().LoadBackupTestsAsync();
}

void TestEngineServices::DeleteBackupTestRecord(const Job& job, const wxString& backupFile)
{
    TestEngine::Get().DeleteBackupTestRecord(job, backupFile);
}

void TestEngineServices::Install()
{
    static TestEngineServices services;
    EngineServices::Install(&services);
}
