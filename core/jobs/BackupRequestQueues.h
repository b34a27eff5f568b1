#pragma once

#include <wx/string.h>

#include "core/jobs/LockedQueue.h"

// A power action a backup action asks for; the pump opens the countdown of that kind.
enum class PowerRequest { Shutdown, Suspend, Logoff };

// The requests that backup actions leave for the main-thread pump: power actions, one
// queue a kind, and the titles of jobs to rush. Filled from the GUI thread and from backup worker
// threads; the pump takes one element of each queue per tick, in the order
// shutdown, suspend, log-off, then (after InterfaceManager's queues) rush.
class BackupRequestQueues {
public:
    // The program's instance, or the one a test installed with ScopedInstance<BackupRequestQueues>.
    static BackupRequestQueues& Get();
    BackupRequestQueues() = default;  // a fresh instance for a test; the program uses Get()

    LockedQueue<PowerRequest> m_ShutdownQueue;
    LockedQueue<PowerRequest> m_SuspendQueue;
    LockedQueue<PowerRequest> m_LogoffQueue;
    LockedQueue<wxString> m_RushJobQueue;  // job titles

    // The queue of `request`'s kind.
    LockedQueue<PowerRequest>& PowerQueue(PowerRequest request);
    void Push(PowerRequest request) { PowerQueue(request).Push(request); }

    void Clear();  // tests

private:
};
