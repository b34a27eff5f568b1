#pragma once

#include <memory>
#include <utility>

#include <wx/string.h>

#include "platform/Service.h"

class Job;
class Run;
enum class ActivityType : int;

// What the job list, the job timer and the backup actions need from the engines
// above them (backup, test, upload). The engines install their implementation at
// start-up with Install(); until then every call does nothing but write a debug line,
// so the jobs layer runs headless and in tests without an engine. Tests use
// ScopedInstance<EngineServices>.
//
// Every call returns at once; the work runs on the engines' own threads and each
// engine reports its own failures (a second operation on the same job included).
// The job passed is the caller's; implementations copy what they keep. A backup's run is
// made by its caller, who holds it and reads how it ended there; the engine reports into it.
class EngineServices {
public:
    virtual ~EngineServices() = default;

    // GUI thread (timer, pump, commands).
    virtual void CreateFullBackup(const Job& job, std::shared_ptr<Run> run) = 0;
    virtual void CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run) = 0;
    virtual void CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run) = 0;
    virtual void CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run) = 0;
    virtual void PerformBackupTest(const Job& job) = 0;
    // Backup worker thread, after a successful backup; offline too (the upload then waits).
    virtual void UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle) = 0;
    // GUI thread, after a jobs bundle was imported.
    virtual void LoadBackupsAsync() = 0;
    virtual void LoadBackupTestsAsync() = 0;
    // GUI thread: removes the test's entry from the job's tests recent-logs list.
    virtual void DeleteBackupTestRecord(const Job& job, const wxString& backupFile) = 0;
    // GUI thread, while a job is renamed, after its backup folder moved from `oldFolder` to
    // `newFolder` (both with a trailing separator): the job's stored backup and note records
    // follow. Blocks until done; false when they could not be rewritten.
    virtual bool MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder) = 0;

    static EngineServices& Get() { return Service<EngineServices>::Get(); }
    // Installs the engines' implementation for the program's lifetime; null puts back the default.
    static void Install(EngineServices* services) { Service<EngineServices>::Slot().store(services); }
};

// Passes every call on to an `Inner`, so that a layer of the engines overrides only the calls
// it handles itself.
template <class Inner>
class ForwardingEngineServices : public EngineServices {
public:
    void CreateFullBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Inner.CreateFullBackup(job, std::move(run));
    }
    void CreateDifferentialBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Inner.CreateDifferentialBackup(job, std::move(run));
    }
    void CreateIncrementalBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Inner.CreateIncrementalBackup(job, std::move(run));
    }
    void CreateMirrorBackup(const Job& job, std::shared_ptr<Run> run) override
    {
        m_Inner.CreateMirrorBackup(job, std::move(run));
    }
    void PerformBackupTest(const Job& job) override { m_Inner.PerformBackupTest(job); }
    void UploadBackup(const Job& job, const wxString& backupFile, const wxString& jobTitle) override
    {
        m_Inner.UploadBackup(job, backupFile, jobTitle);
    }
    void LoadBackupsAsync() override { m_Inner.LoadBackupsAsync(); }
    void LoadBackupTestsAsync() override { m_Inner.LoadBackupTestsAsync(); }
    void DeleteBackupTestRecord(const Job& job, const wxString& backupFile) override
    {
        m_Inner.DeleteBackupTestRecord(job, backupFile);
    }
    bool MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder) override
    {
        return m_Inner.MoveBackupFolderRecords(job, oldFolder, newFolder);
    }

protected:
    Inner m_Inner;
};

// Starts `type` on the job: 0 full, 1 differential, 2 incremental, 5 mirror backup,
// 3 backup test; Manual and None start nothing. False when nothing was started.
bool StartActivity(ActivityType type, const Job& job);

// A new backup run of the job with its windows asked for (RunWindowSeam), for its maker to
// hand to the engines.
std::shared_ptr<Run> MakeBackupRun(const Job& job);
