#pragma once

#include <functional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

// The name of a new plain archive: `prefix` ("_f", "_d" or "_i"), the job's title, "_",
// the time as "dd-mm-yyyy-HH-MM-SS" and ".zip", with the time moved on by `step` seconds.
wxString PlainArchiveName(const wxString& prefix, const wxString& title, wxDateTime time, int step = 0);

// An archive is written into the destination under a hidden name of its own, created
// exclusively: ".harbell-partial-" and 20 letters a-z. Nothing else is ever given such
// a name, so what a killed run left behind can be told from a user's file by name alone.
wxString NewPartialArchiveName();
bool IsPartialArchiveName(const wxString& name);

struct PublishedArchive {
    bool ok = false;
    wxString path;    // the archive's final path when ok
    wxString reason;  // the system's text otherwise
};

// Gives the complete archive at `partialPath` the first name `nameAt(0)`, `nameAt(1)`, ...
// that is free in `folder` (ending with '/'), without ever replacing a file: another run
// that takes a name first, in this process or another, makes this one move on. A name
// whose ".aes" (or, for a ".aes" name, plain) twin exists counts as taken. The rename is
// atomic where the file system offers a no-replace rename, else a hard link and unlink.
PublishedArchive PublishArchive(const wxString& partialPath, const wxString& folder,
                                const std::function<wxString(int attempt)>& nameAt);

// Removes the partial archives directly in `folder`: regular files with a partial name
// (links and folders are left alone). Returns their paths. The caller makes sure that no
// live run still writes one.
std::vector<wxString> RemovePartialArchives(const wxString& folder);
