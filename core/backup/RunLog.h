#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/common/TextLines.h"
#include "core/jobs/RunEnd.h"

class Job;

enum class RunKind { Backup, Restore };

// The headless progress model of backup and restore runs: per job title and kind it
// keeps the two text lists of the run's task log (summary texts, log lines) and the
// task log's path once the run ended, and forwards every call to Logger, which shows
// it in the job's progress window when there is one.
//
// Workers report through here (not through Logger directly) so that the task log holds
// what the window showed, with or without a window.
//
// Threads: any. One lock guards the lists; it is never held while Logger or the
// listener is called.
class RunLog {
public:
    // The program's instance, or the one a test installed with ScopedInstance<RunLog>.
    static RunLog& Get();
    RunLog() = default;  // a fresh instance for a test; the program uses Get()

    // A new run of the job: both lists emptied, no task log yet. Called by the operation
    // that opens the job's progress window.
    void Begin(RunKind kind, const wxString& jobTitle);
    // A progress line; `show` also makes it a row of the window (and marks it for the
    // driver's output). Every line goes into the task log. Lines and texts are kept and
    // passed on as DisplayText (NameEscape.h) shows them.
    void AddLine(RunKind kind, const wxString& jobTitle, const wxString& text, bool show);
    // A text of the task log's summary section.
    void QueueText(RunKind kind, const wxString& jobTitle, const wxString& text);
    void SetRange(RunKind kind, const wxString& jobTitle, int range);
    void SetProgress(RunKind kind, const wxString& jobTitle, int value);
    // How the run ended, kept for its window; set before the run's log saver starts.
    // An end a cancel fixed stays.
    void SetEnd(RunKind kind, const wxString& jobTitle, RunEnd end);
    // The run was canceled from its window: it ends Canceled unless an end is already
    // kept, and no later end replaces the kept one.
    void SetCanceled(RunKind kind, const wxString& jobTitle);
    // The run's task log path, kept for the window's "View report" button.
    void SetFinished(RunKind kind, const wxString& jobTitle, const wxString& taskLogPath);

    struct Lists {
        std::vector<wxString> Summary;
        TextLines Lines;
        wxString TaskLog;  // empty until SetFinished
        std::optional<RunEnd> End;  // none until SetEnd or SetCanceled
        bool EndFixed = false;      // set by SetCanceled
        wxString LastShown;  // the last line that was also shown
        int Range = 0;
        int Progress = 0;
    };
    Lists Copy(RunKind kind, const wxString& jobTitle) const;
    // Single fields, without copying the lists.
    wxString LastShownLine(RunKind kind, const wxString& jobTitle) const;
    wxString TaskLogPath(RunKind kind, const wxString& jobTitle) const;

    // Sees every line as it is added (the command-line driver prints the shown ones).
    // Called on the reporting thread; must not throw or call back into RunLog.
    using Listener = std::function<void(RunKind kind, const wxString& jobTitle, const wxString& text, bool show)>;
    void SetListener(Listener listener);

    void Clear();  // tests

private:
    using Key = std::pair<int, wxString>;

    mutable std::mutex m_Lock;
    std::map<Key, Lists> m_Runs;
    Listener m_Listener;
};

// Shorthands of the backup workers for the job's backup run: they report through
// BackupObserver (defined beside it).
void BackupLine(const Job& job, const wxString& text, bool show = true);
void BackupSummaryText(const Job& job, const wxString& text);
void BackupRange(const Job& job, int range);
void BackupProgress(const Job& job, int value);
