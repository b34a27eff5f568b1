#pragma once

#include <wx/bmpbuttn.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>

#include <vector>

#include "core/foundation/StatusBarView.h"

// The main window's status bar: a busy gauge (field 0), the current activity text
// (field 1) and a bell button that opens the notifications (field 3). Registers itself
// with InterfaceManager as the status bar; the main window unregisters it before the
// registry goes.
// GUI thread only.
class HarbStatusBar final : public wxStatusBar, public StatusBarView {
public:
    explicit HarbStatusBar(wxWindow* parent);
    ~HarbStatusBar() override;

    void PulseGauge() override;
    void SetGaugeValue(int value) override;
    void SetActivityText(const wxString& text) override;
    const wxString& GetActivityText() const { return m_ActivityText; }
    // The window's maximised state as the last size event found it: the last field gives
    // up the 16 pixels of the size grip while maximised and takes them back when restored.
    void FollowMaximizedState(bool maximized);

private:
    void PlaceFieldWindows();
    void OnSize(wxSizeEvent& event);
    void OnGaugeClick(wxMouseEvent& event);
    void OnNotificationBell(wxCommandEvent& event);

    wxGauge* m_Gauge = nullptr;
    wxBitmapButton* m_Bell = nullptr;
    wxString m_ActivityText;
    std::vector<int> m_Widths;
    bool m_Maximized = false;
};
