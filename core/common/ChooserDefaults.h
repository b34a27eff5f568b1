#pragma once

#include <wx/string.h>

// What every file and folder chooser starts from. Given no folder, the toolkit's choosers
// open in the program's working folder (or on their recent files, where no folder can be
// opened), which is rarely where the user's files are. Any thread.

// The folder a chooser opens in: `current` (a file or folder the chooser is to replace or
// lies near, absolute; may be empty) when it is a folder, else the folder that holds it,
// when that exists; the user's home folder otherwise.
wxString ChooserFolder(const wxString& current = wxString());

// The wildcard of a chooser that lists every file, names without a dot included.
wxString AllFilesWildcard();
