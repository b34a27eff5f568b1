#pragma once

#include <vector>

#include <wx/string.h>

// A stored archive's or log's file name as the lists and messages show it: without its folder,
// its extension, the letter of its backup's kind ("_f", "_d", "_i") or its run's name ("Full
// Backup Test", in English or in the interface language), its underscores as blanks, and its
// time stamp (25-12-2026-07-58-17 of an archive, 2026-12-25-07_58_19 of a
// log) as the interface shows a date and a time to the second, which tells backups made in
// one minute apart: "Family Photos, 25/12/2026, 07:58:17 AM". A name without such a stamp
// shows as stored, its folder left out. Any thread.
wxString ShownStoredName(const wxString& path);

// The name a list cell shows of a stored archive or log beside the row's own date: the file's
// name without its folder, its kind's letter, its run's name and its time stamp, its
// underscores as blanks, with its extension: "Family Photos.zip". A name without such a stamp
// shows as stored, its folder left out. Any thread.
wxString ShownListName(const wxString& path);
// ShownListName of each of `paths`. Of rows that would read alike beside the same other cells
// (`rows`, by row: what the row's date and kind show), each after the first carries its place
// among them before its extension, "Family Photos (2).zip", so that no two rows read alike.
std::vector<wxString> ShownListNames(const std::vector<wxString>& paths, const std::vector<wxString>& rows);
