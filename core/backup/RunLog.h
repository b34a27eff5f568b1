#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/common/TextLines.h"
#include "core/jobs/Run.h"
#include "core/jobs/RunEnd.h"
#include "core/jobs/RunWindowSeam.h"

class Job;

// The runs of backups and restores by job title: each job's latest run of each kind
// (Run.h) is kept here for those who know only the title, and the title-taking calls
// below find that run and report into it, so the task log holds what the window showed,
// with or without a window. A backup's workers report into the run they serve, never
// through a title (BackupObserver.h). It stores only: the windows that follow a run, never a
// title, are RunLogWindows'. A run whose
// job was renamed is found by the new title, and still by the one it started with until
// another run takes that title.
//
// Threads: any. One lock guards the map; it is never held while a run or the listener
// is called.
class RunLog {
public:
    // The program's instance, or the one a test installed with ScopedInstance<RunLog>.
    static RunLog& Get();
    RunLog() = default;  // a fresh instance for a test; the program uses Get()

    // A new run of the job: both lists empty, no task log yet; it replaces the job's
    // last run of that kind, and its windows are asked for through RunWindowSeam.
    std::shared_ptr<Run> Begin(RunKind kind, const wxString& jobTitle);
    // A run its caller made becomes the job's last run of its kind, lists as they are. Its
    // windows are its maker's to ask for (RunWindowSeam); none open here.
    void Adopt(const std::shared_ptr<Run>& run, const wxString& jobTitle);
    // The job's last run of that kind; a new one when there is none.
    std::shared_ptr<Run> Find(RunKind kind, const wxString& jobTitle);

    // A progress line; `show` also makes it a row of the window (and marks it for the
    // driver's output). Every line goes into the task log. Lines and texts are kept and
    // passed on as DisplayText (NameEscape.h) shows them.
    void AddLine(RunKind kind, const wxString& jobTitle, const wxString& text, bool show);
    // A text of the task log's summary section, with what it tells.
    void QueueText(RunKind kind, const wxString& jobTitle, const wxString& text, SummaryKind summaryKind);
    void SetRange(RunKind kind, const wxString& jobTitle, int range);
    void SetProgress(RunKind kind, const wxString& jobTitle, int value);
    // How the run ended, kept for its window; set before the run's log saver starts.
    // The first end stays.
    void SetEnd(RunKind kind, const wxString& jobTitle, RunEnd end);
    // The run was canceled from its window: it ends Canceled unless an end is already
    // kept, and no later end replaces the kept one.
    void SetCanceled(RunKind kind, const wxString& jobTitle);
    // The run's task log path, kept for the window's "View report" button.
    void SetFinished(RunKind kind, const wxString& jobTitle, const wxString& taskLogPath);

    // The same for a run its caller holds.
    void AddLine(Run& run, const wxString& text, bool show);
    void QueueText(Run& run, const wxString& text, SummaryKind kind);
    void SetRange(Run& run, int range);
    void SetProgress(Run& run, int value);

    struct Lists {
        std::vector<SummaryLine> Summary;
        TextLines Lines;
        wxString TaskLog;  // empty until SetFinished
        std::optional<RunEnd> End;  // none until SetEnd or SetCanceled
        wxString LastShown;  // the last line that was also shown
        int Range = 0;
        int Progress = 0;
    };
    static Lists ListsOf(const Run& run);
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

    std::shared_ptr<Run> Existing(RunKind kind, const wxString& jobTitle) const;
    // Lists the runs renamed since the last look under their new titles as well (m_Lock held).
    void FollowRenames() const;

    mutable std::mutex m_Lock;
    mutable std::map<Key, std::shared_ptr<Run>> m_Runs;
    mutable std::uint64_t m_SeenRenames = 0;
    Listener m_Listener;
};
