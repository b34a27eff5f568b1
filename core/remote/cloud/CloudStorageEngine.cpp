#include "core/remote/cloud/CloudStorageEngine.h"

#include <algorithm>
#include <optional>

#include <wx/intl.h>

#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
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
    m_Name = wxGetTranslation("Backup Upload");
}

void CloudUploadOperation::EndOperation(OperationStatus status)
{
    if (m_Ended)
        return;
    m_Ended = true;
    FinishRun(status);
    m_Status = status;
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

std::uint64_t CloudStorageEngine::AddStartedUpload(const wxString& service, std::shared_ptr<UploadRun> upload)
{
    const std::shared_ptr<Run> run = upload->GetRun();
    const wxString jobTitle = upload->JobTitle();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_QueueLock);
        id = m_NextId++;
        m_StartedUploadQueue.push_back({id, service, jobTitle, run});
    // A job's first upload after all its others ended starts a new count.
    const auto ofJob = [&jobTitle](const auto& entry) { return entry.second.JobTitle == jobTitle; };
        if (std::none_of(m_Progress.begin(), m_Progress.end(),
                         [&](const auto& entry) { return ofJob(entry) && !entry.second.Finished; }))
            std::erase_if(m_Progress, ofJob);
        Progress& progress = m_Progress[id];
        progress.Upload = std::move(upload);
        progress.JobTitle = jobTitle;
    }
    // Not under the lock: a run canceled already calls the handler at once.
    run->SetCancelHandler([id] { CloudStorageEngine::Get().CancelUpload(id); });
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
    RunLogWindows::FollowInMainWindow(started.Followed);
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
    std::shared_ptr<UploadRun> ended;
    {
        std::lock_guard lock(m_QueueLock);
        const auto found = m_Progress.find(uploadId);
        if (found != m_Progress.end() && !found->second.Finished) {
            if (found->second.CancelRequested && status != OperationStatus::Successful)
                status = OperationStatus::Canceled;
            found->second.Finished = true;
            ended = found->second.Upload;
        }
    }
    if (ended) {
        UploadObserver::Get().OnFinished(
            UploadResult{ended->Service(), ended->JobTitle(), ended->File(), status, wxString()});
        ended->Finish(status);
    }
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
    std::shared_ptr<UploadRun> upload;
    {
        std::lock_guard lock(m_QueueLock);
        const auto found = m_Progress.find(uploadId);
        if (found == m_Progress.end())
            return;
        found->second.Sent = sent;
        found->second.Total = total;
        job = found->second.JobTitle;
        counts = JobCountsLocked(job);
        upload = found->second.Upload;
    }
    upload->GetRun()->SetTransfer(sent, total);
    UploadObserver::Get().OnProgress(job, counts.first, counts.second);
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

bool CloudStorageEngine::CancelUpload(std::uint64_t uploadId)
{
    std::lock_guard lock(m_QueueLock);
    const auto found = m_Progress.find(uploadId);
    if (found == m_Progress.end() || found->second.Finished)
        return false;
    found->second.CancelRequested = true;
    return true;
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
