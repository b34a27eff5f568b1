#pragma once

#include <memory>

#include "platform/Service.h"

class Run;

// Opens the window that follows an upload's run, for the uploads whose progress is shown
// (a cloud service's, see ServicesManager). The application installs its implementation
// at start-up; until then, and in headless runs, no window opens. Tests use
// ScopedInstance<UploadWindows>.
//
// Threads: any (the backup worker, the main-thread pump). Implementations hand the window
// work to the GUI thread and return at once.
class UploadWindows {
public:
    virtual ~UploadWindows() = default;
    virtual void Open(const std::shared_ptr<Run>& run) = 0;

    static UploadWindows& Get() { return Service<UploadWindows>::Get(); }
    // Installs the implementation for the program's lifetime; null puts back the default.
    static void Install(UploadWindows* windows) { Service<UploadWindows>::Slot().store(windows); }
};
