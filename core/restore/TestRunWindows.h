#pragma once

#include <memory>

class Run;
class TestProgressWindow;

// The windows of a test run, for the code that made it (through RunWindowSeam).
class TestRunWindows {
public:
    // `window` follows `run`: each report is handed to the window's own calls on the GUI
    // thread, in order; the log saver's end (RunCue::LogSaved) marks the log saved, queues
    // the window as finished and enables its "View report" button unless its timer runs.
    // GUI thread; nothing for a null window.
    static void Show(const std::shared_ptr<Run>& run, TestProgressWindow* window);
    // When `run` starts (Run::Start), the job's test window (RunWindows) opens titled with
    // the run's caption, on the backup file under test (Run::BackupFile), and follows it;
    // the main window follows it too. The window work runs on the GUI thread, posted when
    // the run starts elsewhere. A test that never starts opens nothing.
    static void ShowWhenStarted(const std::shared_ptr<Run>& run);

private:
    static void OpenWindow(const std::shared_ptr<Run>& run);
};
