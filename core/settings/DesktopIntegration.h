#pragma once

#include <string>

#include <wx/string.h>

// The two ways Harbell reaches into the desktop from the options window: starting the
// command forwarder at logon, and the file manager's menu module. Any thread; the
// registration waits for its tool, so the GUI calls it where a short wait is acceptable.

// On: writes the desktop's autostart entry (AutostartEntryPath) that starts the forwarder
// with "/onboot". Off: removes it (a missing one counts as removed). Either way the old
// registry files are removed where they can be (RemoveLegacyRegistry). False, with the
// reason in `error`, when the entry could not be written or removed.
bool SetAutostart(bool on, const std::string& programFolder, wxString& error);

// Registers (on) or unregisters (off) the file manager's menu module beside the program
// with "hbregsvr" and waits for it (at most a minute). False, with the tool's own
// explanation in `error`, when it could not be started or ended with a failure.
bool SetFileManagerIntegration(bool on, const std::string& programFolder, wxString& error);
