#pragma once

#include <filesystem>

#include <wx/string.h>

#include "core/backup/patch/PatchStatus.h"

// SafeJoin of a relative path read from a backup ('\' or '/' between parts) below
// root, and then every part below root that exists already must be a real folder
// (not a link or a file), so that nothing written, resized or removed through the
// result can land outside root. The last part itself is not looked at: callers
// open it without following links or remove a link in its place.
// Fails with UnsafePath.
PatchStatus ResolveUnderRoot(const std::filesystem::path& root, const wxString& stored,
                             std::filesystem::path& out);
