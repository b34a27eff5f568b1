#pragma once

#include <filesystem>
#include <optional>

#include <wx/string.h>

#include "core/backup/patch/PatchStatus.h"

// SafeJoin of a relative path read from a backup (stored form: '\' or '/' between
// parts, escapes undone after the join) below root, and then every part below root
// that exists already must be a real folder (not a link or a file), so that nothing
// written, resized or removed through the result can land outside root. The last part itself is not looked at: callers
// open it without following links or remove a link in its place.
// Fails with UnsafePath.
PatchStatus ResolveUnderRoot(const std::filesystem::path& root, const wxString& stored,
                             std::filesystem::path& out);

// SafeJoin of a path in stored form below `base`, its escapes undone after the join: the
// native path of a recorded file, or nothing when it would lead outside `base`.
std::optional<wxString> JoinStoredPath(const wxString& base, const wxString& stored);
