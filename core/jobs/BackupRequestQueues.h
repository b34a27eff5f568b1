#pragma once

#include <wx/string.h>

#include "core/jobs/LockedQueue.h"

// The requests that backup actions leave for the main-thread pump: power actions
// (the texts only mark a request; the pump opens the countdown of that kind) and
// the titles of jobs to rush. Filled from the GUI thread and from backup worker
// threads; the pump takes one element of each queue per tick, in the order
// shutdown, suspend, log-off, then (after InterfaceManager's queues) rush.
class BackupRequestQueues {
public:
    // The program's instance, or the one a test installed with ScopedInstance<BackupRequestQueues>.
    static BackupRequestQueues& Get();
    BackupRequestQueues() = default;  // a fresh instance for a test; the program uses Get()

    LockedQueue<wxString> m_ShutdownQueue;  // "shutdown -s"
    LockedQueue<wxString> m_SuspendQueue;   // "suspend"
    LockedQueue<wxString> m_LogoffQueue;    // "logoff"
    LockedQueue<wxString> m_RushJobQueue;   // job titles

    void Clear();  // tests

private:
};
