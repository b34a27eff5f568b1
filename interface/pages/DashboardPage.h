#pragma once

#include <map>
#include <vector>

#include <wx/timer.h>

#include "core/app/DashboardRows.h"

class HarbellFrame;
class wxDataViewListCtrl;

// The Dashboard page of the main window: the upcoming backups and tests, the backups of
// the last 24 hours and the notifications, each list with its hint when empty. A refresh
// snapshots the jobs and notifications on the GUI thread, builds the rows on a worker and
// delivers them back; a delivery older than one already shown is dropped. GUI thread
// only; owned by the frame, whose controls it fills.
class DashboardPage {
public:
    explicit DashboardPage(HarbellFrame& frame);
    DashboardPage(const DashboardPage&) = delete;
    DashboardPage& operator=(const DashboardPage&) = delete;

    void Refresh();
    // The hint over `list`, one of the page's four, as its rows decide (its size and
    // update-interface events).
    void UpdateHint(wxDataViewListCtrl* list);

    // Each list that scrolls ends below a whole row, and the cards side by side keep one
    // bottom edge: a notification's row is two of the other lists' rows high, and each row
    // of cards ends where its lists' rows do (on resizes and deliveries, once on screen).
    void KeepRowsWhole();

    // Refreshes asked for so far; each delivery carries its number.
    unsigned GetGeneration() const { return m_Generation; }
    unsigned GetDeliveredGeneration() const { return m_DeliveredGeneration; }

private:
    void Deliver(unsigned generation, const DashboardRows& rows);
    static void Fill(wxDataViewListCtrl* list, const std::vector<DashboardRow>& rows, bool lastIsText);
    // Widens the list's columns to what its new rows (or, empty, its headings) show, where the list has room.
    void FitColumns(wxDataViewListCtrl* list, const std::vector<DashboardRow>& rows);

    // Sets the messages' least height so that a notification's row is `pitch` high; true
    // when the rows were filled again for it.
    bool MatchNotificationPitch(int pitch);

    HarbellFrame& m_Frame;
    wxDataViewListCtrl* const m_UpcomingBackups;
    wxDataViewListCtrl* const m_UpcomingTests;
    wxDataViewListCtrl* const m_History;
    wxDataViewListCtrl* const m_Notifications;
    unsigned m_Generation = 0;
    unsigned m_DeliveredGeneration = 0;
    std::vector<DashboardRow> m_NotificationRows;  // as last filled
    bool m_KeepingRowsWhole = false;
    std::map<wxDataViewListCtrl*, int> m_Pitches;  // each list's row pitch as last measured
    int m_LowerRowHeight = 0;  // the lower row of cards' height as last set
    wxTimer m_Remeasure;
    int m_Remeasures = 0;
    static constexpr int kMostRemeasures = 40;
    static constexpr int kRemeasureMs = 25;
};
