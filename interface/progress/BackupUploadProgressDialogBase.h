#pragma once

#include <cstdint>
#include <functional>

#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxGauge;
class wxStaticText;

// The upload window's controls: heading, percent, time left, gauge, bytes and the button;
// the update timer and a second timer that does nothing, both started at 1000 ms.
class BackupUploadProgressDialogBase : public wxDialog {
public:
    explicit BackupUploadProgressDialogBase(wxWindow* parent, const wxString& title);
    ~BackupUploadProgressDialogBase() override;

protected:
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUpdateTimer(wxTimerEvent& event) { event.Skip(); }
    virtual void OnSecondTimer(wxTimerEvent& event) { event.Skip(); }

    wxStaticText* m_HeadingText = nullptr;
    wxStaticText* m_PercentText = nullptr;
    wxStaticText* m_RemainingText = nullptr;
    wxGauge* m_Gauge = nullptr;
    wxStaticText* m_BytesText = nullptr;
    wxButton* m_CancelButton = nullptr;
    wxTimer m_UpdateTimer;
    wxTimer m_SecondTimer;
};
