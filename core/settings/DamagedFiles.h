#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

// A file of the program's own (settings, job or account file) that was refused as damaged
// and renamed aside.
struct DamagedFile {
    wxString Path;        // where it was
    wxString SetAsideAs;  // where it is now
    wxString Reason;      // for the user: why it was refused
};

// Renames the damaged file at `path` to "<path>.damaged-<n>", the first free n, so that it
// is not read again and nothing in it is lost, and hands the outcome to the receiver. The
// new path, empty when there was no file; nothing when it could not be renamed (a debug
// line says why). Any thread.
std::optional<wxString> SetDamagedFileAside(const wxString& path, const wxString& reason);

// Who hears of files set aside (the application turns each into a notification). Files
// set aside while no receiver is installed are handed to the next one on installation.
// The receiver runs on the thread that set the file aside, without any lock held; an
// empty function uninstalls it.
void SetDamagedFileReceiver(std::function<void(const DamagedFile&)> receiver);
