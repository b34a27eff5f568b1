#pragma once

#include "core/remote/UploadWindows.h"

// The program's upload windows: made through the window factory registered with
// InterfaceManager, on the GUI thread, each following its run; a run that ended meanwhile
// shows its end at once. None in silent mode, where it would never be shown, nor without
// a factory.
class FactoryUploadWindows final : public UploadWindows {
public:
    void Open(const std::shared_ptr<Run>& run) override;

    // Installs the process-wide instance (start-up).
    static void Install();
};
