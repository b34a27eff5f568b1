#pragma once

#include <memory>

#include <wx/string.h>

#include "core/foundation/ProgressWindow.h"

class Run;

// The progress window of a backup test. GUI thread only (see ProgressWindow).
class TestProgressWindow : public ProgressWindow {
public:
    virtual void SetBackupFile(const wxString& path) = 0;  // the backup file under test
    virtual void Reset() = 0;
    virtual void AddHeaderLine(const wxString& text, bool asRow) = 0;
    // A file result row with the success icon (success set) or the error icon.
    virtual void AddResultLine(const wxString& text, bool success) = 0;
    virtual void QueueText(const wxString& text) = 0;
    // The bar: `range` steps (the entries to test), `value` of them done.
    virtual void SetRange(int range) = 0;
    virtual void SetValue(int value) = 0;
    virtual bool IsElapsedTimerRunning() const = 0;
    // The window follows `run` from now on: its end and task log are read from that run's
    // lists (TestRunLog), never by the job's title. A window that reads nothing ignores it.
    virtual void Follow(const std::shared_ptr<Run>&) {}
    // The test ended: its end is in TestRunLog, its task log not yet written. A window
    // that shows the end only once the log is saved does nothing.
    virtual void MarkEnded() {}
    // The test's log saver is done: the test is over, its end and task log are in
    // TestRunLog. Comes after the saver's last row, before EnableViewReport.
    virtual void MarkLogSaved() = 0;
    virtual void EnableViewReport() = 0;  // the "View report" button
    // "Hiding in:" label and the hide countdown timer (period 1000 ms).
    virtual void BeginHideCountdown() = 0;
};

// A backup test window that shows nothing (see SilentProgressWindow).
class SilentTestProgressWindow : public SilentProgressWindow<TestProgressWindow> {
public:
    void SetBackupFile(const wxString&) override {}
    void Reset() override {}
    void AddHeaderLine(const wxString&, bool) override {}
    void AddResultLine(const wxString&, bool) override {}
    void QueueText(const wxString&) override {}
    void SetRange(int) override {}
    void SetValue(int) override {}
    bool IsElapsedTimerRunning() const override { return false; }
    void MarkLogSaved() override {}
    void EnableViewReport() override {}
    void BeginHideCountdown() override {}
};
