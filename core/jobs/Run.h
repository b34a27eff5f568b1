#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/common/TextLines.h"
#include "core/jobs/RunEnd.h"
#include "core/jobs/RunTitle.h"

enum class RunKind { Backup, Restore, Test, Snapshot, Upload };

// The numbers a run's window shows: the files and bytes handled so far and the gauge.
struct RunCounts {
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
    int Range = 0;
    int Value = 0;
    std::uint64_t TotalBytes = 0;  // the bytes the run is to handle, when it knows them (an upload)

    bool operator==(const RunCounts&) const = default;
};

// What a run tells its window beyond lines and counts.
enum class RunCue {
    Pulse,           // the gauge moves without a count (a whole-archive step) until the next count
    Withdraw,        // the run shows nothing more (no destination was chosen): its window goes out of sight
    ElapsedRestart,  // the user's answers are in: the run's time counts from 0 again
    LogSaved,        // the run's log saver is done: its task log is written, nothing more comes
    Started,         // the run's work begins, its caption set (Run::Start); a run refused before never gives it
};

// A row's mark in the window: a test's result rows carry the success or the error icon.
enum class LineMark { None, Passed, Failed };

// What a text of the task log's summary tells. A window lists the counts under its
// headline; the completion text and the times have places of their own there, and a
// detail (the archive's encryption) says nothing about what the run handled.
enum class SummaryKind { Count, Completion, Time, Detail };

// A text of the task log's summary, with what it tells.
struct SummaryLine {
    wxString Text;
    SummaryKind Kind = SummaryKind::Count;

    bool operator==(const SummaryLine&) const = default;
};

// The texts alone, in their order: the task log's summary section.
std::vector<wxString> SummaryTexts(const std::vector<SummaryLine>& summary);

// How a run ended, as every follower of it reads it.
struct RunResult {
    RunEnd End;
    wxString Message;  // for the user: the run's summary, and the reason when it did not succeed
};

class Run;

// Follows one run. Threads: the reporting thread of the run (its worker; the starting
// thread for a run that got none; its log saver for the lines after OnEnd). A run hands
// its calls over one at a time and in the order they were reported, so an implementation
// never sees two at once. Implementations return at once, never throw, never touch a
// window and never report into the run they follow (reading it is fine).
class RunListener {
public:
    virtual ~RunListener() = default;
    // A line of the run's log; `shown` also makes it a row of the window, with its mark.
    virtual void OnLine(const Run& run, const wxString& text, bool shown, LineMark mark) = 0;
    // A text of the task log's summary section.
    virtual void OnSummaryText(const Run& run, const wxString& text) = 0;
    // The counts after every change, the whole set each time.
    virtual void OnCounts(const Run& run, const RunCounts& counts) = 0;
    virtual void OnCue(const Run& run, RunCue cue) = 0;
    // Exactly once, with the end that stays the run's.
    virtual void OnEnd(const Run& run, const RunResult& outcome) = 0;
};

// One run of a job (a backup, a restore, a test, a snapshot, an upload), made by the
// code that starts it and held by it, its engine and whatever shows it. It keeps what the
// run's task log will hold (the summary texts, the lines, the task log's path once
// written) and its counts, carries the cancel token, and ends once.
//
// A job renamed while it runs keeps its run, which follows it to its new title (RunTitle).
// Threads: any. The record has a lock of its own, never held while a listener
// or the cancel handler is called.
class Run {
public:
    Run(RunKind kind, const wxString& jobTitle);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const wxString& Id() const { return m_Id; }
    RunKind Kind() const { return m_Kind; }
    wxString JobTitle() const { return m_Title->Get(); }  // the job's title now
    const RunTitle& Title() const { return *m_Title; }

    // Listeners see what is reported after they were added; a listener added after the
    // end gets OnEnd at once. Held until removed or the run goes.
    void AddListener(std::shared_ptr<RunListener> listener);
    void RemoveListener(const RunListener* listener);
    bool HasListeners() const;

    // ---- Reporting (the run's engine). Lines and texts are kept and passed on as
    // DisplayText (NameEscape.h) shows them; both return the text as kept.
    wxString AddLine(const wxString& text, bool shown, LineMark mark = LineMark::None);
    // Lines in a row, in one report; returns them as kept.
    std::vector<wxString> AddLines(std::vector<wxString> texts, bool shown, LineMark mark);
    wxString AddSummaryText(const wxString& text, SummaryKind kind);
    // The bytes handled so far of those to handle, in one report (an upload's sent bytes).
    void SetTransfer(std::uint64_t bytes, std::uint64_t totalBytes);
    void SetRange(int range);
    void SetValue(int value);
    // Range and value in one report.
    void SetGauge(int range, int value);
    void SetFiles(std::uint64_t files);
    void SetBytes(std::uint64_t bytes);
    // Passed on to the listeners; the record keeps nothing of it.
    void Cue(RunCue cue);
    // The run's work begins: `caption` titles its window, `backupFile` is the archive a test
    // reads. Kept, then RunCue::Started, then the start handler; a second start changes nothing.
    void Start(const wxString& caption, const wxString& backupFile = wxString());
    // What the run's maker does when the run starts (it opens the run's windows), called once
    // on the starting thread; one set after the start is called at once. A run refused
    // before it starts never calls it.
    void SetStartHandler(std::function<void()> handler);
    // The first end stays; true when this one did. A later one changes nothing.
    bool End(const RunResult& outcome);
    bool End(OperationStatus status, bool warnings = false, const wxString& message = wxString());
    // The task log was written there (empty: none); the gauge reads full.
    void SetTaskLog(const wxString& path);

    // ---- The cancel token. Cancel sets it once and calls the handler its engine set
    // (on the canceling thread); the engine ends the run. A handler set after the cancel
    // is called at once.
    void Cancel();
    bool IsCanceled() const { return m_Canceled.load(); }
    void SetCancelHandler(std::function<void()> handler);

    // ---- Reading (any thread)
    struct Record {
        std::vector<SummaryLine> Summary;
        TextLines Lines;
        wxString TaskLog;  // empty until SetTaskLog
        std::optional<RunResult> Outcome;
        wxString LastShown;  // the last line that was also shown
        RunCounts Counts;
    };
    Record Copy() const;
    RunCounts Counts() const;
    std::optional<RunResult> Outcome() const;
    wxString LastShownLine() const;
    wxString TaskLogPath() const;
    wxString Caption() const;     // empty until Start
    wxString BackupFile() const;  // empty until Start; the archive a test reads

private:
    std::vector<std::shared_ptr<RunListener>> Listeners() const;
    void ReportCounts(const RunCounts& counts);
    template <class Change>
    void ChangeCounts(Change change);

    const RunKind m_Kind;
    const std::shared_ptr<RunTitle> m_Title;
    const wxString m_Id;

    mutable std::mutex m_Lock;  // the record, the listener list, the handlers and the caption
    Record m_Record;
    std::vector<std::shared_ptr<RunListener>> m_Listeners;
    std::function<void()> m_CancelHandler;
    std::function<void()> m_StartHandler;
    std::optional<wxString> m_Caption;  // set by Start
    wxString m_BackupFile;
    std::atomic<bool> m_Canceled{false};
    // Held while listeners are called, so one run's calls reach them one at a time, in order.
    std::recursive_mutex m_Delivery;
};
