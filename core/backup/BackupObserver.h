#pragma once

#include <wx/string.h>

#include "core/backup/BackupOutcome.h"
#include "core/jobs/Run.h"

class Job;

// What a backup run tells whoever shows it, in the run's own terms: its lines, the texts
// of its summary, its progress, and how it ended. Questions go to BackupPrompts.
//
// Every report names the run it belongs to, which its engine handed to the worker that
// serves it. The default observer puts the report into that run, which keeps the task
// log's lists and feeds the windows that follow it; the run's end is given by the engine
// that holds the run. A test installs its own with ScopedInstance<BackupObserver>,
// usually passing every call on to Default() as well.
//
// Threads: the run's worker thread (the starting thread for a run that got none; the
// reader threads of a step that reports from them); the lines of its log saver (the mails
// not sent, "Log Saved.") from that saver's thread, after OnFinished. Calls of one run
// arrive in order. Implementations return at once, never throw and never touch a window.
class BackupObserver {
public:
    virtual ~BackupObserver() = default;
    // A line of the run's log; `shown` also makes it a row of the window.
    virtual void OnLine(Run& run, const wxString& text, bool shown) = 0;
    // A text of the task log's summary section (the counts, the completion text), with what it tells.
    virtual void OnSummaryText(Run& run, const wxString& text, SummaryKind kind) = 0;
    virtual void OnRange(Run& run, int range) = 0;
    virtual void OnProgress(Run& run, int value) = 0;
    // The end of a run, with the outcome its caller receives: after the operation's closing
    // texts, before its log saver starts ("Saving log." and the saver's lines follow). Also
    // for a run that failed after its window opened but before a worker ran (a source
    // gone); not for one refused before that. A run canceled while its worker goes on ends
    // its operation first.
    virtual void OnFinished(const Job& job, const BackupOutcome& outcome) = 0;

    // The installed observer (ScopedInstance<BackupObserver>), else Default().
    static BackupObserver& Get();
    static BackupObserver& Default();  // into the run
};

// The backup steps' reports into the run they serve, through the installed observer.
void BackupLine(Run& run, const wxString& text, bool show = true);
void BackupSummaryText(Run& run, const wxString& text, SummaryKind kind);
void BackupRange(Run& run, int range);
void BackupProgress(Run& run, int value);
