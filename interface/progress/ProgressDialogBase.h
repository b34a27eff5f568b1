#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>

class wxButton;
class wxDataViewListCtrl;
class wxGauge;
class wxPanel;
class wxSizer;
class wxStaticBitmap;
class wxStaticText;

// The progress window's controls: the headline with its picture, the current file (or the
// counts once done), gauge and percentage, line list, elapsed time, View report, Cancel (Close
// once the run is over) and the options (details) button at the heading's end; the elapsed and
// hide timers, both started at 1000 ms.
class ProgressDialogBase : public wxDialog {
public:
    explicit ProgressDialogBase(wxWindow* parent);
    ~ProgressDialogBase() override;

    wxButton* GetDetailsButton() const { return m_DetailsButton; }

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnViewReport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDetailsButton(wxCommandEvent& event) { event.Skip(); }
    virtual void OnElapsedTimer(wxTimerEvent& event) { event.Skip(); }
    virtual void OnTimer(wxTimerEvent& event) { event.Skip(); }

    wxPanel* m_Panel = nullptr;
    wxStaticBitmap* m_HeadlineIcon = nullptr;
    wxStaticText* m_HeadlineText = nullptr;
    wxStaticText* m_DetailText = nullptr;
    wxDataViewListCtrl* m_LineList = nullptr;
    wxSizer* m_GaugeRow = nullptr;  // the gauge and its percentage
    wxGauge* m_Gauge = nullptr;
    wxStaticText* m_PercentText = nullptr;
    wxStaticText* m_ElapsedLabel = nullptr;
    wxStaticText* m_TimeText = nullptr;
    wxButton* m_ViewReportButton = nullptr;
    wxButton* m_CancelButton = nullptr;
    wxButton* m_DetailsButton = nullptr;
    wxTimer m_ElapsedTimer;
    wxTimer m_HideTimer;
};
