#pragma once

#include <future>
#include <mutex>

#include <wx/string.h>

#include "core/jobs/Operation.h"
#include "core/jobs/Run.h"
#include "platform/Service.h"

class Job;

// How a restore ended, for its caller.
struct RestoreResult {
    OperationStatus status = OperationStatus::Failed;
    wxString message;       // the run's closing line
    int filesRestored = 0;  // files given back
    int filesFailed = 0;    // files of the backup that could not be given back
    wxString replacedFolder;   // the existing folder the restore replaced; empty when none
    int replacedFilesNotInBackup = 0;  // of its files, those the backup did not hold
};

// The shared end of one restore: the entry point hands out Future(); the restore's last
// step publishes once. A slot dropped unpublished publishes a failed result, so a waiting
// caller never hangs. Any thread.
class RestoreResultSlot {
public:
    RestoreResultSlot() : m_Future(m_Promise.get_future().share()) {}
    ~RestoreResultSlot() { Publish(RestoreResult{}); }
    RestoreResultSlot(const RestoreResultSlot&) = delete;
    RestoreResultSlot& operator=(const RestoreResultSlot&) = delete;

    std::shared_future<RestoreResult> Future() const { return m_Future; }
    // False when a result was published already.
    bool Publish(const RestoreResult& result)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Published)
            return false;
        m_Published = true;
        m_Promise.set_value(result);
        return true;
    }
    // A result known when the restore is refused at its start.
    static std::shared_future<RestoreResult> Ready(const wxString& message)
    {
        RestoreResultSlot slot;
        RestoreResult result;
        result.message = message;
        slot.Publish(result);
        return slot.Future();
    }

private:
    std::mutex m_Lock;
    bool m_Published = false;
    std::promise<RestoreResult> m_Promise;
    std::shared_future<RestoreResult> m_Future;
};

// What a restore tells whoever shows it, in the restore's own terms: its lines, the texts
// of its summary, its progress, and how it ended. Questions go to RestorePrompts.
//
// The default observer reports into the job's restore run (RunLog finds it by the title
// the run started with), which keeps the task log's lists and feeds the window that
// follows it; a test or the headless driver installs its own with
// ScopedInstance<RestoreObserver>, usually passing every call on to Default() as well.
//
// Threads: the restore's worker thread, except that a cancel or a finish with nothing
// listed may come from the GUI thread, and that its log saver's "Log Saved." comes from
// that saver's thread. Calls of one run arrive in order.
// Implementations return at once, never throw and never touch a window.
class RestoreObserver {
public:
    virtual ~RestoreObserver() = default;
    // A line of the run's log; `shown` also makes it a row of the window.
    virtual void OnLine(const Job& job, const wxString& text, bool shown) = 0;
    // A text of the task log's summary section ("Files restored: 3.", the completion text),
    // with what it tells.
    virtual void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) = 0;
    virtual void OnRange(const Job& job, int range) = 0;
    virtual void OnProgress(const Job& job, int value) = 0;
    // Progress cannot be counted for now (a whole-archive step); OnProgressReset ends it.
    virtual void OnPulse(const Job& job) = 0;
    virtual void OnProgressReset(const Job& job) = 0;
    // The user chose no destination: the run ends before it restored anything.
    virtual void OnNoDestination(const Job& job) = 0;
    // The user answered the run's questions (the destination, overwriting): its time
    // counts from now.
    virtual void OnWorkStarted(const Job& job) = 0;
    // The run's end, with its typed result, after its completion text; its operation's
    // closing texts (the times, "Saving log.") and its log saver's lines follow.
    virtual void OnFinished(const Job& job, const RestoreResult& result) = 0;

    // The installed observer (ScopedInstance<RestoreObserver>), else Default().
    static RestoreObserver& Get();
    static RestoreObserver& Default();  // the run log's
};
