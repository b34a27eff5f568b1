#pragma once

#include <wx/string.h>

#include "core/foundation/RunProgressWindow.h"
#include "core/foundation/TestProgressWindow.h"
#include "core/foundation/UploadProgressWindow.h"
#include "core/foundation/WindowFactory.h"
#include "core/jobs/Run.h"

// The driver's progress "windows": each row a run would show becomes one line on standard
// error, prefixed with the window's title. Gauges and looks are ignored. Calls may come
// from several worker threads at once (the headless dispatcher runs window work in
// place); one process-wide lock keeps lines whole.
class ConsoleRunWindow final : public SilentRunProgressWindow {
public:
    explicit ConsoleRunWindow(const wxString& title) : m_Title(title) {}
    void SetTitle(const wxString& title) override;
    // The run's text reporter (ConsoleRunReporter) under the window's title.
    std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run) override;

private:
    wxString m_Title;
};

// Prints a run's shown lines and its summary texts, each a line prefixed with `title`, on
// the run's reporting thread.
class ConsoleRunReporter final : public RunListener {
public:
    explicit ConsoleRunReporter(const wxString& title) : m_Title(title) {}
    void OnLine(const Run& run, const wxString& text, bool shown, LineMark mark) override;
    void OnSummaryText(const Run& run, const wxString& text) override;
    void OnCounts(const Run&, const RunCounts&) override {}
    void OnCue(const Run&, RunCue) override {}
    void OnEnd(const Run&, const RunResult&) override {}

private:
    const wxString m_Title;
};

class ConsoleTestWindow final : public SilentTestProgressWindow {
public:
    explicit ConsoleTestWindow(const wxString& title) : m_Title(title) {}
    void SetTitle(const wxString& title) override;
    void AddHeaderLine(const wxString& text, bool asRow) override;
    void AddResultLine(const wxString& text, bool success) override;
    void QueueText(const wxString& text) override;

private:
    wxString m_Title;
};

class ConsoleUploadWindow final : public SilentUploadProgressWindow {
public:
    explicit ConsoleUploadWindow(const wxString& title) : m_Title(title) {}
    void SetTitle(const wxString& title) override;
    void SetCompleted(const wxString& statusText, bool success) override;

private:
    wxString m_Title;
};

// Makes the console windows. The windows live until the process ends.
class ConsoleWindowFactory final : public WindowFactory {
public:
    RunProgressWindow* CreateBackupDialog(const wxString& title, const wxString& jobTitle) override;
    RunProgressWindow* CreateRestoreDialog(const wxString& title, const wxString& jobTitle) override;
    TestProgressWindow* CreateTestDialog(const wxString& title, const wxString& jobTitle,
                                         const wxString& backupFile) override;
    UploadProgressWindow* CreateUploadDialog(const wxString& title) override;
    void ShowNotificationsDialog() override {}
};

// Writes one line to standard error (any thread).
void PrintConsoleLine(const wxString& prefix, const wxString& text);
