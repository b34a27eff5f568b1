#pragma once

#include "core/backup/RunLogWindows.h"

// The program's run windows: a backup's or a restore's window (RunLogWindows::OpenWhenStarted),
// a test's (TestRunWindows::ShowWhenStarted), the main window alone for a snapshot restore; an
// upload's window opens through UploadWindows.
class ProgramRunWindows final : public RunLogWindows {
public:
    void ShowWhenStarted(const std::shared_ptr<Run>& run) override;

    // Installs the process-wide instance (start-up).
    static void Install();
};
