#include "core/restore/SnapshotEngine.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <wx/debug.h>
#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/SourceScanner.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/RunWindowSeam.h"
#include "core/restore/RestoreSteps.h"
#include "core/restore/SnapshotObserver.h"
#include "platform/Service.h"

namespace fs = std::filesystem;

template <>
SnapshotEngine& Service<SnapshotEngine>::Default()
{
    // Never destroyed: workers may still report while the program exits.
    static SnapshotEngine* instance = new SnapshotEngine();
    return *instance;
}

SnapshotEngine& SnapshotEngine::Get()
{
    return Service<SnapshotEngine>::Get();
}

SnapshotEngine::SnapshotEngine() : m_ThreadFactory(std::make_shared<ThreadFactory>())
{
    wxASSERT_MSG(m_ThreadFactory, "m_ThreadFactory");
}

// ---- Entry point

std::shared_ptr<Run> SnapshotEngine::MakeRun(const Job& job)
{
    return WithWindows(std::make_shared<Run>(RunKind::Snapshot, job.Title));
}

void SnapshotEngine::ViewSnapshots(const wxString& filePath)
{
    ViewSnapshots(filePath, &SnapshotEngine::MakeRun);
}

void SnapshotEngine::ViewSnapshots(const wxString& filePath, const RunMaker& makeRun)
{
    Job job;
    wxString type;
    wxString archivePath;
    if (!DetermineJobFromPath(filePath, job, type, archivePath))
        return;

    const SnapshotOperation operation("Snapshot", job, makeRun ? makeRun(job) : nullptr);
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        if (std::find(m_Operations.begin(), m_Operations.end(), operation) == m_Operations.end())
            m_Operations.push_back(operation);
    }

    std::thread* thread = nullptr;
    try {
        thread = m_ThreadFactory->CreateThread(&SnapshotEngine::RestoreSnapshotThread, this, filePath, archivePath,
                                               type, job);
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("No snapshot worker: %s", wxString::FromUTF8(error.what())));
        FinishOperation(job, OperationStatus::Failed);
        SnapshotObserver::Get().OnFinished(job, {OperationStatus::Failed, filePath, archivePath, wxString()});
        return;
    }

    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (SnapshotOperation& listed : m_Operations)
        if (listed == operation)
            listed.SetThread(thread);
}

bool SnapshotEngine::DetermineJobFromPath(const wxString& filePath, Job& job, wxString& type, wxString& archivePath)
{
    SnapshotPrompts& prompts = SnapshotPrompts::Get();

    // A job holds the file through a folder source that contains it, or a source that is
    // exactly the file.
    std::vector<Job> matched;
    for (const Job& candidate : JobManager::Get().GetJobs()) {
        const wxString source = candidate.FindSourceFolder(filePath);
        for (const SourceEntry& entry : candidate.BackupSources) {
            if (entry.Path == source) {
                matched.push_back(candidate);
                break;
            }
        }
    }
    if (matched.empty()) {
        if (prompts.AskCreateJobForFile(filePath)) {
            BackupEngine::Get().CreateJobFromPath(filePath);
            HB_LOG_DEBUG(wxString::Format("Creating backup job from: \"%s\"", filePath));
        }
        return false;
    }

    Job chosen = matched.back();
    if (matched.size() > 1) {
        if (!prompts.AskSelectJob())
            return false;
        std::vector<wxString> titles;
        for (const Job& candidate : matched)
            titles.push_back(candidate.Title);
        const std::optional<wxString> title = prompts.ChooseJob(titles);
        if (!title)
            return false;
        const auto it = std::find_if(matched.begin(), matched.end(),
                                     [&](const Job& candidate) { return candidate.Title == *title; });
        if (it == matched.end())
            return false;
        chosen = *it;
    }
    // One snapshot per job at a time; the request ends silently.
    if (IsOperationRunning(chosen))
        return false;

    SnapshotMap versions;
    std::vector<wxDateTime> dates;
    for (const auto& [created, backup] : chosen.Backups) {
        if (backup.Type == "Mirror")
            continue;
        SnapshotEntry entry{backup.Path, backup.Type, wxGetTranslation("No Notes Saved")};
        for (const BackupNote& note : chosen.BackupNotes)
            if (note.File == backup.Path)
                entry.Notes = note.Note;
        versions[created] = entry;
        dates.push_back(created);  // the map's keys, each once, ascending
    }
    if (versions.empty()) {
        SnapshotObserver::Get().OnNotice(
            chosen, NotificationType::Warning,
            wxString::Format(wxGetTranslation("Couldn't find any snapshots associated with the job: \"%s\"."),
                             chosen.Title));
        return false;
    }

    prompts.RequestAttention();
    const std::optional<SnapshotEntry> picked = prompts.ChooseSnapshot(
        wxString::Format(wxGetTranslation("Restore Snapshot of: \"%s\""), filePath), dates, versions);
    if (!picked)
        return false;
    job = chosen;
    archivePath = picked->Path;
    type = picked->Type;
    return true;
}

void SnapshotEngine::FinishOperation(const Job& job, OperationStatus status)
{
    // Each listed operation is ended exactly once: the one taken out here.
    std::optional<SnapshotOperation> finished;
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        auto last = m_Operations.end();
        for (auto it = m_Operations.begin(); it != m_Operations.end(); ++it)
            if (it->GetJob().Title == job.Title)
                last = it;
        if (last != m_Operations.end()) {
            finished = *last;
            m_Operations.erase(last);
        }
    }
    if (finished)
        finished->EndOperation(status);
}

void SnapshotEngine::WaitForUser(const Job& job, bool waiting)
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (SnapshotOperation& listed : m_Operations) {
        if (listed.GetJob().Title != job.Title)
            continue;
        if (waiting)
            listed.PauseWork();
        else
            listed.ResumeWork();
    }
}

void SnapshotEngine::ServeViewSnapshotsQueue()
{
    if (const std::optional<wxString> path = m_ViewSnapshotsQueue.TryPop())
        ViewSnapshots(*path);
}

// ---- State

bool SnapshotEngine::IsOperationRunning(const Job& job) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (const SnapshotOperation& operation : m_Operations)
        if (operation.GetJob().Title == job.Title)
            return true;
    return false;
}

std::vector<SnapshotOperation> SnapshotEngine::GetOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return {m_Operations.begin(), m_Operations.end()};
}

bool SnapshotEngine::HasOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return !m_Operations.empty();
}

void SnapshotEngine::ResetForTesting()
{
    m_ThreadFactory->WaitForAll();
    m_ViewSnapshotsQueue.Clear();
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    m_Operations.clear();
}

// ---- Names

namespace {

// Whether a folder between `root` (ending with '/') and the file `below` it is a link.
bool PassesThroughLink(const wxString& root, const wxString& below)
{
    for (size_t at = below.find('/'); at != wxString::npos; at = below.find('/', at + 1)) {
        struct stat info {};
        if (::lstat(ToFsBytes(root + below.Left(at)).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

}  // namespace

std::optional<wxString> SnapshotEngine::StoredNameOf(const Job& job, const wxString& filePath)
{
    const std::optional<std::vector<ScanRoot>> roots = GetScanRoots(job);
    if (!roots)
        return std::nullopt;
    bool throughLink = false;
    for (const ScanRoot& root : *roots) {
        if (!root.isFolder) {
            if (root.path == filePath)
                return root.name;
            continue;
        }
        if (filePath.length() <= root.path.length() || !filePath.StartsWith(root.path))
            continue;
        const wxString below = filePath.Mid(root.path.length());
        // A backup stores a link to a folder as the link alone: what lies behind it is
        // found where the link leads, below a source, or nowhere.
        if (PassesThroughLink(root.path, below)) {
            throughLink = true;
            break;
        }
        return root.name.empty() ? below : root.name + "/" + below;
    }
    if (!throughLink)
        return std::nullopt;
    std::error_code error;
    const fs::path file = ToFsPath(filePath);
    const fs::path folder = fs::canonical(file.parent_path(), error);
    if (error)
        return std::nullopt;
    const wxString resolved = FromFsPath(folder / file.filename());
    for (const ScanRoot& root : *roots) {
        if (!root.isFolder)
            continue;
        const fs::path real = fs::canonical(ToFsPath(restore_steps::WithoutTrailingSeparator(root.path)), error);
        if (error)
            continue;
        const wxString start = WithTrailingSeparator(FromFsPath(real));
        if (resolved.length() <= start.length() || !resolved.StartsWith(start))
            continue;
        const wxString below = resolved.Mid(start.length());
        return root.name.empty() ? below : root.name + "/" + below;
    }
    return std::nullopt;
}
