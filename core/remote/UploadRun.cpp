#include "core/remote/UploadRun.h"

#include <utility>

UploadRun::UploadRun(const wxString& service, std::shared_ptr<Run> run, const wxString& file)
    : m_Service(service), m_Run(std::move(run)), m_File(file), m_Future(m_Promise.get_future().share())
{
    if (m_Run)
        m_Run->Start(service, file);  // the caption names the service for the window that follows the run
}

UploadRun::~UploadRun()
{
    Finish(OperationStatus::Failed);
}

bool UploadRun::Finish(OperationStatus status, const wxString& message)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Finished)
            return false;
        m_Finished = true;
    }
    m_Run->End(status, false, message);
    m_Promise.set_value(UploadResult{m_Service, m_Run->JobTitle(), m_File, status, message});
    return true;
}
