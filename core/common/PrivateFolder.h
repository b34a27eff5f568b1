#pragma once

#include <wx/string.h>

// Creates `folder` and every missing level above it with mode 0700 (the user's
// data and scratch work are nobody else's business). Levels that already exist
// keep their mode. True when a folder exists at the path afterwards. Logs nothing.
bool CreatePrivateFolder(const wxString& folder);
