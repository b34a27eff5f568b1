#pragma once

#include <wx/string.h>

// An advisory lock (flock) on a lock file, held until Unlock or destruction. It keeps
// out holders in other processes and other FileLock objects in this one alike (each
// object opens the file anew), and a killed holder lets go with its process. The lock
// file is made (mode 0600) when missing, never followed when it is a link, and never
// removed. One thread per object.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting for it when `wait` is set. False when it is not held:
    // Busy() then tells whether only another holder was in the way, else Reason() why.
    bool Lock(const wxString& path, bool exclusive, bool wait);
    // From exclusive to shared. Not atomic: another waiter may take it in between.
    bool ChangeToShared();
    void Unlock();

    bool Held() const { return m_fd >= 0; }
    bool Busy() const { return m_busy; }
    const wxString& Reason() const { return m_reason; }

private:
    int m_fd = -1;
    bool m_busy = false;
    wxString m_reason;
};
