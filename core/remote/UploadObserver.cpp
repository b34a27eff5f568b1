#include "core/remote/UploadObserver.h"

#include "core/foundation/Logger.h"

namespace {

class NotifyingUploadObserver final : public UploadObserver {
public:
    void OnNotice(NotificationType kind, const wxString& text) override { Logger::Get().AddNotification(kind, text); }
    void OnProgress(const wxString&, std::int64_t, std::int64_t) override {}
    void OnFinished(const UploadResult&) override {}
};

}  // namespace

template <>
UploadObserver& Service<UploadObserver>::Default()
{
    // Never destroyed: the HTTP library's threads may still report while the program exits.
    static NotifyingUploadObserver* observer = new NotifyingUploadObserver();
    return *observer;
}

UploadObserver& UploadObserver::Get()
{
    return Service<UploadObserver>::Get();
}

UploadObserver& UploadObserver::Default()
{
    return Service<UploadObserver>::Default();
}
