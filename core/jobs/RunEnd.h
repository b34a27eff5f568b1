#pragma once

#include "core/jobs/Operation.h"

// How a run ended, as the windows that follow it show it: its status and, for a run that
// completed, whether it left items out ("Completed with Warnings").
struct RunEnd {
    OperationStatus Status = OperationStatus::Failed;
    bool Warnings = false;
};
