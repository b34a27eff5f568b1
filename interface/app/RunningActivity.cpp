#include "interface/app/RunningActivity.h"

#include "core/backup/BackupEngine.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/SnapshotEngine.h"
#include "core/restore/TestEngine.h"

std::optional<RunningActivity> FindRunningActivity()
{
    if (BackgroundOperation::Get().GetCount() > 0)
        return RunningActivity::Background;
    if (!BackupEngine::Get().GetOperations().empty())
        return RunningActivity::Backup;
    if (!RestoreEngine::Get().GetOperations().empty())
        return RunningActivity::Restore;
    if (!TestEngine::Get().GetOperations().empty())
        return RunningActivity::Test;
    if (!SnapshotEngine::Get().GetOperations().empty())
        return RunningActivity::Snapshot;
    return std::nullopt;
}

wxString RunningActivityWord(RunningActivity kind)
{
    switch (kind) {
    case RunningActivity::Backup: return "backup";
    case RunningActivity::Restore: return "restore";
    case RunningActivity::Test: return "test";
    case RunningActivity::Snapshot: return "snapshot";
    case RunningActivity::Background: return "background";
    }
    return wxString();
}
