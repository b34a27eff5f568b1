#include "core/jobs/EngineServices.h"

#include "core/common/DebugLog.h"
#include "core/jobs/Job.h"
#include "core/jobs/Run.h"
#include "core/jobs/RunWindowSeam.h"

namespace {

// Stands in until the engines install themselves: nothing runs, and the debug log says so.
class NoEngineServices final : public EngineServices {
public:
    void CreateFullBackup(const Job& job, std::shared_ptr<Run> run) override { Refuse("full backup", job, run); }
    void CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        Refuse("differential backup", job, run);
    }
    void CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        Refuse("incremental backup", job, run);
    }
    void CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run) override { Refuse("mirror backup", job, run); }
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
    // A run handed in ends as failed, never started: its maker reads that nothing ran.
    static void Refuse(const char* what, const Job& job, const std::shared_ptr<Run>& run)
    {
        Refuse(what, job);
        if (run)
            run->End(OperationStatus::Failed, false, wxString::Format("No engine to start the %s.", what));
    }
};

}  // namespace

template <>
EngineServices& Service<EngineServices>::Default()
{
    static NoEngineServices none;
    return none;
}

std::shared_ptr<Run> MakeBackupRun(const Job& job)
{
    return WithWindows(std::make_shared<Run>(RunKind::Backup, job.Title));
}

bool StartActivity(ActivityType type, const Job& job)
{
    EngineServices& engines = EngineServices::Get();
    switch (type) {
    case ActivityType::Full:
        engines.CreateFullBackup(job, MakeBackupRun(job));
        return true;
    case ActivityType::Differential:
        engines.CreateDifferentialBackup(job, MakeBackupRun(job));
        return true;
    case ActivityType::Incremental:
        engines.CreateIncrementalBackup(job, MakeBackupRun(job));
        return true;
    case ActivityType::Mirror:
        engines.CreateMirrorBackup(job, MakeBackupRun(job));
        return true;
    case ActivityType::Test:
        engines.PerformBackupTest(job);
        return true;
    default:
        return false;
    }
}
