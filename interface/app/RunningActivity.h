#pragma once

#include <optional>

#include <wx/string.h>

// What may still run when the user closes the main window, in the order the check
// probes them: a background activity first, then backups, restores, tests, snapshots.
enum class RunningActivity { Backup = 0, Restore = 1, Test = 2, Snapshot = 3, Background = 4 };

// The first kind that runs now, or nothing. Any thread.
std::optional<RunningActivity> FindRunningActivity();
// The kind's word in the closing message ("backup" ... "background"); not translated.
wxString RunningActivityWord(RunningActivity kind);
