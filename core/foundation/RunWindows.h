#pragma once

#include <functional>
#include <map>
#include <mutex>

#include <wx/string.h>

class RunProgressWindow;
class TestProgressWindow;

// The progress windows of backup, restore and backup test runs, made through the
// WindowFactory registered with InterfaceManager. Each job has at most one window of
// each kind, kept under the job's title as exact text and reused by the job's next run
// of that kind. A run's window opens here when the run starts, asked for by the run's maker
// (RunWindowSeam), and follows the run; no engine reaches a window.
//
// Threads: the Open operations run on the GUI thread (called elsewhere, they post the
// work and return null); the others may be called from any thread. One lock guards the
// maps; it is never held across a window call.
class RunWindows {
public:
    // The program's instance, or the one a test installed with ScopedInstance<RunWindows>.
    static RunWindows& Get();
    RunWindows() = default;  // a fresh instance for a test; the program uses Get()

    // Creates the job's window of that kind on first use, otherwise retitles and resets
    // it for the new run; shows it unless SilentMode is on. Returns the window, or null
    // when there is none.
    // `titleNow` gives the title of the job the backup window's run belongs to now (a job
    // renamed while it runs); none: the title it opened under.
    using TitleNow = std::function<wxString()>;
    RunProgressWindow* OpenBackupDialog(const wxString& jobTitle, const wxString& title, TitleNow titleNow = {});
    RunProgressWindow* OpenRestoreDialog(const wxString& jobTitle, const wxString& title);
    TestProgressWindow* OpenBackupTestDialog(const wxString& jobTitle, const wxString& title,
                                             const wxString& backupFile);

    // The run the window follows has saved its log: the window joins the finished ones
    // the main-thread pump ends. Any thread.
    void BackupFinished(RunProgressWindow* window);
    void RestoreFinished(RunProgressWindow* window);
    void TestFinished(TestProgressWindow* window);

    // The main window's part in a run: the status bar's gauge pulses while it goes and stops
    // at its end; a backup that succeeded is shown in its job's backup list, a test whose
    // record is saved in its job's test list. Any thread.
    void PulseStatusBar();
    void StopStatusBar();
    void ShowNewBackup(const wxString& jobTitle);
    void ShowNewTest(const wxString& jobTitle);

    // Shows the job's backup window and brings it to the front: the one opened under that
    // title, or else the one whose run's job has that title now; nothing when it has none.
    void ShowBackupDialog(const wxString& jobTitle);

    // Drops every window of the maps; the UI registry calls it when it destroys them.
    void ForgetWindows();

private:
    RunWindows(const RunWindows&) = delete;
    RunWindows& operator=(const RunWindows&) = delete;

    RunProgressWindow* OpenRunDialog(std::map<wxString, RunProgressWindow*>& map, bool backup,
                                     const wxString& jobTitle, const wxString& title);

    mutable std::mutex m_Lock;
    std::map<wxString, RunProgressWindow*> m_BackupDialogs;
    std::map<RunProgressWindow*, TitleNow> m_BackupTitles;
    std::map<wxString, RunProgressWindow*> m_RestoreDialogs;
    std::map<wxString, TestProgressWindow*> m_TestDialogs;
};
