#include "core/restore/SnapshotObserver.h"

#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobListView.h"

namespace {

class NotifyingSnapshotObserver final : public SnapshotObserver {
public:
    void OnNotice(const Job&, NotificationType kind, const wxString& text) override
    {
        Logger::Get().AddNotification(kind, text);
    }
    void OnMissing(const Job& job) override
    {
        JobListView::Get().ShowJobStatus(job, JobStatus::Failed);
    }
    void OnFinished(const Job&, const SnapshotResult&) override {}
};

}  // namespace

template <>
SnapshotObserver& Service<SnapshotObserver>::Default()
{
    // Never destroyed: workers may still report while the program exits.
    static NotifyingSnapshotObserver* observer = new NotifyingSnapshotObserver();
    return *observer;
}

SnapshotObserver& SnapshotObserver::Get()
{
    return Service<SnapshotObserver>::Get();
}

SnapshotObserver& SnapshotObserver::Default()
{
    return Service<SnapshotObserver>::Default();
}
