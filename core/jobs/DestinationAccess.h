#pragma once

#include <optional>

#include <wx/string.h>

class Job;

// Whether backups can be written into a destination folder.
enum class DestinationAccess {
    Writable,
    Missing,   // not there: a drive not connected, a folder moved or removed
    ReadOnly,  // there, but nothing can be written into it (a read-only file system or no write permission)
};

// Looks at `location` and the folder `below` it that a backup writes into (made by the run
// where it is missing): the deepest of them that exists decides. A read-only destination's
// highest folder on that way that refuses writing goes into `decided` when given. Any
// thread; reads only.
DestinationAccess CheckDestinationAccess(const wxString& location, const wxString& below = wxString(),
                                         wxString* decided = nullptr);

// The job's destination as its next backup finds it: its saved or one-time location and
// the job's folder "Harbell/<title>" below it. Missing when the job has none.
DestinationAccess CheckBackupDestination(const Job& job);

// The text a backup fails with when its destination cannot take it; nothing when it can.
// A read-only one is named by the folder that refuses writing.
std::optional<wxString> DestinationFailureText(const Job& job);

// The warning for a job saved with a read-only destination; nothing for any other
// destination (a missing one may be a drive that is connected when the backup runs).
std::optional<wxString> ReadOnlyDestinationWarning(const Job& job);
