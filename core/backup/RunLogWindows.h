#pragma once

#include <memory>

#include "core/jobs/RunWindowSeam.h"

class Run;
class RunProgressWindow;

// The windows of backup and restore runs, for the code that made the run: what the
// program's RunWindowSeam does for them.
//
// Threads: as each call says; the window work runs on the GUI thread.
class RunLogWindows : public RunWindowSeam {
public:
    void ShowWhenStarted(const std::shared_ptr<Run>& run) override { OpenWhenStarted(run); }

    // `window` follows `run`: the listener it gives, or one that hands each report to the
    // window's own calls on the GUI thread. GUI thread; nothing for a null window.
    static void Show(const std::shared_ptr<Run>& run, RunProgressWindow* window);
    // When `run`, a backup or a restore, starts (Run::Start), the job's window (RunWindows)
    // opens titled with the run's caption and follows it, and the main window follows it;
    // once the run's log is saved (RunCue::LogSaved) the window joins the finished ones the
    // main-thread pump ends. The window work runs on the GUI thread, posted when the run
    // starts elsewhere. A snapshot restore has no window: the main window alone follows it.
    // A run that never starts (a refused one) opens nothing.
    static void OpenWhenStarted(const std::shared_ptr<Run>& run);
    // The main window follows `run` (a started run's windows do this): the status bar's
    // gauge pulses now and stops at the run's end, and a backup that succeeded is shown in
    // its job's backup list. Any thread; the window work runs on the GUI thread.
    static void FollowInMainWindow(const std::shared_ptr<Run>& run);

private:
    static void OpenWindow(const std::shared_ptr<Run>& run);
};
