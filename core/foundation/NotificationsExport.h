#pragma once

#include <deque>
#include <string>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/foundation/Notification.h"

// The notifications export file: one export is a line of 69 hyphens, one line per
// notification (its kind's prefix, then the message; the time is not written), and a
// closing line of 69 hyphens. Lines end with CR LF; the text is UTF-8 without a BOM.
// Exports are appended, so a file holds each export between its own hyphen lines.

// The prefix of a kind: "" (success and kinds 3-5), "Warning: ", "Error: ",
// "Success: " (upload news); nullptr for a kind outside 0-6 (no line is written).
const char* NotificationExportPrefix(int kind);
// One export of the list, oldest first, as the bytes written to the file.
std::string FormatNotificationsExport(const std::deque<Notification>& notifications);
// "HarbellNotifications-<dd-mm-yyyy-hh-mm-ss>.txt" for the given time.
wxString DefaultNotificationsExportName(const wxDateTime& time);

// Appends one export to the file at `path` (created when missing). Opening, writing and
// closing are each checked: false, with `error` holding the system's reason, when any
// of them fails.
bool AppendNotificationsExport(const wxString& path, const std::deque<Notification>& notifications,
                               wxString& error);
