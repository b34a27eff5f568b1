#pragma once

#include <memory>

#include <wx/string.h>

#include "core/jobs/Operation.h"
#include "core/jobs/Run.h"

// One snapshot restore: one earlier version of one file, rebuilt and saved by
// SnapshotEngine. It has no progress window, task log, recent-logs entry, failed-run
// record or mail: its end is a status text and one notification.
//
// Copies are the same run (equality is the identifier) and share its record, which the
// status bar follows until the end. Built on the GUI thread, ended on the snapshot's
// worker thread through SnapshotEngine::FinishOperation.
class SnapshotOperation : public Operation {
public:
    // A blank to assign into: no name, a default job.
    SnapshotOperation();
    // The operation is named "%s Restore" with `name` ("Snapshot"); it reports into `run`, its
    // maker's (SnapshotEngine::MakeRun), and starts it. Null: a run of its own that nothing shows.
    SnapshotOperation(const wxString& name, const Job& job, std::shared_ptr<Run> run);

    // Status text and the notification "Job: "<title>" <name> <status>. Time taken: <d>.":
    // information when successful, error when failed, warning when canceled.
    void EndOperation(OperationStatus status) override;

private:
    std::shared_ptr<Run> m_Run;  // none for a blank
};
