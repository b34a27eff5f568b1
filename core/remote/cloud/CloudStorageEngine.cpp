#include "core/remote/cloud/CloudStorageEngine.h"

#include <wx/intl.h>

#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"

CloudUploadOperation::CloudUploadOperation(const wxString& service, const wxString& jobTitle)
    : Operation(service, JobManager::Get().GetJob(jobTitle))
{
    const wxString title = wxString::Format(wxGetTranslation("%s: Backup Upload - Progress"), service);
    m_Name = wxGetTranslation("Backup Upload");
    m_pDialog = Logger::Get().OpenCloudUploadDialog(m_Job.Title, title);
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

CloudStorageEngine& CloudStorageEngine::Get()
{
    static CloudStorageEngine* engine = new CloudStorageEngine;  // kept until the process ends
    return *engine;
}

std::uint64_t CloudStorageEngine::AddStartedUpload(const wxString& service, const wxString& jobTitle)
{
    std::lock_guard lock(m_QueueLock);
    const std::uint64_t id = m_NextId++;
    m_StartedUploadQueue.push_back({id, service, jobTitle});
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
