#include "core/reports/PreparedTaskLog.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "core/common/DebugLog.h"
#include "core/reports/PdfDocument.h"
#include "core/reports/PrintLogToPdf.h"

namespace {

// Text bytes queued before a reporting thread waits.
constexpr std::size_t kMostQueuedBytes = 4u << 20;

std::mutex& FollowedLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<PreparedTaskLog*>& Followed()
{
    static std::vector<PreparedTaskLog*> followed;
    return followed;
}

}  // namespace

void PreparedTaskLog::Follow(const std::shared_ptr<Run>& run)
{
    if (run)
        run->AddListener(std::make_shared<PreparedTaskLog>(*run));
}

std::unique_ptr<PdfPreparedLines> PreparedTaskLog::Take(const wxString& path)
{
    if (path.empty())
        return nullptr;
    std::shared_ptr<PreparedTaskLog> found;
    {
        std::lock_guard<std::mutex> guard(FollowedLock());
        for (PreparedTaskLog* log : Followed())
            if (log->m_run->TaskLogPath() == path)
                if ((found = log->weak_from_this().lock()))
                    break;
    }
    return found ? found->Stop() : nullptr;
}

PreparedTaskLog::PreparedTaskLog(const Run& run) : m_run(&run)
{
    std::lock_guard<std::mutex> guard(FollowedLock());
    Followed().push_back(this);
}

PreparedTaskLog::~PreparedTaskLog()
{
    {
        std::lock_guard<std::mutex> guard(FollowedLock());
        std::vector<PreparedTaskLog*>& followed = Followed();
        followed.erase(std::remove(followed.begin(), followed.end(), this), followed.end());
    }
    Stop();
}

void PreparedTaskLog::OnLine(const Run&, const wxString& text, bool, LineMark)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_stopped)
        return;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { SetLines(); });
        } catch (const std::system_error& error) {
            HB_LOG_DEBUG(wxString::Format("No thread to set the task log ahead: %s", wxString::FromUTF8(error.what())));
            m_stopped = true;
            return;
        }
    }
    m_changed.wait(guard, [this] { return m_stopped || m_queuedBytes < kMostQueuedBytes; });
    if (m_stopped)
        return;
    std::string bytes = text.utf8_string();
    m_queuedBytes += bytes.size() + 1;
    m_queue.push_back(std::move(bytes));
    m_changed.notify_all();
}

void PreparedTaskLog::OnCue(const Run&, RunCue cue)
{
    // Written or not, the log is done with: what was set ahead goes.
    if (cue == RunCue::LogSaved)
        Stop();
}

std::unique_ptr<PdfPreparedLines> PreparedTaskLog::Stop()
{
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The lines queued before are set first.
        m_changed.wait(guard, [this] { return m_stopped || (m_queue.empty() && !m_busy); });
        m_stopped = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    return std::move(m_prepared);
}

void PreparedTaskLog::SetLines()
{
    std::unique_ptr<PdfPreparedLines> prepared;
    bool failed = false;
    try {
        prepared = PrintLogToPdf::PrepareDetails();
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("The task log cannot be set ahead: %s", wxString::FromUTF8(error.what())));
        failed = true;
    }
    std::deque<std::string> lines;
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stopped || !m_queue.empty(); });
        if (m_queue.empty())
            break;  // stopped
        lines.swap(m_queue);
        m_queuedBytes = 0;
        m_busy = true;
        m_changed.notify_all();
        guard.unlock();
        if (!failed) {
            try {
                for (const std::string& line : lines)
                    prepared->Add(line);
            } catch (const std::exception& error) {
                HB_LOG_DEBUG(wxString::Format("The task log cannot be set ahead: %s", wxString::FromUTF8(error.what())));
                failed = true;
            }
        }
        lines.clear();
        guard.lock();
        m_busy = false;
        m_changed.notify_all();
    }
    if (!failed && prepared && prepared->Flush())
        m_prepared = std::move(prepared);
}
