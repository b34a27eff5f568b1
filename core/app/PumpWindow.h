#pragma once

struct UpdateInfo;

// What the main-thread pump needs of the main window: the two modal windows it opens
// itself. Everything else the pump hands to the engines, which reach their own windows
// through their prompt seams.
//
// GUI thread only; each call returns when its window is closed (the toolkit keeps
// delivering timer ticks meanwhile, so the pump may be entered again from inside).
// Never throws.
class PumpWindow {
public:
    enum class PowerAction { LogOff = 0, Shutdown = 1, Suspend = 2 };

    virtual ~PumpWindow() = default;
    // The power-action countdown of the kind, owned by the main window, modal.
    virtual void ShowPowerActionDialog(PowerAction action) = 0;
    // The update offer, without parent, modal.
    virtual void ShowUpdatesDialog(const UpdateInfo& update) = 0;
};
