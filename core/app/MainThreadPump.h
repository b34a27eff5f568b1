#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include <wx/string.h>

#include "core/app/PumpWindow.h"

struct ImportRequest;

// The engine calls the pump makes with the elements it took. The default implementation
// (PumpEngines::Default) calls the engines; tests record instead. GUI thread.
class PumpEngines {
public:
    virtual ~PumpEngines() = default;
    virtual void ViewSnapshots(const wxString& path) = 0;         // SnapshotEngine
    virtual void ServeInterfaceQueues() = 0;                      // InterfaceManager: one of each of its queues
    virtual void ShowAvailableBackups(const wxString& path) = 0;  // BackupEngine
    virtual void CreateJobFromPath(const wxString& path) = 0;     // BackupEngine
    virtual bool HasTestStartRequests() = 0;                      // TestEngine
    virtual void RunQueuedTests() = 0;                            // TestEngine; removes one request itself
    virtual void RushJob(const wxString& title) = 0;              // JobManager
    virtual void ImportJobs(const ImportRequest& request) = 0;    // JobManager, read off the GUI thread
    virtual void RestartTimers() = 0;                             // JobManager
    // Runs the shadow-copy helper's delete command; false when it could not be started.
    virtual bool DeleteShadowCopy(const wxString& id) = 0;
    // Cloud uploads: lists one announced upload (CloudStorageEngine), then routes one
    // paused upload again (ServicesManager).
    virtual void ServeCloudUploads() = 0;

    static PumpEngines& Default();
};

// The one road from worker threads to the user interface. Producers on any thread append
// to the engines' queues; the main window's 5-second timer calls Tick() and its 30-second
// timer CheckPendingShadowCopies(), both on the GUI thread.
//
// Each tick takes at most one element of each queue, in this order: shut-down, suspend,
// log-off, update offer, snapshot request, the finished-window and status-text queues,
// show-backups request, create-job request, test start, rush, import, then the timer
// restarts, then the cloud uploads. Every element is taken out of its queue before its
// action starts. The modal windows opened by an action let the toolkit's timers enter the
// pump again; such a nested tick only counts as uptime and takes nothing, so windows never
// stack up behind each other (a second countdown over the first): the elements wait for the
// next tick after the window closed. Timer-restart requests are coalesced: all waiting
// requests make one pass over the job list.
//
// Queues hold values (paths, titles, ids), never window pointers. Once the window is
// detached (the main window's destructor) a tick does nothing: requests still queued
// are dropped with the process.
class MainThreadPump {
public:
    // `window` may be null until the main window exists; null `engines` means Default().
    explicit MainThreadPump(PumpWindow* window = nullptr, PumpEngines* engines = nullptr);

    void AttachWindow(PumpWindow* window);  // GUI thread
    void DetachWindow();                    // GUI thread; every later tick does nothing

    // One pump pass (the 5-second timer).
    void Tick();
    // The 30-second timer: one attempt for the front pending shadow-copy identifier. A
    // failed start puts the identifier back at the end of the queue, up to
    // kShadowCopyAttempts attempts in all; then it is dropped with a warning notification.
    void CheckPendingShadowCopies();

    std::uint64_t GetUptimeTicks() const { return m_UptimeTicks.load(); }  // ticks since start
    // The usage text of the program's uptime at exit, "Harbell Uptime: 01:02:05" for 745
    // ticks; the hours may run past two digits.
    static wxString UptimeUsageText(std::uint64_t ticks);

    static constexpr int kTickMilliseconds = 5000;
    static constexpr int kShadowCopyMilliseconds = 30000;
    static constexpr int kShadowCopyAttempts = 3;

private:
    PumpWindow* m_window = nullptr;
    PumpEngines* m_engines;
    bool m_detached = false;
    bool m_busy = false;  // a tick (or the shadow-copy check) runs; nested calls return
    std::atomic<std::uint64_t> m_UptimeTicks{0};
    std::map<wxString, int> m_shadowCopyAttempts;  // failed attempts per identifier
};
