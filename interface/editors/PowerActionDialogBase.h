#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxStaticBitmap;
class wxStaticText;

// The countdown window's controls: the action's picture and label, the time text and Cancel; the
// countdown timer, started at 1000 ms when the window is built.
class PowerActionDialogBase : public wxDialog {
public:
    explicit PowerActionDialogBase(wxWindow* parent);
    ~PowerActionDialogBase() override;

protected:
    virtual void OnTimer(wxTimerEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_ActionIcon = nullptr;
    wxStaticText* m_ActionLabel = nullptr;
    wxStaticText* m_TimeText = nullptr;
    wxButton* m_CancelButton = nullptr;
    wxTimer m_Timer;
};
