#pragma once

#include <memory>

#include "platform/Service.h"

class Run;

// Where the code that makes a run (the frame, the pages, the job timer and the request
// queues, the start-up verbs) asks for the run's windows, with the run in hand. The
// application installs its implementation at start-up; until then, and in headless runs,
// no window opens. Tests use ScopedInstance<RunWindowSeam>.
//
// Threads: any. Implementations return at once; the window work runs on the GUI thread.
class RunWindowSeam {
public:
    virtual ~RunWindowSeam() = default;
    // The run's windows open when it starts (Run::Start), titled with its caption, and follow
    // it; a run that never starts (a refused one) opens none. Asked once, before the start.
    virtual void ShowWhenStarted(const std::shared_ptr<Run>& run) = 0;

    static RunWindowSeam& Get() { return Service<RunWindowSeam>::Get(); }
    // Installs the implementation for the program's lifetime; null puts back the default.
    static void Install(RunWindowSeam* seam) { Service<RunWindowSeam>::Slot().store(seam); }
};

// Asks the seam for the run's windows and hands the run back, for its maker to pass on.
std::shared_ptr<Run> WithWindows(std::shared_ptr<Run> run);
