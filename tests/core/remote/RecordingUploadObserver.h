#pragma once

#include <mutex>
#include <vector>

#include "core/remote/UploadObserver.h"
#include "platform/Service.h"

// Keeps every upload's typed end, in the order the uploads ended, and passes every call
// on to the default observer, so notifications and the upload window change as in the
// program. Installed for its own lifetime.
class RecordingUploadObserver final : public UploadObserver {
public:
    void OnNotice(NotificationType kind, const wxString& text) override { Default().OnNotice(kind, text); }
    void OnProgress(const wxString& jobTitle, std::int64_t sent, std::int64_t total) override
    {
        Default().OnProgress(jobTitle, sent, total);
    }
    void OnFinished(const UploadResult& result) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished.push_back(result);
        }
        Default().OnFinished(result);
    }

    std::vector<UploadResult> Finished() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<UploadResult> m_finished;
    ScopedInstance<UploadObserver> m_use{*this};
};
