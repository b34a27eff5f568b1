#pragma once

#include <vector>

#include <wx/string.h>

// A stored archive's or log's file name as the lists and messages show it: without its folder,
// its extension, the letter of its backup's kind ("_f", "_d", "_i") or its run's name ("Full
// Backup Test", in English or in the interface language), its underscores as blanks, and its
// time stamp (25-12-2026-07-58-17 of an archive, 2026-12-25-07_58_19 of a
// log) as the lists show a moment (FormatDateTime): "Family Photos, 25/12/2026 - 07:58 AM".
// A name without such a stamp shows as stored, its folder left out. Any thread.
wxString ShownStoredName(const wxString& path);

// The name a list cell shows of a stored archive, folder or log: its own name on disk, whole
// (what the file manager shows of it), the folders before it left to the cell's tooltip:
// "_fFamily Photos_25-12-2026-07-58-17.zip". A folder's trailing slash does not count. Any
// thread.
wxString ShownListName(const wxString& path);
