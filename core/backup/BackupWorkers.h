#pragma once

#include <cstdint>

#include "platform/Service.h"

class BackupEngine;
class Job;
class Run;
enum class ActivityType : std::int32_t;

// Which body a backup worker thread runs. The default runs the engine's own bodies
// (CreateFullBackupImpl ... CreateMirrorBackupImpl); tests install a scripted one with
// ScopedInstance<BackupWorkers> to drive the engine's list, cancel and finish steps.
// Called on the worker thread with the run it serves, which its engine holds; must end
// the run with BackupEngine::FinishBackup.
class BackupWorkers {
public:
    virtual ~BackupWorkers() = default;
    virtual void Run(BackupEngine& engine, ActivityType type, Job job, ::Run& run) = 0;
    static BackupWorkers& Get() { return Service<BackupWorkers>::Get(); }
};
