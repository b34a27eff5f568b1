#include "core/app/MainThreadPump.h"

#include <optional>

#include <wx/intl.h>

#include "core/app/AnalyticsManager.h"
#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/JobManager.h"
#include "core/restore/SnapshotEngine.h"
#include "core/remote/ServicesManager.h"
#include "core/remote/cloud/CloudStorageEngine.h"
#include "core/restore/TestEngine.h"

namespace {

class EnginePumpActions final : public PumpEngines {
public:
    void ViewSnapshots(const wxString& path) override { SnapshotEngine::Get().ViewSnapshots(path, &SnapshotEngine::MakeRun); }
    void ServeInterfaceQueues() override { InterfaceManager::Get().ServeQueues(); }
    void ShowAvailableBackups(const wxString& path) override { BackupEngine::Get().ShowAvailableBackups(path); }
    void CreateJobFromPath(const wxString& path) override { BackupEngine::Get().CreateJobFromPath(path); }
    bool HasTestStartRequests() override { return TestEngine::Get().HasRunRequests(); }
    void RunQueuedTests() override { TestEngine::Get().RunQueuedTests(); }
    void RushJob(const wxString& title) override
    {
        JobManager& jobs = JobManager::Get();
        jobs.RushJob(jobs.GetJob(title));
    }
    void ImportJobs(const ImportRequest& request) override { JobManager::Get().StartImport(request); }
    void RestartTimers() override { JobManager::Get().RestartTimers(); }
    bool DeleteShadowCopy(const wxString& id) override { return BackupEngine::StartShadowCopyDelete(id); }
    void ServeCloudUploads() override
    {
        CloudStorageEngine::Get().ServeStartedUpload();
        ServicesManager::Get().RetryPausedUpload();
    }
};

}  // namespace

PumpEngines& PumpEngines::Default()
{
    static EnginePumpActions actions;
    return actions;
}

MainThreadPump::MainThreadPump(PumpWindow* window, PumpEngines* engines)
    : m_window(window), m_engines(engines ? engines : &PumpEngines::Default())
{
}

void MainThreadPump::AttachWindow(PumpWindow* window)
{
    m_window = window;
}

void MainThreadPump::DetachWindow()
{
    m_window = nullptr;
    m_detached = true;
}

void MainThreadPump::Tick()
{
    if (m_detached)
        return;
    ++m_UptimeTicks;
    if (m_busy)
        return;
    m_busy = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{m_busy};

    BackupRequestQueues& requests = BackupRequestQueues::Get();
    BackupEngine& backups = BackupEngine::Get();
    JobManager& jobs = JobManager::Get();
    PumpEngines& engines = *m_engines;

    // Every element is out of its queue before its action starts.
    // The window may go while a modal window is open: it is looked at again each time.
    const std::pair<LockedQueue<PowerRequest>*, PumpWindow::PowerAction> powerQueues[] = {
        {&requests.m_ShutdownQueue, PumpWindow::PowerAction::Shutdown},
        {&requests.m_SuspendQueue, PumpWindow::PowerAction::Suspend},
        {&requests.m_LogoffQueue, PumpWindow::PowerAction::LogOff},
    };
    for (const auto& [queue, action] : powerQueues)
        if (queue->TryPop() && m_window && !m_detached)
            m_window->ShowPowerActionDialog(action);
    if (const std::optional<UpdateInfo> update = backups.m_UpdateQueue.TryPop(); update && m_window && !m_detached)
        m_window->ShowUpdatesDialog(*update);
    if (m_detached)
        return;

    if (const std::optional<wxString> path = SnapshotEngine::Get().m_ViewSnapshotsQueue.TryPop())
        engines.ViewSnapshots(*path);
    engines.ServeInterfaceQueues();
    if (const std::optional<wxString> path = backups.m_ShowBackupsQueue.TryPop())
        engines.ShowAvailableBackups(*path);
    if (const std::optional<wxString> path = backups.m_CreateJobQueue.TryPop())
        engines.CreateJobFromPath(*path);
    if (engines.HasTestStartRequests())
        engines.RunQueuedTests();
    if (const std::optional<wxString> title = requests.m_RushJobQueue.TryPop())
        engines.RushJob(*title);
    // A bundle still being read keeps the next one queued.
    if (!jobs.IsImportReading())
        if (const std::optional<ImportRequest> request = jobs.m_ImportQueue.TryPop())
            engines.ImportJobs(*request);
    // One pass serves every request waiting now: each AddJob asks for one, and a pass per
    // request would keep a long job list's timers unarmed for many ticks.
    if (!jobs.m_TimerRestartQueue.Empty()) {
        jobs.m_TimerRestartQueue.Clear();
        engines.RestartTimers();
    }
    engines.ServeCloudUploads();
    AnalyticsManager::Get().SendPending();
}

void MainThreadPump::CheckPendingShadowCopies()
{
    if (m_detached || m_busy)
        return;
    m_busy = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{m_busy};
    BackupEngine& backups = BackupEngine::Get();
    const std::optional<wxString> id = backups.m_ShadowCopyDeleteQueue.TryPop();
    if (!id)
        return;
    if (m_engines->DeleteShadowCopy(*id)) {
        m_shadowCopyAttempts.erase(*id);
        return;
    }
    const int attempts = ++m_shadowCopyAttempts[*id];
    if (attempts < kShadowCopyAttempts) {
        HB_LOG_DEBUG(wxString::Format("Deleting shadow copy %s failed (attempt %d); trying again later", *id, attempts));
        backups.m_ShadowCopyDeleteQueue.Push(*id);
        return;
    }
    m_shadowCopyAttempts.erase(*id);
    HB_LOG_DEBUG(wxString::Format("Deleting shadow copy %s failed %d times; given up", *id, attempts));
    Logger::Get().AddNotification(
        NotificationType::Warning,
        wxString::Format(wxGetTranslation("Warning: The shadow copy %s could not be deleted."), *id));
}

wxString MainThreadPump::UptimeUsageText(std::uint64_t ticks)
{
    const unsigned long long seconds = ticks * (kTickMilliseconds / 1000);
    return wxString::Format("Harbell Uptime: %s", wxString::Format("%02llu:%02llu:%02llu", seconds / 3600,
                                                                   seconds % 3600 / 60, seconds % 60));
}
