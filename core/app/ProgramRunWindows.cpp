#include "core/app/ProgramRunWindows.h"

#include "core/jobs/Run.h"
#include "core/restore/TestRunLog.h"

void ProgramRunWindows::ShowWhenStarted(const std::shared_ptr<Run>& run)
{
    if (run && run->Kind() == RunKind::Test)
        TestRunLog::ShowWhenStarted(run);
    else
        RunLogWindows::ShowWhenStarted(run);
}

void ProgramRunWindows::Install()
{
    static ProgramRunWindows windows;
    RunWindowSeam::Install(&windows);
}
