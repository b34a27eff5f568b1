#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <wx/string.h>

#include "core/jobs/Run.h"

class PdfPreparedLines;

// Sets a run's task-log lines ahead while the run works: each line the run reports goes
// through a bounded queue to a thread of its own, which sets it in the task log's rows
// (PrintLogToPdf::PrepareDetails), kept on a scratch file. The log's writer takes them
// when it writes the run's task log (Take), and places them instead of setting every
// line again; a log never written frees them once the run's log is saved.
//
// Threads: the run's reporting threads (as RunListener) and the log's writer (Take). A
// reporting thread waits while the queue is full, until the setting thread has caught up.
class PreparedTaskLog final : public RunListener, public std::enable_shared_from_this<PreparedTaskLog> {
public:
    // Follows `run` from now on.
    static void Follow(const std::shared_ptr<Run>& run);
    // The lines set ahead for the run whose task log goes to `path` (its TaskLogPath), with
    // every line reported before; null when no run followed has that path. Lines reported
    // afterwards are not set any more.
    static std::unique_ptr<PdfPreparedLines> Take(const wxString& path);

    explicit PreparedTaskLog(const Run& run);
    ~PreparedTaskLog() override;
    PreparedTaskLog(const PreparedTaskLog&) = delete;
    PreparedTaskLog& operator=(const PreparedTaskLog&) = delete;

    void OnLine(const Run& run, const wxString& text, bool shown, LineMark mark) override;
    void OnSummaryText(const Run&, const wxString&) override {}
    void OnCounts(const Run&, const RunCounts&) override {}
    void OnCue(const Run& run, RunCue cue) override;
    void OnEnd(const Run&, const RunResult&) override {}

private:
    // Stops taking lines; waits for those queued to be set and for the thread to end.
    std::unique_ptr<PdfPreparedLines> Stop();
    void SetLines();

    const Run* m_run;  // read only while the list of those followed is locked
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::string> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_busy = false;     // the thread is setting lines taken from the queue
    bool m_stopped = false;  // no more lines are taken
    std::unique_ptr<PdfPreparedLines> m_prepared;  // the thread's while it runs
    std::thread m_thread;
};
