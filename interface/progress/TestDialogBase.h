#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxDataViewListCtrl;
class wxGauge;
class wxSizer;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// The test window's controls: the headline with its picture, the file under test (or the
// counts once done), the activity bar, the backup under test, the line list, elapsed
// time, View report and Close; the elapsed and hide timers, both started at 1000 ms.
class TestDialogBase : public wxDialog {
public:
    explicit TestDialogBase(wxWindow* parent);
    ~TestDialogBase() override;

protected:
    virtual void OnViewReport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }
    virtual void OnElapsedTimer(wxTimerEvent& event) { event.Skip(); }
    virtual void OnTimer(wxTimerEvent& event) { event.Skip(); }

    wxStaticBitmap* m_HeadlineIcon = nullptr;
    wxStaticText* m_HeadlineText = nullptr;
    wxStaticText* m_DetailText = nullptr;
    wxSizer* m_GaugeRow = nullptr;  // the bar and its percentage
    wxGauge* m_Gauge = nullptr;
    wxStaticText* m_PercentText = nullptr;
    wxTextCtrl* m_BackupText = nullptr;
    wxDataViewListCtrl* m_LineList = nullptr;
    wxStaticText* m_ElapsedLabel = nullptr;
    wxStaticText* m_TimeText = nullptr;
    wxButton* m_ViewReportButton = nullptr;
    wxButton* m_CloseButton = nullptr;
    wxTimer m_ElapsedTimer;
    wxTimer m_HideTimer;
};
