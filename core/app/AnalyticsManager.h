#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include <wx/string.h>

class StatsLibraryApi;

struct AnalyticsOptions {
    // The statistics library; empty: StatsLibraryPath().
    wxString libraryPath;
    // The installation's anonymous id; empty: StatsClientId().
    wxString clientId;
    // Reports kept while offline, per kind; the oldest go first.
    size_t maxPending = 1000;
};

// Usage statistics: usage events, page views of the main window's views and screen views
// of windows, handed to the statistics library. Nothing is sent, and nothing is queued,
// unless the user has statistics switched on (`EnableAnalytics`) and Start has run since;
// Stop ends sending at once and drops what was waiting. Reports made while offline wait in
// bounded queues until the pump's SendPending finds the computer online.
//
// Any thread: the senders run on the GUI thread and on workers, each queue has its own
// lock, and the library is loaded once and stays loaded, so no call can meet an unload.
class AnalyticsManager {
public:
    explicit AnalyticsManager(AnalyticsOptions options = {});
    ~AnalyticsManager();
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;
    // The program's, never destroyed, or the one a test installed with ScopedInstance<AnalyticsManager>.
    static AnalyticsManager& Get();

    // Loads the library on the first call and calls its "start"; true only when the library
    // is complete and "start" said yes. Once started, a call repeats the first answer; after
    // Stop it starts the library again.
    bool Start();
    // The user switched statistics off: "stop" is called and the queues are emptied.
    void Stop();
    bool IsStarted() const { return m_Started.load(); }

    // False when not sent (offline: queued; statistics off or the library without the entry
    // point: dropped).
    bool SendPageview(const wxString& path, const wxString& title);
    bool SendEvent(const wxString& action, const wxString& category, int value = 1);
    bool SendScreenview(const wxString& name);
    // The pump's tick: while online, sends the front report of each queue and removes it
    // when the library took it.
    void SendPending();
    size_t PendingCount() const;

private:
    template <class Item>
    struct Pending {
        mutable std::mutex lock;
        std::deque<Item> items;
    };
    bool Enabled() const;
    template <class Item>
    void Queue(Pending<Item>& queue, Item item);
    template <class Item, class Send>
    void ResendFront(Pending<Item>& queue, Send send);
    bool DeliverPageview(const std::pair<wxString, wxString>& view);
    bool DeliverEvent(const std::pair<wxString, wxString>& event, int value);
    bool DeliverScreenview(const wxString& name);

    AnalyticsOptions m_Options;
    std::mutex m_StartLock;                  // Start and Stop
    std::unique_ptr<StatsLibraryApi> m_Library;  // set once, under m_StartLock
    std::atomic<StatsLibraryApi*> m_Api{nullptr};
    std::atomic<bool> m_Started{false};
    bool m_StartResult = false;  // under m_StartLock
    Pending<std::pair<wxString, wxString>> m_PendingPageviews;
    Pending<std::pair<wxString, wxString>> m_PendingEvents;
    Pending<wxString> m_PendingScreenviews;
};

// The statistics library: HARBELL_STATS_LIBRARY when set, else "libHarbStats.so" in the
// program folder. No such library is part of the program.
wxString StatsLibraryPath();
// The installation's anonymous id (32 hex digits), made once and kept in the settings folder.
wxString StatsClientId();
