#pragma once

#include <cstdint>
#include <future>
#include <mutex>

#include <wx/string.h>

#include "core/jobs/Operation.h"

// How one backup run ended, as its caller reads it. The log lines the run wrote say the
// same for the user; callers read this instead of the lines.
struct BackupOutcome {
    OperationStatus status = OperationStatus::Failed;
    bool started = false;  // false: refused or failed before a worker ran (nothing was written)
    int warnings = 0;      // items left out of a run that completed ("Completed with Warnings")
    wxString message;      // for the user: the run's summary, and the reason when it did not succeed
    wxString archive;      // the archive (mirror: the folder) this run made and recorded; empty unless successful
    std::uint64_t filesStored = 0;  // files of the sources the backup holds (not its information file)
    std::uint64_t filesFailed = 0;  // files and folders the run met but could not store
};

// The shared end of one run: the entry point hands out Future(); whoever ends the run
// records what it knows and publishes once. A result dropped unpublished publishes what
// was recorded, so a waiting caller never hangs. Any thread.
class BackupResult {
public:
    BackupResult() : m_Future(m_Promise.get_future().share()) {}
    ~BackupResult() { Publish(); }
    BackupResult(const BackupResult&) = delete;
    BackupResult& operator=(const BackupResult&) = delete;

    std::shared_future<BackupOutcome> Future() const { return m_Future; }

    // Changes the recorded outcome; nothing once published.
    template <typename Edit>
    void Record(Edit edit)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Published)
            edit(m_Outcome);
    }
    // What is recorded so far.
    BackupOutcome Recorded() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Outcome;
    }
    void Publish()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Published)
            return;
        m_Published = true;
        m_Promise.set_value(m_Outcome);
    }

    // An outcome already known when the run is refused at its start.
    static std::shared_future<BackupOutcome> Ready(OperationStatus status, const wxString& message)
    {
        BackupResult result;
        result.Record([&](BackupOutcome& outcome) {
            outcome.status = status;
            outcome.message = message;
        });
        result.Publish();
        return result.Future();
    }

private:
    mutable std::mutex m_Lock;
    bool m_Published = false;
    BackupOutcome m_Outcome;
    std::promise<BackupOutcome> m_Promise;
    std::shared_future<BackupOutcome> m_Future;
};
