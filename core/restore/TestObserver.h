#pragma once

#include <vector>

#include <wx/string.h>

#include "core/jobs/Operation.h"
#include "core/restore/TestRunLog.h"
#include "platform/Service.h"

class Job;

// How one backup test ended, for its caller.
struct BackupTestResult {
    OperationStatus status = OperationStatus::Failed;
    wxString message;       // the test's closing line
    wxString archive;       // the backup tested
    int filesVerified = 0;  // recorded files found with their recorded checksum
    int filesInvalid = 0;   // recorded files found with another checksum (possibly corrupt)
    int filesMissing = 0;   // recorded files the backup does not give back
};

// What a backup test tells whoever shows it, in the test's own terms: its lines (a
// heading, a line for the task log only, a check passed or failed), the texts of its
// summary, its progress over the entries it checks, and how it ended.
//
// The default observer keeps the test's task log lists (TestRunLog) and through them the
// job's test window; a test or the headless driver installs its own with
// ScopedInstance<TestObserver>, usually passing every call on to Default() as well.
//
// Threads: the test's worker thread; the lines of its log saver come from that saver's
// thread, after the end. Calls of one run arrive in order. Implementations return at
// once, never throw and never touch a window.
class TestObserver {
public:
    virtual ~TestObserver() = default;
    // A line of the test's log; Header, Good and Bad ones are also rows of the window.
    virtual void OnLine(const Job& job, const TestLine& line) = 0;
    // Lines of one kind in a row: by default each passed to OnLine.
    virtual void OnLines(const Job& job, TestLineKind kind, std::vector<wxString> texts)
    {
        for (wxString& text : texts)
            OnLine(job, {kind, std::move(text)});
    }
    // A text of the task log's summary section (the file counts, the completion text), with
    // what it tells.
    virtual void OnSummaryText(const Job& job, const wxString& text, SummaryKind kind) = 0;
    virtual void OnRange(const Job& job, int range) = 0;
    virtual void OnProgress(const Job& job, int value) = 0;
    // The end of a test that was started, with the result its caller receives: after its
    // completion text, before its operation ends and its log saver starts.
    virtual void OnFinished(const Job& job, const BackupTestResult& result) = 0;

    // The installed observer (ScopedInstance<TestObserver>), else Default().
    static TestObserver& Get();
    static TestObserver& Default();  // the test run log's
};

// Shorthands of the test engine for the job's test.
void TestHeaderLine(const Job& job, const wxString& text, bool asRow);
void TestResultLine(const Job& job, const wxString& text, bool success);
void TestResultLines(const Job& job, std::vector<wxString> texts, bool success);
