#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include <wx/string.h>

// The process-wide list of activities running in the background (loading backups,
// loading job information, uploads, log saving): ordered, oldest first, no duplicates.
// The first name is the status bar's current activity, and the main window refuses to
// close while the list is not empty.
//
// Threads: Add and Remove may be called from any thread. The list has a lock of its
// own, held while it is searched and changed and the text to show is taken; the
// status-bar update is then handed to the GUI thread.
class BackgroundOperation {
public:
    // The program's instance, or the one a test installed with ScopedInstance<BackgroundOperation>.
    static BackgroundOperation& Get();
    BackgroundOperation() = default;  // a fresh instance for a test; the program uses Get()

    // Starts the gauge pulsing, shows the name as the activity text and appends it
    // unless an equal text is listed already.
    void Add(const wxString& name);
    // Removes the first equal text, if any. The status bar then shows the first
    // remaining name, or an empty text with the gauge at 0 when none remains.
    void Remove(const wxString& name);

    std::size_t GetCount() const;
    std::vector<wxString> GetActivities() const;

private:
    BackgroundOperation(const BackgroundOperation&) = delete;
    BackgroundOperation& operator=(const BackgroundOperation&) = delete;

    mutable std::mutex m_Lock;
    std::vector<wxString> m_Activities;
};
