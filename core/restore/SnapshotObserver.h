#pragma once

#include <wx/string.h>

#include "core/foundation/Notification.h"
#include "core/jobs/Operation.h"
#include "platform/Service.h"

class Job;

// How a snapshot ended, for whoever watches it.
struct SnapshotResult {
    OperationStatus status = OperationStatus::Failed;
    wxString file;     // the file asked about
    wxString archive;  // the chosen backup
    wxString problem;  // why it failed; empty when it did not, the user gave up or a prompt told it
};

// What a snapshot tells whoever shows it, in its own terms: its notices (a failure's
// reason, the run's summary), that the chosen backup does not hold the file, and how it
// ended. Questions and the dialogs that answer them go to SnapshotPrompts.
//
// The default observer passes the notices to the notifications (Logger) and marks the
// job Failed in the job list when the file is missing; a test or the headless driver
// installs its own with ScopedInstance<SnapshotObserver>, usually passing every call on
// to Default() as well.
//
// Threads: the snapshot's worker thread; OnNotice also on the GUI thread when the job
// has no version to offer, and OnFinished there when no worker could be started. Calls
// of one run arrive in order. Implementations return at once, never throw and never
// touch a window.
class SnapshotObserver {
public:
    virtual ~SnapshotObserver() = default;
    // A notice about the job's snapshot, shown as a notification of that kind.
    virtual void OnNotice(const Job& job, NotificationType kind, const wxString& text) = 0;
    // The chosen backup does not hold the file; the user has been told.
    virtual void OnMissing(const Job& job) = 0;
    // The last call of a snapshot that was started, after its operation ended.
    virtual void OnFinished(const Job& job, const SnapshotResult& result) = 0;

    // The installed observer (ScopedInstance<SnapshotObserver>), else Default().
    static SnapshotObserver& Get();
    static SnapshotObserver& Default();  // the notifications'
};
