#include "core/backup/BackupEngine.h"

#include <algorithm>
#include <atomic>
#include <shared_mutex>
#include <system_error>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/BackupObserver.h"
#include "core/backup/BackupPrompts.h"
#include "core/backup/BackupWorkers.h"
#include "core/backup/RunLog.h"
#include "core/backup/ShadowCopyHelper.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/foundation/UsageEvents.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobManager.h"
#include "platform/Launcher.h"
#include "platform/Service.h"

namespace {

// The engine's own bodies.
class EngineWorkers final : public BackupWorkers {
public:
    void Run(BackupEngine& engine, ActivityType type, Job job, ::Run& run) override
    {
        switch (type) {
        case ActivityType::Full:
            engine.CreateFullBackupImpl(std::move(job), run);
            break;
        case ActivityType::Differential:
            engine.CreateDifferentialBackupImpl(std::move(job), run);
            break;
        case ActivityType::Incremental:
            engine.CreateIncrementalBackupImpl(std::move(job), run);
            break;
        case ActivityType::Mirror:
            engine.CreateMirrorBackupImpl(std::move(job), run);
            break;
        default:
            HB_LOG_DEBUG(wxString::Format("No backup worker for activity %d", static_cast<int>(type)));
            break;
        }
    }
};

struct EntryTexts {
    const char* usage;
    const char* refusal;
};

EntryTexts TextsOf(ActivityType type)
{
    switch (type) {
    case ActivityType::Differential:
        return {"Creating Differential Backup of Size: %s. Job Type: %s",
                wxTRANSLATE("Differential backup canceled: Could not access a job source.")};
    case ActivityType::Incremental:
        return {"Creating Incremental Backup of Size: %s. Job Type: %s",
                wxTRANSLATE("Incremental backup canceled: Could not access a job source.")};
    case ActivityType::Mirror:
        return {"Creating Mirror Backup of Size: %s. JobType: %s",
                wxTRANSLATE("Mirror backup canceled: Could not access a job source.")};
    default:
        return {"Creating Full Backup of Size: %s. Job Type: %s",
                wxTRANSLATE("Full backup canceled: Could not access a job source.")};
    }
}

ActivityType ActivityOfName(const wxString& name)
{
    if (name == "Differential Backup")
        return ActivityType::Differential;
    if (name == "Incremental Backup")
        return ActivityType::Incremental;
    if (name == "Mirror Backup")
        return ActivityType::Mirror;
    return ActivityType::Full;
}

// The outcome of the run this worker thread serves; null on every other thread.
thread_local BackupResult* t_RunResult = nullptr;
thread_local bool t_EndReported = false;  // the worker's run was ended and its observer told
thread_local Run* t_Run = nullptr;        // the run this worker thread serves

// Ends the run with the outcome its caller receives, and tells the observer.
void EndRun(Run* run, const Job& job, const BackupOutcome& outcome)
{
    if (run)
        run->End(RunResult{{outcome.status, outcome.warnings > 0}, outcome.message});
    BackupObserver::Get().OnFinished(job, outcome);
}

// Ends the worker's run once, with what its caller will receive.
void ReportRunEnd(const Job& job)
{
    if (!t_RunResult || t_EndReported)
        return;
    t_EndReported = true;
    EndRun(t_Run, job, t_RunResult->Recorded());
}

// Ends a run that never got a worker: its caller learns why at once.
void Refuse(BackupResult* result, OperationStatus status, const wxString& message)
{
    if (!result)
        return;
    result->Record([&](BackupOutcome& outcome) {
        outcome.status = status;
        outcome.message = message;
    });
    result->Publish();
}

// Ends a run that never got a worker as failed, as a worker's failure ends: its completion
// status in the summary, the outcome told to the observer before the log saver starts, the
// caller's result published.
void FailRunWithoutWorker(BackupOperation& operation, const std::shared_ptr<Run>& run, BackupResult* result,
                          const wxString& message)
{
    const Job& job = operation.GetJob();
    BackupSummaryText(*run, wxString::Format(wxGetTranslation("Completion Status: %s."), wxGetTranslation("Failed")),
                      SummaryKind::Completion);
    BackupEngine::EndWithRun(operation, run, OperationStatus::Failed, 0, [&](const wxString&) {
        BackupOutcome outcome;
        outcome.status = OperationStatus::Failed;
        outcome.message = message;
        if (result) {
            Refuse(result, OperationStatus::Failed, message);
            outcome = result->Recorded();
        }
        EndRun(run.get(), job, outcome);
    });
    Refuse(result, OperationStatus::Failed, message);
}

}  // namespace

template <>
BackupWorkers& Service<BackupWorkers>::Default()
{
    static EngineWorkers workers;
    return workers;
}

template <>
BackupEngine& Service<BackupEngine>::Default()
{
    // Never destroyed: detached workers may still call it while the program exits.
    static BackupEngine* instance = new BackupEngine();
    return *instance;
}

BackupEngine& BackupEngine::Get()
{
    return Service<BackupEngine>::Get();
}

BackupEngine::BackupEngine()
    : m_ShutdownQueue(BackupRequestQueues::Get().m_ShutdownQueue),
      m_SuspendQueue(BackupRequestQueues::Get().m_SuspendQueue),
      m_LogoffQueue(BackupRequestQueues::Get().m_LogoffQueue),
      m_RushJobQueue(BackupRequestQueues::Get().m_RushJobQueue),
      m_ThreadFactory(std::make_shared<ThreadFactory>())
{
    wxASSERT_MSG(m_ThreadFactory, "m_ThreadFactory");
}

// ---- Entry points

std::shared_future<BackupOutcome> BackupEngine::CreateFullBackup(Job& job)
{
    return StartStoredBackup(job, ActivityType::Full);
}

std::shared_future<BackupOutcome> BackupEngine::CreateFullBackup(Job& job, std::shared_ptr<Run> run)
{
    return StartBackup(job, ActivityType::Full, std::move(run));
}

std::shared_future<BackupOutcome> BackupEngine::CreateDifferentialBackup(Job& job)
{
    return StartStoredBackup(job, ActivityType::Differential);
}

std::shared_future<BackupOutcome> BackupEngine::CreateDifferentialBackup(Job& job, std::shared_ptr<Run> run)
{
    return StartBackup(job, ActivityType::Differential, std::move(run));
}

std::shared_future<BackupOutcome> BackupEngine::CreateIncrementalBackup(Job& job)
{
    return StartStoredBackup(job, ActivityType::Incremental);
}

std::shared_future<BackupOutcome> BackupEngine::CreateIncrementalBackup(Job& job, std::shared_ptr<Run> run)
{
    return StartBackup(job, ActivityType::Incremental, std::move(run));
}

std::shared_future<BackupOutcome> BackupEngine::CreateMirrorBackup(Job& job)
{
    return StartStoredBackup(job, ActivityType::Mirror);
}

std::shared_future<BackupOutcome> BackupEngine::CreateMirrorBackup(Job& job, std::shared_ptr<Run> run)
{
    return StartBackup(job, ActivityType::Mirror, std::move(run));
}

std::shared_future<BackupOutcome> BackupEngine::StartStoredBackup(Job& job, ActivityType type)
{
    const std::shared_ptr<Run> run = MakeBackupRun(job);
    const wxString title = job.Title;
    std::shared_future<BackupOutcome> future = StartBackup(job, type, run);
    // A refused run never started, and the running one stays the job's run.
    if (!run->Caption().empty())
        RunLog::Get().Adopt(run, title);
    return future;
}

std::optional<RunResult> BackupEngine::Admit(Job& job, ActivityType& type)
{
    if (IsOperationRunning(job)) {
        HB_LOG_DEBUG("Another backup operation is already running");
        return RunResult{{OperationStatus::Failed, false},
                         wxString::Format(wxGetTranslation("A backup of \"%s\" is already running."), job.Title)};
    }

    if (type == ActivityType::Differential && FindLastFullBackup(job).empty()) {
        Logger::Get().AddNotification(NotificationType::Warning,
                                      wxGetTranslation("Warning: No recent full backup found, creating a full backup."));
        type = ActivityType::Full;
    }
    if (type == ActivityType::Incremental && FindNewestParentBackup(job).empty()) {
        Logger::Get().AddNotification(NotificationType::Warning,
                                      wxGetTranslation("Warning: No recent backup found, creating a full backup."));
        type = ActivityType::Full;
    }

    if (job.GetBackupLocation().empty()) {
        const std::optional<DestinationChoice> choice = BackupPrompts::Get().SelectBackupDestination(job);
        if (!choice || choice->Folder.empty())
            return RunResult{{OperationStatus::Canceled, false}, wxGetTranslation("No backup destination was chosen.")};
        if (choice->Permanent) {
            job.BackupLocation = choice->Folder;
            JobManager::Get().ReplaceJob(job, choice->Folder);
        }
        job.TemporaryBackupLocation = choice->Folder;
    }
    return std::nullopt;
}

std::shared_future<BackupOutcome> BackupEngine::StartBackup(Job& job, ActivityType type, std::shared_ptr<Run> run)
{
    if (!run)
        run = MakeBackupRun(job);
    // A refused run ends never started: no window opens, nothing is listed.
    if (const std::optional<RunResult> refusal = Admit(job, type)) {
        run->End(*refusal);
        return BackupResult::Ready(refusal->End.Status, refusal->Message);
    }
    const wxString activity = ActivityTypeName(type);
    BackupOperation operation(activity, job);
    run->Start(operation.GetCaption());

    const EntryTexts texts = TextsOf(type);
    UsageEvents::Usage(wxString::Format(texts.usage, FormatSize(job.SourceSize), job.GetJobDataTypeText()));

    auto result = std::make_shared<BackupResult>();
    const std::shared_future<BackupOutcome> future = result->Future();
    if (const std::vector<wxString> missing = job.MissingSources(); !missing.empty()) {
        wxString message = wxGetTranslation(texts.refusal);
        BackupLine(*run, message);
        for (wxString source : missing) {
            if (source.length() > 1 && source.EndsWith("/"))
                source.RemoveLast();
            const wxString line = wxString::Format(
                wxGetTranslation("The source \"%s\" cannot be found: it was moved, renamed or deleted, or its drive "
                                 "is not connected."),
                source);
            BackupLine(*run, line);
            message += " " + line;
        }
        Logger::Get().AddNotification(NotificationType::Error, message);
        FailRunWithoutWorker(operation, run, result.get(), message);
        return future;
    }

    BackupLine(*run, wxGetTranslation("Performing pre backup actions."));
    job.RunPreBackupActions();

    if (job.UseVss && type != ActivityType::Mirror) {
        if (!ShadowCopyHelper::IsInstalled()) {
            BackupLine(*run, wxGetTranslation("Shadow copies are not available on this system. The sources are "
                                             "read directly."));
        } else {
            BackupLine(*run, wxGetTranslation("Creating shadow copy."));
            ListOperation(operation, run);
            auto process = std::make_shared<ShadowCopyCreateProcess>(job, job.GetSourceRoot(), activity);
            if (!AddShadowCopyToCreate(job.Title, activity, process, result))
                return future;  // waits behind the running helper
            try {
                m_ThreadFactory->Start([this] { RunShadowCopyQueue(); });
            } catch (const std::system_error&) {
                HB_LOG_DEBUG(wxString::Format("Execution of : '%s' failed", process->GetCommandLine()));
                {
                    std::lock_guard<std::mutex> guard(m_ShadowCopyCreateLock);
                    m_ShadowCopyCreateQueue.clear();
                    m_ShadowCopyRunnerActive = false;
                }
                FailListedRun(job.Title, wxGetTranslation("Failed to create shadow copy."), result.get());
            }
            return future;
        }
    }

    ListOperation(operation, run);
    try {
        SetOperationThread(operation, StartWorker(type, job, result, run));
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("No worker thread: %s", wxString::FromUTF8(error.what())));
        FailListedRun(job.Title, wxGetTranslation("The backup could not be started."), result.get());
    }
    return future;
}

std::thread* BackupEngine::StartWorker(ActivityType type, const Job& job, std::shared_ptr<BackupResult> result,
                                       std::shared_ptr<Run> run)
{
    // A run canceled before its worker got going still gets one to serve, though no one follows it.
    if (!run)
        run = std::make_shared<Run>(RunKind::Backup, job.Title);
    return m_ThreadFactory->Start([this, type, job, result, run]() {
        // Published when the body has returned, not when the last copy of the handle goes:
        // the factory may keep this function (and the handle) until the thread is collected.
        struct ServedRun {
            BackupResult& result;
            const Job& job;
            ServedRun(BackupResult& served, const Job& run, Run* followed) : result(served), job(run)
            {
                t_RunResult = &result;
                t_EndReported = false;
                t_Run = followed;
                result.Record([](BackupOutcome& outcome) { outcome.started = true; });
            }
            ~ServedRun()
            {
                result.Record([](BackupOutcome& outcome) {
                    if (outcome.message.empty())
                        outcome.message = wxGetTranslation("The backup ended without a result.");
                });
                // A run its worker did not finish tells its end here.
                ReportRunEnd(job);
                t_RunResult = nullptr;
                t_Run = nullptr;
                result.Publish();
            }
        } served(*result, job, run.get());
        BackupWorkers::Get().Run(*this, type, job, *run);
    });
}

void BackupEngine::FailListedRun(const wxString& jobTitle, const wxString& line, BackupResult* result)
{
    if (std::optional<ListedBackup> listed = TakeOperation(jobTitle)) {
        BackupLine(*listed->HeldRun, line);
        FailRunWithoutWorker(listed->Operation, listed->HeldRun, result, line);
    } else {
        Refuse(result, OperationStatus::Failed, line);
    }
}

// ---- Operation list

void BackupEngine::ListOperation(const BackupOperation& operation, const std::shared_ptr<Run>& run)
{
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        if (FindOperation(m_Operations.cbegin(), m_Operations.cend(), operation) != m_Operations.cend())
            return;
        m_Operations.push_back(operation);
        m_Runs[operation.GetId()] = run;
    }
    // The run holds its handler, so the handler holds the run by address only.
    run->SetCancelHandler([this, held = run.get()] { CancelOperation(*held); });
}

std::list<BackupOperation>::const_iterator BackupEngine::FindOperation(
    std::list<BackupOperation>::const_iterator first, std::list<BackupOperation>::const_iterator last,
    const BackupOperation& operation)
{
    return std::find_if(first, last, [&operation](const BackupOperation& listed) { return listed == operation; });
}

bool BackupEngine::IsOperationRunning(const Run& run) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return std::any_of(m_Runs.begin(), m_Runs.end(), [&run](const auto& listed) { return listed.second.get() == &run; });
}

bool BackupEngine::IsOperationRunning(const Job& job) const
{
    return IsOperationRunning(job.Title);
}

bool BackupEngine::IsOperationRunning(const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return std::any_of(m_Operations.begin(), m_Operations.end(),
                       [&jobTitle](const BackupOperation& listed) { return listed.Title().Matches(jobTitle); });
}

std::shared_ptr<Run> BackupEngine::ListedRun(const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (const BackupOperation& listed : m_Operations)
        if (listed.GetJob().Title == jobTitle)
            return m_Runs.at(listed.GetId());
    return nullptr;
}

void BackupEngine::SetOperationThread(const BackupOperation& operation, std::thread* handle)
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (BackupOperation& listed : m_Operations)
        if (listed == operation)
            listed.SetThread(handle);
}

void BackupEngine::SetOperationThreadForJob(const Job& job, std::thread* handle)
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (BackupOperation& listed : m_Operations)
        if (listed.GetJob().Title == job.Title)
            listed.SetThread(handle);
}

std::vector<BackupOperation> BackupEngine::GetOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return {m_Operations.begin(), m_Operations.end()};
}

std::shared_ptr<Run> BackupEngine::RunOf(const BackupOperation& operation) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    const auto held = m_Runs.find(operation.GetId());
    return held == m_Runs.end() ? nullptr : held->second;
}

bool BackupEngine::HasOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return !m_Operations.empty();
}

std::optional<BackupEngine::ListedBackup> BackupEngine::TakeOperation(const wxString& jobTitle)
{
    std::vector<ListedBackup> taken = TakeOperations(jobTitle);
    if (taken.empty())
        return std::nullopt;
    return taken.front();
}

std::optional<BackupEngine::ListedBackup> BackupEngine::TakeOperation(const Run& run)
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (auto it = m_Operations.begin(); it != m_Operations.end(); ++it) {
        const auto held = m_Runs.find(it->GetId());
        if (held->second.get() == &run) {
            ListedBackup taken{*it, held->second};
            m_Runs.erase(held);
            m_Operations.erase(it);
            return taken;
        }
    }
    return std::nullopt;
}

std::vector<BackupEngine::ListedBackup> BackupEngine::TakeOperations(const wxString& jobTitle, std::size_t most)
{
    std::vector<ListedBackup> taken;
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (auto it = m_Operations.begin(); it != m_Operations.end() && taken.size() < most;) {
        if (it->GetJob().Title == jobTitle) {
            const auto held = m_Runs.find(it->GetId());
            taken.push_back({*it, held->second});
            m_Runs.erase(held);
            it = m_Operations.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// An operation leaves the list before it is ended, in one step under the lock, so a
// cancel and the worker's own finish that race each other end it exactly once.
void BackupEngine::CancelOperation(const Job& job)
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        for (const BackupOperation& listed : m_Operations)
            if (listed.Title().Matches(job.Title)) {
                run = m_Runs.at(listed.GetId());
                break;
            }
    }
    if (run)
        run->Cancel();
}

void BackupEngine::CancelOperation(const Run& run)
{
    std::optional<ListedBackup> listed = TakeOperation(run);
    if (!listed)
        return;
    // The worker may report its end after the log saver has started: the window reads
    // the run as canceled whenever it looks.
    listed->HeldRun->End(OperationStatus::Canceled);
    EndWithRun(listed->Operation, listed->HeldRun, OperationStatus::Canceled, 0, nullptr);
    Logger::Get().AddNotification(NotificationType::Warning,
                                  wxString::Format(wxGetTranslation("%s: %s canceled."),
                                                   listed->Operation.GetJob().Title, listed->Operation.GetName()));
}

void BackupEngine::CountFiles(std::uint64_t stored, std::uint64_t failed)
{
    if (t_RunResult)
        t_RunResult->Record([&](BackupOutcome& outcome) {
            outcome.filesStored = stored;
            outcome.filesFailed = failed;
        });
}

CatalogueResult BackupEngine::RecordBackup(Job& job, const wxDateTime& created, const wxString& path,
                                           const wxString& type, std::uint64_t size)
{
    std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
    Job current = CurrentJob(job);
    const CatalogueResult recorded =
        SaveBackupInfo(current, created, path, type, size, kSyncStatusLocal, false, false, false, false, false);
    if (!recorded.ok)
        return recorded;
    const std::vector<bool> uploaded(5, false);
    JobManager::Get().SetBackupEntry(current, recorded.date, path, type, size, kSyncStatusLocal, uploaded);
    job.SetBackupEntry(recorded.date, path, type, size, kSyncStatusLocal, uploaded);
    return recorded;
}

Job BackupEngine::CurrentJob(const Job& job) const
{
    Job current = job;
    if (t_Run)
        current.Title = t_Run->JobTitle();
    return current;
}

void BackupEngine::FinishBackup(Job& job, OperationStatus status, int warnings)
{
    std::shared_ptr<Run> listedRun;
    if (!t_Run)
        listedRun = ListedRun(job.Title);
    // A run without its worker and without a listed operation has nothing left to report into.
    Run detached(RunKind::Backup, job.Title);
    Run& run = t_Run ? *t_Run : listedRun ? *listedRun : detached;
    // The line the run showed last before it ended says why it did not succeed.
    const wxString reason = status == OperationStatus::Failed ? run.LastShownLine() : wxString();
    BackupRange(run, 100);
    BackupProgress(run, 100);

    wxString word;
    switch (status) {
    case OperationStatus::Successful:
        word = wxGetTranslation(warnings > 0 ? BackupOperation::kCompletedWithWarnings : "Successful");
        break;
    case OperationStatus::Failed:
        word = wxGetTranslation("Failed");
        break;
    case OperationStatus::Canceled:
        word = wxGetTranslation("Canceled");
        break;
    }
    BackupSummaryText(run, wxString::Format(wxGetTranslation("Completion Status: %s."), word), SummaryKind::Completion);

    const wxString shadowCopy = TakeShadowCopyId(job.Title);
    if (!shadowCopy.empty())
        QueueShadowCopyDelete(shadowCopy);

    // The outcome is recorded and reported before the last operation starts its log
    // saver, so whoever shows the run knows how it ended when that saver says it is over.
    const auto recordEnd = [&](wxString summary) {
        if (!t_RunResult)
            return;
        // No operation was left to end: the run was canceled while its worker went on.
        if (summary.empty())
            summary = wxGetTranslation(status == OperationStatus::Successful ? "The backup completed."
                                       : status == OperationStatus::Failed   ? wxTRANSLATE("The backup failed.")
                                                                             : "The backup was canceled.");
        t_RunResult->Record([&](BackupOutcome& outcome) {
            outcome.status = status;
            outcome.warnings = warnings;
            outcome.archive = status == OperationStatus::Successful ? job.LastBackupFile : wxString();
            outcome.message = reason.empty() || summary.empty() ? summary + reason : summary + " " + reason;
        });
        ReportRunEnd(job);
    };
    const std::vector<ListedBackup> operations = TakeOperations(job.Title);
    for (std::size_t i = 0; i < operations.size(); ++i) {
        BackupLine(*operations[i].HeldRun, wxGetTranslation("Performing post backup actions."));
        EndWithRun(operations[i].Operation, operations[i].HeldRun, status, warnings,
                   i + 1 < operations.size() ? nullptr : std::function<void(const wxString&)>(recordEnd));
    }
    if (operations.empty())
        recordEnd(wxString());

    // What follows (uploads, the backup list) goes to the job under its title now.
    job.Title = CurrentJob(job).Title;
    if (status == OperationStatus::Successful)
        job.RunPostBackupActions();
}

void BackupEngine::EndWithRun(BackupOperation operation, const std::shared_ptr<Run>& run, OperationStatus status,
                              int warnings, const std::function<void(const wxString&)>& closed)
{
    const BackupOperation::Closing closing = operation.CloseRun(status, warnings);
    BackupSummaryText(*run, closing.StartTime, SummaryKind::Time);
    BackupSummaryText(*run, closing.TimeTaken, SummaryKind::Time);
    BackupLine(*run, closing.Summary, false);
    const wxString summary = closing.Summary;
    if (closed)
        closed(summary);
    BackupLine(*run, wxGetTranslation("Saving log."));
    const wxString taskLog = operation.SaveLog();
    // Before the saver starts: the window offers the report from then on.
    run->SetTaskLog(taskLog);
    try {
        BackupOperation::StartLogThread([operation, run, taskLog, summary] {
            const wxString saved = BackupOperation::SaveLogsThread(operation, taskLog, summary, run->Copy(), *run);
            if (saved != taskLog)
                run->SetTaskLog(saved);  // the job was renamed meanwhile
            run->Cue(RunCue::LogSaved);
        });
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("No log thread: %s", wxString::FromUTF8(error.what())));
        run->SetTaskLog(wxString());
        return;
    }
    operation.LeaveBackground();
}

wxString BackupEngine::ActivityTypeName(ActivityType type)
{
    return ::ActivityTypeName(type);
}

ZipExtractResult BackupEngine::ExtractArchiveToFolder(const wxString& archive, const wxString& folder, const Job& job)
{
    return ExtractArchiveToFolder(archive, folder, *RunLog::Get().Find(RunKind::Backup, job.Title));
}

ZipExtractResult BackupEngine::ExtractArchiveToFolder(const wxString& archive, const wxString& folder, Run& run)
{
    wxLogNull noToolkitMessages;
    ZipReader reader;
    const ZipStatus opened = reader.Open(archive);
    if (!opened) {
        ZipExtractResult result;
        result.status = opened;
        return result;
    }
    BackupRange(run, static_cast<int>(reader.Entries().size()));
    std::atomic<int> done{0};
    ZipExtractOptions options;
    options.onEntryDone = [&done, &run](std::size_t, const ZipStatus&) {
        BackupProgress(run, ++done);
    };
    ZipExtractResult result = reader.ExtractAll(folder, options);
    reader.Close();
    return result;
}

// ---- Shadow copies

bool BackupEngine::AddShadowCopyToCreate(const wxString& jobTitle, const wxString& activityName,
                                         std::shared_ptr<ShadowCopyCreateProcess> process,
                                         std::shared_ptr<BackupResult> result)
{
    wxASSERT_MSG(process, "process");
    std::lock_guard<std::mutex> guard(m_ShadowCopyCreateLock);
    m_ShadowCopyCreateQueue.push_back(ShadowCopyRequest{jobTitle, activityName, std::move(process), std::move(result)});
    if (m_ShadowCopyRunnerActive)
        return false;
    m_ShadowCopyRunnerActive = true;
    return true;
}

std::vector<ShadowCopyRequest> BackupEngine::GetShadowCopyRequests() const
{
    std::lock_guard<std::mutex> guard(m_ShadowCopyCreateLock);
    return {m_ShadowCopyCreateQueue.begin(), m_ShadowCopyCreateQueue.end()};
}

void BackupEngine::RunShadowCopyQueue()
{
    for (;;) {
        ShadowCopyRequest request;
        {
            std::lock_guard<std::mutex> guard(m_ShadowCopyCreateLock);
            if (m_ShadowCopyCreateQueue.empty()) {
                m_ShadowCopyRunnerActive = false;
                return;
            }
            request = m_ShadowCopyCreateQueue.front();
        }
        try {
            HandleShadowCopyRequest(request);
        } catch (...) {
            // The request must leave the queue whatever happened, or the queue would stall.
            FailListedRun(request.JobTitle, wxGetTranslation("Failed to create shadow copy. Backup failed."),
                          request.Result.get());
        }
        std::lock_guard<std::mutex> guard(m_ShadowCopyCreateLock);
        if (!m_ShadowCopyCreateQueue.empty())
            m_ShadowCopyCreateQueue.pop_front();
    }
}

void BackupEngine::HandleShadowCopyRequest(const ShadowCopyRequest& request)
{
    if (!request.Process || !IsOperationRunning(request.JobTitle)) {
        // Canceled while waiting: no shadow copy is made for a run that is gone.
        HB_LOG_DEBUG(wxString::Format("Shadow copy for \"%s\" dropped: the run was canceled", request.JobTitle));
        Refuse(request.Result.get(), OperationStatus::Canceled, wxGetTranslation("The backup was canceled."));
        return;
    }
    const ShadowCopyHelper::CreateOutcome outcome = request.Process->Run();
    if (!outcome.Created) {
        if (!outcome.Id.empty())
            QueueShadowCopyDelete(outcome.Id);
        HB_LOG_DEBUG(wxString::Format("Execution of: '%s' failed: %s", request.Process->GetCommandLine(),
                                      outcome.Problem));
        FailListedRun(request.JobTitle, wxGetTranslation("Failed to create shadow copy. Backup failed."),
                      request.Result.get());
        return;
    }
    if (!IsOperationRunning(request.JobTitle)) {
        if (!outcome.Id.empty())
            QueueShadowCopyDelete(outcome.Id);
        Refuse(request.Result.get(), OperationStatus::Canceled, wxGetTranslation("The backup was canceled."));
        return;
    }
    if (!outcome.Id.empty()) {
        std::lock_guard<std::mutex> guard(m_ShadowCopyIdsLock);
        m_ShadowCopyIds.emplace_back(request.JobTitle, outcome.Id);
    }
    const Job& job = request.Process->GetJob();
    try {
        // A request queued without a result (a caller of AddShadowCopyToCreate) gets one of its own.
        std::shared_ptr<BackupResult> result = request.Result ? request.Result : std::make_shared<BackupResult>();
        SetOperationThreadForJob(
            job, StartWorker(ActivityOfName(request.ActivityName), job, result, ListedRun(request.JobTitle)));
    } catch (const std::system_error&) {
        const wxString id = TakeShadowCopyId(request.JobTitle);
        if (!id.empty())
            QueueShadowCopyDelete(id);
        FailListedRun(request.JobTitle, wxGetTranslation("The backup could not be started."), request.Result.get());
    }
}

wxString BackupEngine::TakeShadowCopyId(const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(m_ShadowCopyIdsLock);
    for (auto it = m_ShadowCopyIds.begin(); it != m_ShadowCopyIds.end(); ++it) {
        if (it->first == jobTitle) {
            const wxString id = it->second;
            m_ShadowCopyIds.erase(it);
            return id;
        }
    }
    return wxString();
}

void BackupEngine::QueueShadowCopyDelete(const wxString& id)
{
    if (!id.empty())
        m_ShadowCopyDeleteQueue.Push(id);
}

void BackupEngine::DeletePendingShadowCopy()
{
    if (const std::optional<wxString> id = m_ShadowCopyDeleteQueue.TryPop())
        StartShadowCopyDelete(*id);
}

bool BackupEngine::StartShadowCopyDelete(const wxString& id)
{
    if (Launcher::Get().Start(ToFsBytes(ShadowCopyHelper::HelperPath()), ShadowCopyHelper::DeleteArguments(id)))
        return true;
    HB_LOG_DEBUG(wxString::Format("Execution of : '%s' failed!", ShadowCopyHelper::ShadowCopyDeleteCommand(id)));
    return false;
}

// ---- Differential and incremental workers: DifferentialBackupWorker.cpp, IncrementalBackupWorker.cpp.

// ---- Pump steps

void BackupEngine::ServeShowBackupsQueue()
{
    if (const std::optional<wxString> path = m_ShowBackupsQueue.TryPop())
        ShowAvailableBackups(*path);
}

void BackupEngine::ServeCreateJobQueue()
{
    if (const std::optional<wxString> path = m_CreateJobQueue.TryPop())
        CreateJobFromPath(*path);
}

void BackupEngine::ResetForTesting()
{
    m_ThreadFactory->WaitForAll();
    BackupOperation::WaitForLogThreads();
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        m_Operations.clear();
        m_Runs.clear();
    }
    {
        std::lock_guard<std::mutex> guard(m_ShadowCopyCreateLock);
        m_ShadowCopyCreateQueue.clear();
        m_ShadowCopyRunnerActive = false;
    }
    {
        std::lock_guard<std::mutex> guard(m_ShadowCopyIdsLock);
        m_ShadowCopyIds.clear();
    }
    m_ShadowCopyDeleteQueue.Clear();
    m_CreateJobQueue.Clear();
    m_ShowBackupsQueue.Clear();
    m_UpdateQueue.Clear();
    BackupRequestQueues::Get().Clear();
}
