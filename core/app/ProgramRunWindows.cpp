#include "core/app/ProgramRunWindows.h"

#include "core/jobs/Run.h"
#include "core/restore/TestRunWindows.h"

void ProgramRunWindows::ShowWhenStarted(const std::shared_ptr<Run>& run)
{
    if (run && run->Kind() == RunKind::Test)
        TestRunWindows::ShowWhenStarted(run);
    else
        RunLogWindows::ShowWhenStarted(run);
}

void ProgramRunWindows::Install()
{
    static ProgramRunWindows windows;
    RunWindowSeam::Install(&windows);
}
