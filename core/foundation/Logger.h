#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "core/foundation/Notification.h"

class RunProgressWindow;
class TestProgressWindow;
class UploadProgressWindow;

// Opens the progress windows of running tasks, and keeps the notification history of
// the program's run.
//
// Each job has at most one progress window of each kind (backup, restore, backup
// test, cloud upload), kept under the job's title as exact text and reused by the
// job's next run of that kind. A run's progress never passes through here: it is
// reported into the run (Run.h), which the window follows. Windows come from the
// WindowFactory registered with InterfaceManager; while none is registered nothing is
// shown, so tasks run the same headless.
//
// Threads: the Open operations run on the GUI thread (called elsewhere, they post the
// work and return null). The other calls, notifications and the debug log may be
// called from any thread; their window work is handed to the GUI thread in call order.
// One lock guards the four maps and the history; it is never held across a window call.
class Logger {
public:
    // The program's instance, or the one a test installed with ScopedInstance<Logger>.
    static Logger& Get();
    Logger() = default;  // a fresh instance for a test; the program uses Get()

    // Creates the job's window of that kind on first use, otherwise retitles and
    // resets it for the new run; shows it unless SilentMode is on. Returns the
    // window, or null when there is none.
    RunProgressWindow* OpenBackupDialog(const wxString& jobTitle, const wxString& title);
    RunProgressWindow* OpenRestoreDialog(const wxString& jobTitle, const wxString& title);
    TestProgressWindow* OpenBackupTestDialog(const wxString& jobTitle, const wxString& title,
                                             const wxString& backupFile);
    UploadProgressWindow* OpenCloudUploadDialog(const wxString& jobTitle, const wxString& title);

    // Shows the job's backup window and brings it to the front; nothing when it has none.
    void ShowBackupDialog(const wxString& jobTitle);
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

    // Drops every window of the maps; the UI registry calls it when it destroys them.
    void ForgetWindows();

private:
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    template <class Window>
    Window* Find(const std::map<wxString, Window*>& map, const wxString& jobTitle) const;
    template <class Window>
    void Route(std::map<wxString, Window*> Logger::*map, const wxString& jobTitle,
               std::function<void(Window&)> action, const wxString& debugLine, const char* where, int line);

    RunProgressWindow* OpenRunDialog(std::map<wxString, RunProgressWindow*>& map, bool backup,
                                     const wxString& jobTitle, const wxString& title);

    mutable std::mutex m_Lock;
    std::map<wxString, RunProgressWindow*> m_BackupDialogs;
    std::map<wxString, UploadProgressWindow*> m_UploadDialogs;
    std::map<wxString, RunProgressWindow*> m_RestoreDialogs;
    std::map<wxString, TestProgressWindow*> m_TestDialogs;
    std::deque<Notification> m_Notifications;
};
