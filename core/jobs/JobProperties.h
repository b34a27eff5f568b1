#pragma once

#include <vector>

#include <wx/string.h>

class Job;

// One row of a job's properties summary: its label (untranslated, also the row's name)
// and its value as shown.
struct JobPropertyRow {
    const char* Label;
    wxString Value;
};

// The fifteen rows of the summary in their order: sizes and counts of the source, the
// schedules, backups, trigger events, actions, encryption, and the upload targets that
// hold an account. Values are translated; counts are plain decimals.
std::vector<JobPropertyRow> JobPropertyRows(const Job& job);

// The summary's "Events Set" text: "Startup", "Power" and "Device" for the job's event
// triggers, joined by commas without blanks, or "None" (translated).
wxString JobEventsText(const Job& job);
