#include "core/restore/SnapshotOperation.h"

#include <wx/debug.h>
#include <wx/intl.h>

#include "core/restore/SnapshotObserver.h"

SnapshotOperation::SnapshotOperation() : Operation(wxString(), Job()) {}

SnapshotOperation::SnapshotOperation(const wxString& name, const Job& job, std::shared_ptr<Run> run)
    : Operation(wxString::Format(wxGetTranslation("%s Restore"), name), job),
      m_Run(run ? std::move(run) : std::make_shared<Run>(RunKind::Snapshot, job.Title))
{
    m_Run->Start(m_Name);
}

void SnapshotOperation::EndOperation(OperationStatus status)
{
    FinishRun(status);
    if (m_Run)
        m_Run->End(status);
    const std::optional<NotificationType> notification = GetNotificationType(status);
    if (!notification)
        wxFAIL_MSG(wxString::Format("[SnapshotOperation::End]: Uh oh!! Something weird is going on! Given status: %d",
                                    static_cast<int>(status)));
    const wxString summary = GetSummaryText();
    SnapshotObserver::Get().OnNotice(m_Job, notification.value_or(NotificationType::Success), summary);
}
