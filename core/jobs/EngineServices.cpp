#include "core/jobs/EngineServices.h"

#include "core/common/DebugLog.h"
#include "core/jobs/Job.h"

namespace {

// Stands in until the engines install themselves: nothing runs, and the debug log says so.
class NoEngineServices final : public EngineServices {
public:
    void CreateFullBackup(const Job& job) override { Refuse("full backup", job); }
    void CreateDifferentialBackup(const Job& job) override { Refuse("differential backup", job); }
    void CreateIncrementalBackup(const Job& job) override { Refuse("incremental backup", job); }
    void CreateMirrorBackup(const Job& job) override { Refuse("mirror backup", job); }
    void PerformBackupTest(const Job& job) override { Refuse("backup test", job); }
    void UploadBackup(const Job& job, const wxString&, const wxString&) override { Refuse("upload", job); }
    void LoadBackupsAsync() override { HB_LOG_DEBUG("No backup engine: backups not loaded"); }
    void LoadBackupTestsAsync() override { HB_LOG_DEBUG("No test engine: backup tests not loaded"); }
    void DeleteBackupTestRecord(const Job& job, const wxString&) override { Refuse("test record removal", job); }
    bool MoveBackupFolderRecords(const Job& job, const wxString&, const wxString&) override
    {
        Refuse("backup record move", job);
        return false;
    }

private:
    static void Refuse(const char* what, const Job& job)
    {
        HB_LOG_DEBUG(wxString::Format("No engine to start the %s of job \"%s\"", what, job.Title));
    }
};

}  // namespace

template <>
EngineServices& Service<EngineServices>::Default()
{
    static NoEngineServices none;
    return none;
}

bool StartActivity(ActivityType type, const Job& job)
{
    EngineServices& engines = EngineServices::Get();
    switch (type) {
    case ActivityType::Full:
        engines.CreateFullBackup(job);
        return true;
    case ActivityType::Differential:
        engines.CreateDifferentialBackup(job);
        return true;
    case ActivityType::Incremental:
        engines.CreateIncrementalBackup(job);
        return true;
    case ActivityType::Mirror:
        engines.CreateMirrorBackup(job);
        return true;
    case ActivityType::Test:
        engines.PerformBackupTest(job);
        return true;
    default:
        return false;
    }
}
