#pragma once

#include <utility>

#include <wx/string.h>

// Opening a report or task log with the desktop's program for its kind. When nothing opens
// it (no PDF viewer, the file gone), a message box says so and names the file and its
// folder, where the user can open it by hand. GUI thread.
void OpenReportFile(const wxString& file);

// The message and extended text of that message box; `exists`: the file is there.
std::pair<wxString, wxString> ReportNotOpenedText(const wxString& file, bool exists);
