#include "core/remote/cloud/CloudStorageEngine.h"

#include <algorithm>
#include <optional>

#include <wx/intl.h>

#include "core/foundation/Logger.h"
#include "core/foundation/UploadProgressWindow.h"
#include "core/settings/ConfigManager.h"
#include "core/jobs/JobManager.h"
#include "core/remote/UploadObserver.h"
#include "platform/Service.h"

wxString CanceledUploadText(const wxString& service, const wxString& backupFile)
{
    return wxString::Format(wxGetTranslation("%s: Upload of \"%s\" canceled."), service, backupFile);
}

CloudUploadOperation::CloudUploadOperation(const wxString& service, const wxString& jobTitle)
    : Operation(service, JobManager::Get().GetJob(jobTitle))
{
    const wxString title = wxString::Format(wxGetTranslation("%s: Backup Upload - Progress"), service);
    m_Name = wxGetTranslation("Backup Upload");
    m_pDialog = Logger::Get().OpenCloudUploadDialog(m_Job.Title, title);
    if (m_pDialog) {
        const auto [sent, total] = CloudStorageEngine::Get().JobCounts(m_Job.Title);
        m_pDialog->SetCounts(sent, total);
        m_pDialog->SetCancelAction([job = m_Job.Title] { CloudStorageEngine::Get().CancelJobUploads(job); });
        if (!ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false)) {
            // A window made for this upload still shows its design-time texts ("100% complete").
            m_pDialog->Reset();
            m_pDialog->SetCounts(sent, total);
            m_pDialog->PresentRun(true);
        }
    }
}

void CloudUploadOperation::EndOperation(OperationStatus status)
{
    if (m_Ended)
        return;
    m_Ended = true;
    FinishRun(status);
    m_Status = status;
    Logger::Get().CompleteCloudUpload(m_Job.Title, m_StatusText, status == OperationStatus::Successful);
}

template <>
CloudStorageEngine& Service<CloudStorageEngine>::Default()
{
    static CloudStorageEngine* engine = new CloudStorageEngine;  // kept until the process ends
    return *engine;
}

CloudStorageEngine& CloudStorageEngine::Get()
{
    return Service<CloudStorageEngine>::Get();
}

std::uint64_t CloudStorageEngine::AddStartedUpload(const wxString& service, const wxString& jobTitle,
                                                   const wxString& backupFile)
{
    std::lock_guard lock(m_QueueLock);
    const std::uint64_t id = m_NextId++;
    m_StartedUploadQueue.push_back({id, service, jobTitle});
    // A job's first upload after all its others ended starts a new count.
    const auto ofJob = [&jobTitle](const auto& entry) { return entry.second.JobTitle == jobTitle; };
    if (std::none_of(m_Progress.begin(), m_Progress.end(),
                     [&](const auto& entry) { return ofJob(entry) && !entry.second.Finished; }))
        std::erase_if(m_Progress, ofJob);
    Progress& progress = m_Progress[id];
    progress.Service = service;
    progress.JobTitle = jobTitle;
    progress.BackupFile = backupFile;
    return id;
}

void CloudStorageEngine::ServeStartedUpload()
{
    StartedUpload started;
    {
        std::lock_guard lock(m_QueueLock);
        if (m_StartedUploadQueue.empty())
            return;
        started = m_StartedUploadQueue.front();
        m_StartedUploadQueue.pop_front();
    }
    CloudUploadOperation operation(started.Service, started.JobTitle);
    std::optional<OperationStatus> early;
    {
        std::lock_guard lock(m_UploadsLock);
        const auto found = m_EarlyFinishes.find(started.Id);
        if (found != m_EarlyFinishes.end()) {
            early = found->second;
            m_EarlyFinishes.erase(found);
        } else {
            m_Uploads.emplace(started.Id, operation);
        }
    }
    if (early)
        operation.EndOperation(*early);
}

void CloudStorageEngine::FinishUpload(std::uint64_t uploadId, OperationStatus status)
{
    std::optional<UploadResult> ended;
    {
        std::lock_guard lock(m_QueueLock);
        const auto found = m_Progress.find(uploadId);
        if (found != m_Progress.end() && !found->second.Finished) {
            if (found->second.CancelRequested && status != OperationStatus::Successful)
                status = OperationStatus::Canceled;
            found->second.Finished = true;
            ended = UploadResult{found->second.Service, found->second.JobTitle, found->second.BackupFile, status, {}};
        }
    }
    if (ended)
        UploadObserver::Get().OnFinished(*ended);
    std::optional<CloudUploadOperation> listed;
    {
        std::lock_guard lock(m_UploadsLock);
        const auto found = m_Uploads.find(uploadId);
        if (found == m_Uploads.end()) {
            m_EarlyFinishes[uploadId] = status;
            return;
        }
        listed.emplace(found->second);
        m_Uploads.erase(found);
    }
    listed->EndOperation(status);
}

void CloudStorageEngine::SetUploadProgress(std::uint64_t uploadId, std::uint64_t sent, std::uint64_t total)
{
    wxString job;
    std::pair<std::int64_t, std::int64_t> counts;
    {
        std::lock_guard lock(m_QueueLock);
        const auto found = m_Progress.find(uploadId);
        if (found == m_Progress.end())
            return;
        found->second.Sent = sent;
        found->second.Total = total;
        job = found->second.JobTitle;
        counts = JobCountsLocked(job);
    }
    UploadObserver::Get().OnProgress(job, counts.first, counts.second);
}

std::pair<std::int64_t, std::int64_t> CloudStorageEngine::JobCounts(const wxString& jobTitle) const
{
    std::lock_guard lock(m_QueueLock);
    return JobCountsLocked(jobTitle);
}

std::pair<std::int64_t, std::int64_t> CloudStorageEngine::JobCountsLocked(const wxString& jobTitle) const
{
    std::uint64_t sent = 0;
    std::uint64_t total = 0;
    for (const auto& [id, progress] : m_Progress)
        if (progress.JobTitle == jobTitle) {
            sent += progress.Sent;
            total += progress.Total;
        }
    return {static_cast<std::int64_t>(sent), static_cast<std::int64_t>(total)};
}

std::size_t CloudStorageEngine::CancelJobUploads(const wxString& jobTitle)
{
    std::lock_guard lock(m_QueueLock);
    std::size_t count = 0;
    for (auto& [id, progress] : m_Progress)
        if (progress.JobTitle == jobTitle && !progress.Finished && !progress.CancelRequested) {
            progress.CancelRequested = true;
            ++count;
        }
    return count;
}

bool CloudStorageEngine::IsCancelRequested(std::uint64_t uploadId) const
{
    std::lock_guard lock(m_QueueLock);
    const auto found = m_Progress.find(uploadId);
    return found != m_Progress.end() && found->second.CancelRequested;
}

std::size_t CloudStorageEngine::ListedUploadCount() const
{
    std::lock_guard lock(m_UploadsLock);
    return m_Uploads.size();
}

std::size_t CloudStorageEngine::StartedUploadCount() const
{
    std::lock_guard lock(m_QueueLock);
    return m_StartedUploadQueue.size();
}
