#pragma once

#include <wx/string.h>

#include "core/backup/BackupOutcome.h"
#include "core/jobs/Run.h"

class Job;

// What a backup run tells whoever shows it, in the run's own terms: its lines, the texts
// of its summary, its progress, and how it ended. Questions go to BackupPrompts.
//
// The default observer reports into the job's backup run (RunLog finds it by the title
// the run started with), which keeps the task log's lists and feeds the window that
// follows it; the run's end is given by the engine that holds the run; a test or the headless driver installs its own with
// ScopedInstance<BackupObserver>, usually passing every call on to Default() as well.
//
// Threads: the run's worker thread (the starting thread for a run that got none); the
// lines of its log saver (the mails not sent, "Log Saved.") from that saver's thread,
// after OnFinished. Calls of one run arrive in order. Implementations return at once, never throw and never touch a window.
class BackupObserver {
public:
    virtual ~BackupObserver() = default;
    // A line of the run's log; `shown` also makes it a row of the window.
    virtual void OnLine(const Job& job, const wxString& text, bool shown) = 0;
    // A text of the task log's summary section (the counts, the completion text), with what it tells.
    virtual void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) = 0;
    virtual void OnRange(const Job& job, int range) = 0;
    virtual void OnProgress(const Job& job, int value) = 0;
    // The end of a run, with the outcome its caller receives: after the operation's closing
    // texts, before its log saver starts ("Saving log." and the saver's lines follow). Also
    // for a run that failed after its window opened but before a worker ran (a source
    // gone); not for one refused before that. A run canceled while its worker goes on ends
    // its operation first.
    virtual void OnFinished(const Job& job, const BackupOutcome& outcome) = 0;

    // The installed observer (ScopedInstance<BackupObserver>), else Default().
    static BackupObserver& Get();
    static BackupObserver& Default();  // the run log's
};
