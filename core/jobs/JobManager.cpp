#include "core/jobs/JobManager.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <vector>

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobBundle.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobPrompts.h"
#include "core/jobs/JobTimer.h"
#include "core/jobs/RunTitle.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/Clock.h"
#include "platform/Service.h"

namespace fs = std::filesystem;

namespace {

// Titles compare exactly: length first, then the characters.
bool SameTitle(const wxString& a, const wxString& b)
{
    return a.length() == b.length() && a == b;
}

struct SourceFigures {
    std::int64_t Size = 0;
    std::uint64_t Count = 0;
};

// Size and number of the files below a folder; unreadable parts are passed over.
bool MeasureFolder(const fs::path& folder, SourceFigures& figures)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return false;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // A link is one entry of the backup, never followed: it adds no size of its target.
        std::error_code statError;
        const fs::file_status status = it->symlink_status(statError);
        if (fs::is_regular_file(status)) {
            const auto size = it->file_size(statError);
            if (!statError)
                figures.Size += static_cast<std::int64_t>(size);
            ++figures.Count;
        } else if (fs::is_symlink(status)) {
            ++figures.Count;
        }
    }
    return true;
}

}  // namespace

template <>
JobManager& Service<JobManager>::Default()
{
    static JobManager* instance = new JobManager();  // never destroyed: timers and workers may outlive statics
    return *instance;
}

JobManager& JobManager::Get()
{
    return Service<JobManager>::Get();
}

// ---- Lookup and list changes

Job JobManager::GetJob(const wxString& title) const
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    for (const Job& job : m_Jobs)
        if (SameTitle(job.Title, title))
            return job;
    return Job();
}

bool JobManager::HasJob(const wxString& title) const
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    return std::any_of(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return SameTitle(job.Title, title); });
}

std::vector<Job> JobManager::GetJobs() const
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    return {m_Jobs.begin(), m_Jobs.end()};
}

std::vector<wxString> JobManager::GetJobTitles() const
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    std::vector<wxString> titles;
    for (const Job& job : m_Jobs)
        titles.push_back(job.Title);
    return titles;
}

size_t JobManager::GetJobCount() const
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    return m_Jobs.size();
}

bool JobManager::AddToJobsList(const Job& job)
{
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        for (const Job& listed : m_Jobs) {
            if (SameTitle(listed.Title, job.Title)) {
                HB_LOG_DEBUG("You just tried to add a duplicate job");
                return false;
            }
        }
        m_Jobs.push_back(job);
    }
    JobListView::Get().UpdateJobListHint();
    return true;
}

bool JobManager::AddJob(const Job& job)
{
    if (!AddToJobsList(job))
        return false;
    JobListView::Get().AddJobRow(job);
    m_TimerRestartQueue.Push(true);
    return true;
}

void JobManager::ReplaceJob(Job& job, const wxString& destination)
{
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                               [&](const Job& listed) { return SameTitle(listed.Title, job.Title); });
        if (it == m_Jobs.end())
            return;
        m_Jobs.erase(it);
    }
    DeleteJobFile(job);
    job.BackupLocation = destination;
    AddToJobsList(job);
    SettingsFileParser::SaveJob(job);
}

bool JobManager::EraseJob(const wxString& title)
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return SameTitle(job.Title, title); });
    if (it == m_Jobs.end())
        return false;
    m_Jobs.erase(it);
    return true;
}

void JobManager::DeleteJobFile(const Job& job) const
{
    const wxString path = SettingsFileParser::GetJobFilePath(job.Title);
    if (path.empty())
        return;
    std::error_code error;
    const fs::path file = ToFsPath(path);
    if (fs::is_regular_file(fs::symlink_status(file, error)) && !fs::remove(file, error))
        HB_LOG_DEBUG(wxString::Format("Can't delete the job file \"%s\": %s", path, wxString::FromUTF8(error.message())));
}

void JobManager::SetJobStatus(Job& job, JobStatus status)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        for (Job& listed : m_Jobs) {
            if (SameTitle(listed.Title, job.Title)) {
                // A run that ends gives back "Scheduled"; it may have been the schedules' last.
                if (status == JobStatus::Scheduled && listed.HasSpentSchedules(Clock::Get().Now()))
                    status = listed.GetLoadedStatus(Clock::Get().Now());
                listed.Status = status;
                found = true;
            }
        }
    }
    if (!found)
        return;
    job.Status = status;
    JobListView::Get().ShowJobStatus(job, status);
}

// ---- Changes handed to the listed job

template <class Change>
void JobManager::ForwardChange(Job& job, Change change)
{
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                               [&](const Job& listed) { return SameTitle(listed.Title, job.Title); });
        if (it == m_Jobs.end())
            return;
        change(*it);
    }
    change(job);
}

void JobManager::SetBackupEntry(Job& job, const wxDateTime& created, const wxString& path, const wxString& type,
                                std::uint64_t size, const wxString& syncStatus, const std::vector<bool>& uploadedFlags)
{
    ForwardChange(job, [&](Job& target) { target.SetBackupEntry(created, path, type, size, syncStatus, uploadedFlags); });
}

void JobManager::DeleteBackup(Job& job, const wxString& path)
{
    // The entry leaves the listed job under the lock; the disk is touched after it.
    Job taken;
    bool listed = false;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        for (Job& candidate : m_Jobs) {
            if (!SameTitle(candidate.Title, job.Title))
                continue;
            listed = true;
            for (auto it = candidate.Backups.begin(); it != candidate.Backups.end(); ++it) {
                if (it->second.Path == path) {
                    taken.Backups.insert(*it);
                    candidate.Backups.erase(it);
                    break;
                }
            }
            break;
        }
    }
    if (!listed)
        return;
    taken.DeleteBackup(path);
    job.DeleteBackup(path);
}

void JobManager::DeleteAllBackups(Job& job)
{
    Job taken;
    bool listed = false;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        for (Job& candidate : m_Jobs) {
            if (SameTitle(candidate.Title, job.Title)) {
                taken.Backups.swap(candidate.Backups);
                listed = true;
                break;
            }
        }
    }
    if (!listed)
        return;
    taken.DeleteAllBackups();
    job.DeleteAllBackups();
}

void JobManager::RemoveBackupEntries(Job& job, const std::vector<wxString>& paths)
{
    ForwardChange(job, [&](Job& target) {
        for (const wxString& path : paths)
            target.RemoveBackupEntry(path);
    });
}

void JobManager::SetBackupNote(Job& job, const BackupNote& note)
{
    ForwardChange(job, [&](Job& target) { target.SetBackupNote(note); });
}

void JobManager::AddRecentLog(Job& job, const wxString& operationName, const wxString& startTime)
{
    ForwardChange(job, [&](Job& target) { target.AddRecentLog(operationName, startTime); });
}

void JobManager::SetBackupTestRecord(const wxString& title, const BackupTestRecord& record)
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    for (Job& listed : m_Jobs) {
        if (SameTitle(listed.Title, title)) {
            listed.SetBackupTestRecord(record);
            return;
        }
    }
}

// ---- Test records

void JobManager::DeleteBackupTestFiles(const Job& job)
{
    std::vector<wxString> logs;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                               [&](const Job& listed) { return SameTitle(listed.Title, job.Title); });
        if (it == m_Jobs.end())
            return;
        for (const auto& [began, record] : it->BackupTests)
            logs.push_back(record.File);
        it->BackupTests.clear();
    }
    for (const wxString& log : logs) {
        std::error_code error;
        if (!log.empty())
            fs::remove(ToFsPath(log), error);
    }
}

void JobManager::DeleteBackupTest(Job& job, const wxString& logFile)
{
    wxString backupFile;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        for (Job& listed : m_Jobs) {
            if (!SameTitle(listed.Title, job.Title))
                continue;
            backupFile = listed.GetTestedBackupFile(logFile);
            if (!backupFile.empty()) {
                listed.RemoveBackupTestRecord(backupFile);
                break;
            }
        }
    }
    if (backupFile.empty())
        return;
    job.RemoveBackupTestRecord(backupFile);
    EngineServices::Get().DeleteBackupTestRecord(job, backupFile);
}

// ---- Activities

void JobManager::RushJob(const Job& job)
{
    const ActivityType type = job.GetNextActivityType();
    if (!StartActivity(type, job))
        HB_LOG_DEBUG(wxString::Format("Nothing to rush for job \"%s\"", job.Title));
}

namespace {

// Measures the sources under the background activity that the status bar shows.
void LoadJobInfoWorker(JobManager& jobs, const wxString& title)
{
    const wxString activity = wxString::Format(wxGetTranslation("Loading job info for: %s"), title);
    BackgroundOperation::Get().Add(activity);
    jobs.ComputeJobSourceInfo(title);
    BackgroundOperation::Get().Remove(activity);
}

}  // namespace

namespace {

// The job-info loaders walk whole source trees: at most kJobInfoLoaders run at once, and
// the other requests wait in order (a title already waiting is not added twice). Loader
// threads end when nothing waits, so none outlives its work for long. Each request keeps
// its manager, and a manager that ends first waits for its own requests in hand.
class JobInfoLoaders {
public:
    static constexpr int kJobInfoLoaders = 2;

    static JobInfoLoaders& Get()
    {
        static JobInfoLoaders* loaders = new JobInfoLoaders;  // never destroyed: detached loaders use it
        return *loaders;
    }

    void Add(JobManager& jobs, const wxString& title)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const Request request{&jobs, title};
        if (std::find(m_waiting.begin(), m_waiting.end(), request) != m_waiting.end())
            return;
        m_waiting.push_back(request);
        if (m_running >= kJobInfoLoaders)
            return;
        if (StartDetachedThread("A job-info loader", [this] { Run(); })) {
            ++m_running;
            m_peak = std::max(m_peak, m_running);
        } else if (m_running == 0) {
            m_waiting.clear();  // nothing would ever take them
        }
    }

    // Drops `jobs`' waiting requests and returns once none of its requests runs.
    void Forget(const JobManager& jobs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        std::erase_if(m_waiting, [&jobs](const Request& request) { return request.Jobs == &jobs; });
        m_idle.wait(guard, [this, &jobs] { return std::find(m_busy.begin(), m_busy.end(), &jobs) == m_busy.end(); });
    }

    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_idle.wait(guard, [this] { return m_running == 0; });
    }

    int Peak() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_peak;
    }

private:
    struct Request {
        JobManager* Jobs = nullptr;
        wxString Title;
        bool operator==(const Request&) const = default;
    };

    void Run()
    {
        for (;;) {
            Request request;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_waiting.empty()) {
                    --m_running;
                    m_idle.notify_all();
                    return;
                }
                request = m_waiting.front();
                m_waiting.pop_front();
                m_busy.push_back(request.Jobs);
            }
            RunGuarded(wxString::Format("The job-info loader for \"%s\"", request.Title),
                       [&request] { LoadJobInfoWorker(*request.Jobs, request.Title); });
            std::lock_guard<std::mutex> guard(m_lock);
            m_busy.erase(std::find(m_busy.begin(), m_busy.end(), request.Jobs));
            m_idle.notify_all();
        }
    }

    mutable std::mutex m_lock;
    std::condition_variable m_idle;
    std::deque<Request> m_waiting;
    std::vector<const JobManager*> m_busy;  // the managers of the requests being run
    int m_running = 0;
    int m_peak = 0;
};

}  // namespace

JobManager::~JobManager()
{
    JobInfoLoaders::Get().Forget(*this);
}

void JobManager::LoadJobInfo(const Job& job)
{
    JobInfoLoaders::Get().Add(*this, job.Title);
}

void JobManager::WaitForJobInfoLoaders()
{
    JobInfoLoaders::Get().WaitUntilIdle();
}

int JobManager::GetJobInfoLoaderPeak()
{
    return JobInfoLoaders::Get().Peak();
}

void JobManager::LoadJobInfoTask()
{
    for (const wxString& title : GetJobTitles())
        LoadJobInfoWorker(*this, title);
}

void JobManager::ComputeJobSourceInfo(const wxString& title)
{
    Job copy;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return SameTitle(job.Title, title); });
        if (it == m_Jobs.end())
            return;
        copy.BackupSources = it->BackupSources;
    }
    SourceFigures figures;
    if (copy.IsSingleFolderJob()) {
        const wxString folder = copy.GetSingleFolderPath();
        if (folder.empty() || !MeasureFolder(ToFsPath(folder), figures))
            return;  // the figures keep their previous values
    } else {
        for (const SourceEntry& entry : copy.BackupSources) {
            std::error_code error;
            if (entry.Type == SourceKind::File) {
                const auto size = fs::file_size(ToFsPath(entry.Path), error);
                if (!error)
                    figures.Size += static_cast<std::int64_t>(size);
                ++figures.Count;
            } else if (entry.Type == SourceKind::Folder) {
                MeasureFolder(ToFsPath(entry.Path), figures);
            }
        }
    }
    bool stored = false;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        for (Job& job : m_Jobs) {
            if (SameTitle(job.Title, title)) {
                job.SourceSize = figures.Size;
                job.SourceFileCount = static_cast<int>(static_cast<std::uint32_t>(figures.Count));
                stored = true;
            }
        }
    }
    if (stored)
        JobListView::Get().ShowJobSourceInfo(title);
}

// ---- Job editor

void JobManager::ResetAccountSetupPage(int provider)
{
    JobPrompts::Get().ResetAccountSetupPage(provider);
}

bool JobManager::EditInvalidJob(Job& job)
{
    const wxString oldTitle = job.Title;
    Job edited = job;
    if (!JobPrompts::Get().EditJob(edited, EditorStart::Stored))
        return false;
    job = edited;
    return EraseJob(oldTitle);
}

bool JobManager::OpenJobEditor(Job& job, EditorStart start)
{
    const wxString oldTitle = job.Title;
    Job edited = job;
    if (!JobPrompts::Get().EditJob(edited, start) || !HasJob(oldTitle))
        return false;
    // No run of the job stores anything between the rename and the replacement.
    std::unique_lock<std::shared_mutex> hold(RunTitle::Lock());
    wxString listedTitle = oldTitle;
    if (edited.Title != oldTitle) {
        if (RenameListedJob(oldTitle, edited.Title) != RenameResult::Renamed)
            return false;
        listedTitle = edited.Title;
        // The old timer looks its job up by the old title.
        edited.StopTimer();
        edited.Timer.reset();
    }
    // The rename may have moved the backup folder, and a run may have ended while the editor
    // was open: the records and the status of a run come from the listed job.
    const Job listed = GetJob(listedTitle);
    edited.Backups = listed.Backups;
    edited.BackupTests = listed.BackupTests;
    edited.BackupNotes = listed.BackupNotes;
    edited.LastBackupFile = listed.LastBackupFile;
    edited.FailedBackups = listed.FailedBackups;
    if (listed.Status == JobStatus::Running || edited.Status == JobStatus::Running)
        edited.Status = listed.Status;
    if (!EraseJob(listedTitle))
        return false;
    JobListView::Get().RemoveJobRow(listedTitle);
    AddJob(edited);
    job = edited;
    return true;
}

bool JobManager::CreateJobForPath(const wxString& path, const wxString& title)
{
    Job job;
    if (!path.empty()) {
        std::error_code error;
        const fs::path source = ToFsPath(path);
        if (fs::is_regular_file(source, error))
            job.AddSource(SourceKind::File, path);
        else if (fs::is_directory(source, error))
            job.AddSource(SourceKind::Folder, path);
    }
    if (!title.empty())
        job.Title = title;
    return CreateJob(std::move(job));
}

bool JobManager::CreateJob(Job job)
{
    return JobPrompts::Get().EditJob(job, EditorStart::New) && StoreNewJob(job);
}

bool JobManager::StoreNewJob(const Job& job)
{
    if (!AddJob(job))
        return false;
    LoadJobInfo(job);
    SettingsFileParser::SaveJob(job);
    return true;
}

// ---- Loading

namespace {

// "<name>.damaged-<n>": a file SetDamagedFileAside renamed, read no more.
bool IsSetAsideName(const std::string& name)
{
    const std::size_t at = name.rfind(".damaged-");
    if (at == std::string::npos || at + 9 == name.size())
        return false;
    return name.find_first_not_of("0123456789", at + 9) == std::string::npos;
}

}  // namespace

void JobManager::LoadJobFiles(const wxString& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::recursive_directory_iterator it(ToFsPath(folder), fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statError;
        if (it->is_regular_file(statError) && !IsSetAsideName(it->path().filename().string()))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        SettingsFileParser::LoadJobFromFile(FromFsPath(file));
}

void JobManager::LoadJobFiles()
{
    LoadJobFiles(GetJobsFolder());
}

// ---- Bundle commands

namespace {

wxString ImportCounts(const BundleImportResult& result)
{
    wxString text = wxString::Format(
        wxGetTranslation("Jobs imported: %d. Skipped because a job with the same title exists: %d. "
                         "Invalid and not repaired: %d."),
        result.Imported, result.Duplicates, result.Unrepaired);
    if (result.CommandsSwitchedOff > 0)
        text += "\n" + wxString::Format(wxGetTranslation("Commands imported switched off: %d."),
                                        result.CommandsSwitchedOff);
    if (result.SaveFailures > 0)
        text += "\n" + wxString::Format(wxGetTranslation("Job files that could not be written: %d."),
                                        result.SaveFailures);
    return text;
}

}  // namespace

void JobManager::ExportJobs()
{
    JobPrompts& prompts = JobPrompts::Get();
    if (GetJobCount() == 0) {
        prompts.ShowMessage(MessageKind::Warning, wxGetTranslation("No jobs available to export."),
                            wxGetTranslation("You have no jobs to export. Please create some jobs first."));
        return;
    }
    const std::optional<wxString> path = prompts.AskExportPath();
    if (!path)
        return;
    const BundleExportResult result = SettingsFileParser::ExportJobs(*path);
    switch (result.Outcome) {
    case BundleOutcome::Cancelled:
        return;
    case BundleOutcome::Failed:
        prompts.ShowMessage(MessageKind::Error, wxGetTranslation("Job export failed."),
                            wxString::Format(wxGetTranslation("The file \"%s\" could not be written."), *path) +
                                (result.Error.empty() ? wxString() : "\n" + result.Error));
        return;
    case BundleOutcome::Done:
        prompts.ShowMessage(MessageKind::Information, wxGetTranslation("Job export successful!"),
                            wxGetTranslation("The job export was successful!") + "\n" +
                                wxString::Format(wxGetTranslation("Jobs exported: %d."), result.Exported));
        return;
    }
}

void JobManager::ImportJobs()
{
    const std::optional<wxString> path = JobPrompts::Get().AskImportPath();
    if (path)
        BeginImport({*path, nullptr});
}

void JobManager::ImportJobsFromPath(const wxString& path)
{
    FinishImport(path, SettingsFileParser::ReadJobsBundle(path));
}

bool JobManager::StartImportFromPath(const wxString& path)
{
    return StartImport({path, nullptr});
}

namespace {

BundleContents ReadRequestedBundle(const ImportRequest& request)
{
    if (request.File)
        return SettingsFileParser::ReadJobsBundleFrom(request.File->Get(), request.Path);
    return SettingsFileParser::ReadJobsBundle(request.Path);
}

}  // namespace

bool JobManager::StartImport(const ImportRequest& request)
{
    if (m_ImportReading.exchange(true))
        return false;
    const wxString path = request.Path;
    const bool started = StartDetachedThread("jobs bundle reading", [request, path] {
        auto contents = std::make_shared<BundleContents>(ReadRequestedBundle(request));
        GuiDispatcher::Get().Post([path, contents] {
            JobManager& jobs = JobManager::Get();
            jobs.m_ImportReading = false;
            jobs.FinishImport(path, std::move(*contents));
        });
    });
    if (!started) {
        m_ImportReading = false;
        FinishImport(path, ReadRequestedBundle(request));
    }
    return true;
}

void JobManager::BeginImport(const ImportRequest& request)
{
    if (StartImport(request))
        return;
    JobPrompts::Get().ShowMessage(
        MessageKind::Warning, wxGetTranslation("Another jobs bundle is still being read."),
        wxString::Format(wxGetTranslation("The file \"%s\" was not imported. Import it again once the jobs of the "
                                          "other bundle have been offered."),
                         request.Path));
}

void JobManager::FinishImport(const wxString& path, BundleContents contents)
{
    JobPrompts& prompts = JobPrompts::Get();
    const BundleImportResult result = SettingsFileParser::ImportJobs(std::move(contents));
    if (result.Outcome == BundleOutcome::Cancelled)
        return;
    if (result.Outcome == BundleOutcome::Failed) {
        prompts.ShowMessage(MessageKind::Error, wxGetTranslation("Job import failed."),
                            wxString::Format(wxGetTranslation("The file \"%s\" could not be read as a jobs bundle."),
                                             path) +
                                (result.Error.empty() ? wxString() : "\n" + result.Error));
        return;
    }
    EngineServices::Get().LoadBackupsAsync();
    EngineServices::Get().LoadBackupTestsAsync();
    if (result.Imported > 0)
        prompts.ShowMessage(MessageKind::Information, wxGetTranslation("Job import successful!"),
                            wxGetTranslation("The job import was successful!") + "\n" + ImportCounts(result));
    else
        prompts.ShowMessage(MessageKind::Warning, wxGetTranslation("No jobs were imported."), ImportCounts(result));
    JobListView::Get().RefreshJobList();
}

// ---- Queues and pump steps

void JobManager::QueueImport(ImportRequest request)
{
    HB_LOG_DEBUG(wxString::Format("Importing jobs from file: \"%s\"", request.Path));
    m_ImportQueue.Push(std::move(request));
}

void JobManager::ServeRushJobQueue()
{
    if (const auto title = BackupRequestQueues::Get().m_RushJobQueue.TryPop())
        RushJob(GetJob(*title));
}

void JobManager::ServeImportQueue()
{
    if (const auto request = m_ImportQueue.TryPop())
        FinishImport(request->Path, ReadRequestedBundle(*request));
}

void JobManager::ServeTimerRestartQueue()
{
    if (m_TimerRestartQueue.Empty())
        return;
    RestartTimers();
    m_TimerRestartQueue.TryPop();
}

void JobManager::RestartTimers()
{
    // The listed job receives its timer handle under the lock; arming happens on copies
    // (which share that timer) after the lock is released.
    std::vector<Job> jobs;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        for (Job& job : m_Jobs) {
            if (!job.IsTimerDriven())
                continue;
            if (!job.Timer)
                job.Timer = std::make_shared<JobTimer>(job);
            jobs.push_back(job);
        }
    }
    for (Job& job : jobs)
        job.RestartTimer();
}

void JobManager::Reset()
{
    std::list<Job> jobs;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        jobs.swap(m_Jobs);
    }
    for (Job& job : jobs)
        job.StopTimer();
    m_ImportQueue.Clear();
    m_TimerRestartQueue.Clear();
}
