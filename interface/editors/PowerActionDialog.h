#pragma once

#include "core/app/PumpWindow.h"
#include "interface/editors/PowerActionDialogBase.h"
#include "interface/progress/ProgressModels.h"

class wxButton;

// Announces a log-off, shutdown or suspend, counts 60 seconds down and then asks the power
// layer for it, unless Cancel came first. While any backup, restore, test or snapshot
// still runs, the action waits at 00:00:00 (checked each second). Once the action was
// asked for, the window ends its modal loop; a refused action leaves a warning
// notification. GUI thread; the pump shows one modally per request.
class PowerActionDialog : public PowerActionDialogBase {
public:
    PowerActionDialog(wxWindow* parent, PumpWindow::PowerAction action);

    // One countdown second (the timer calls it every second).
    void Tick();
    wxString GetActionLabel() const;
    wxString GetTimeText() const;
    bool IsCounting() const { return m_Timer.IsRunning(); }
    wxButton* GetCancelButton() const { return m_CancelButton; }
    wxWindow* GetActionIcon() const;
    wxWindow* GetActionLabelWindow() const;

private:
    void OnTimer(wxTimerEvent& event) override { Tick(); }
    void OnCancel(wxCommandEvent& event) override;
    void Perform();
    void Finish(int result);

    PumpWindow::PowerAction m_Action;
    PowerCountdown m_Countdown;
    bool m_Waiting = false;  // due, but a run still goes on
};
