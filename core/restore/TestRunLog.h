#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Run.h"
#include "core/jobs/RunEnd.h"
#include "core/restore/TestLines.h"

// The backup tests by job title: each job's latest test run (Run.h, RunKind::Test), made
// by its caller and adopted here, the kinds of its lines and its task log's path once the
// test ended. Test workers and TestOperation report through TestObserver, whose default
// passes every line and text on to here and so into the run, which keeps the texts and
// carries them, with the marks of the result rows, to whatever follows it; the task log
// holds what the window showed, with or without a window. It stores only: no window
// opens here (TestRunWindows). A test whose job was renamed is found by the new title,
// and still by the one it started with until another test takes that title.
//
// Threads: any. One lock guards the map; another keeps a run's lines in the order their
// kinds were kept. Neither is held while the listener is called, nor the first while a run is.
class TestRunLog {
public:
    // The program's instance, or the one a test installed with ScopedInstance<TestRunLog>.
    static TestRunLog& Get();
    TestRunLog() = default;  // a fresh instance for a test; the program uses Get()

    // A test run its caller made (TestEngine::MakeRun) becomes its job's last test, both
    // lists empty and no task log yet; handed back. Its windows are its maker's to ask for
    // (RunWindowSeam); none open here.
    std::shared_ptr<Run> Adopt(std::shared_ptr<Run> run);
    // The job's last test run; null when there is none. The title-taking calls below
    // report into it, and drop (with a debug line) what comes for a job without one.
    std::shared_ptr<Run> Find(const wxString& jobTitle) const;

    void AddHeaderLine(const wxString& jobTitle, const wxString& text, bool asRow);
    void AddResultLine(const wxString& jobTitle, const wxString& text, bool success);
    // Result lines in a row, kept and passed on as AddResultLine does each.
    void AddResultLines(const wxString& jobTitle, std::vector<wxString> texts, bool success);
    void QueueText(const wxString& jobTitle, const wxString& text, SummaryKind kind);
    void SetRange(const wxString& jobTitle, int range);
    void SetProgress(const wxString& jobTitle, int value);
    // How the test ended, kept for its window; set before the test's log saver starts.
    // The first end stays.
    void SetEnd(const wxString& jobTitle, RunEnd end);
    void SetFinished(const wxString& jobTitle, const wxString& taskLogPath);

    struct Lists {
        std::vector<SummaryLine> Summary;
        TestLineList Lines;
        wxString TaskLog;  // empty until SetFinished
        std::optional<RunEnd> End;  // none until SetEnd

        const TextLines& LineTexts() const { return Lines.Texts(); }
    };
    Lists Copy(const wxString& jobTitle) const;
    // The lists of that run while it is its job's last test; empty once another test of
    // the job began, or for a run never adopted.
    Lists Copy(const Run& run) const;

    // Sees every line as it is added (the command-line driver prints the rows). Called on
    // the reporting thread; must not throw or call back into TestRunLog.
    using Listener = std::function<void(const wxString& jobTitle, const TestLine& line)>;
    void SetListener(Listener listener);

    void Clear();  // tests

private:
    struct Entry {
        std::shared_ptr<Run> Test;
        TestLineKinds Kinds;
        wxString TaskLog;
    };
    Entry* Existing(const wxString& jobTitle) const;  // m_Lock held; null without a run
    const Entry* EntryOf(const Run& run) const;       // m_Lock held; null when not kept
    Lists CopyOf(const std::shared_ptr<Run>& run) const;
    // The run of the entry `find` gives under the lock, if any.
    template <typename Lookup>
    std::shared_ptr<Run> Held(Lookup find) const;
    std::shared_ptr<Run> Reported(const wxString& jobTitle, const char* call) const;
    // Lists the tests renamed since the last look under their new titles as well (m_Lock held).
    void FollowRenames() const;
    void Add(const wxString& jobTitle, std::vector<wxString> texts, TestLineKind kind);

    mutable std::mutex m_Lock;
    std::mutex m_LineOrder;
    mutable std::map<wxString, std::shared_ptr<Entry>> m_Runs;
    mutable std::uint64_t m_SeenRenames = 0;
    Listener m_Listener;
};
