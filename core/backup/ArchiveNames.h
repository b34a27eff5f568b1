#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

// The name of a new plain archive: `prefix` ("_f", "_d" or "_i"), the job's title, "_",
// the time as "dd-mm-yyyy-HH-MM-SS" and ".zip". Two runs of a job in the same second
// would get the same name, so the time moves on by seconds until no file of that name
// (or its ".aes" form) stands in `folder`: an existing backup is never written over.
wxString FreeArchiveName(const wxString& folder, const wxString& prefix, const wxString& title, wxDateTime time);
