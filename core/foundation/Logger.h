#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "core/foundation/Notification.h"

class UploadProgressWindow;

// Opens the cloud upload windows of running tasks, and keeps the notification history
// of the program's run.
//
// Each job has at most one cloud upload window, kept under the job's title as exact
// text and reused by the job's next upload. The windows of backups, restores and
// backup tests are RunWindows'. A run's progress never passes through here: it is
// reported into the run (Run.h), which the window follows. Windows come from the
// WindowFactory registered with InterfaceManager; while none is registered nothing is
// shown, so tasks run the same headless.
//
// Threads: the Open operation runs on the GUI thread (called elsewhere, it posts the
// work and returns null). The other calls, notifications and the debug log may be
// called from any thread; their window work is handed to the GUI thread in call order.
// One lock guards the map and the history; it is never held across a window call.
class Logger {
public:
    // The program's instance, or the one a test installed with ScopedInstance<Logger>.
    static Logger& Get();
    Logger() = default;  // a fresh instance for a test; the program uses Get()

    // Creates the job's upload window on first use, otherwise retitles and resets it for
    // the new upload. Returns the window, or null when there is none.
    UploadProgressWindow* OpenCloudUploadDialog(const wxString& jobTitle, const wxString& title);

    // Shows the job's cloud upload window as ended with that status text.
    void CompleteCloudUpload(const wxString& jobTitle, const wxString& statusText, bool success);
    // The job's cloud upload window counts these bytes sent of the total.
    void SetCloudUploadCounts(const wxString& jobTitle, std::int64_t uploaded, std::int64_t total);

    // The diagnostic log the user never sees ("<message>, in <where>, Line: <n>").
    void LogDebug(const wxString& message, const char* where, int line);

    // Records the notification (empty messages are ignored); kinds Warning and Error
    // also become the tray icon's tooltip; a balloon is shown unless SilentMode is on.
    void AddNotification(NotificationType kind, const wxString& message);
    std::deque<Notification> GetNotifications() const;  // oldest first
    void ClearNotifications();
    // The notifications window, modal (GUI thread); nothing without a window factory.
    void ShowNotifications();

    // Drops every window of the map; the UI registry calls it when it destroys them.
    void ForgetWindows();

private:
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    template <class Window>
    void Route(std::map<wxString, Window*> Logger::*map, const wxString& jobTitle,
               std::function<void(Window&)> action, const wxString& debugLine, const char* where, int line);

    mutable std::mutex m_Lock;
    std::map<wxString, UploadProgressWindow*> m_UploadDialogs;
    std::deque<Notification> m_Notifications;
};
