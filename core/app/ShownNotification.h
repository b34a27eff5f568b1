#pragma once

#include <wx/string.h>

// A notification's message as the notification lists show it. The history keeps each
// message as it was composed; a message of ours (a run's summary, an upload's end) shows in
// the interface language whether it was written in English or in that language, and with
// its stored parts (job titles, file and service names) as they are, a new archive by its
// shown name (ShownStoredName). Any other message, a
// server's or another language's, shows as stored. Pure: any thread.
wxString ShownNotificationText(const wxString& stored);
