#pragma once

#include <filesystem>
#include <optional>

#include <wx/string.h>

#include "core/backup/patch/PatchStatus.h"

// Joins a relative path read from a backup (stored form, '\' or '/' between parts)
// to the folder it is relative to. Refused: an empty path, a leading separator, an
// empty, "." or ".." part, and a NUL character. A colon is an ordinary character
// in a Linux file name and cannot leave the root, so "C:x" is accepted.
std::optional<std::filesystem::path> JoinStoredPath(const std::filesystem::path& root, const wxString& stored);

// JoinStoredPath, and then every part below the root that exists already must be
// a real folder (not a link), so that nothing written, resized or removed through
// the result can land outside the root. The last part itself is not looked at.
PatchStatus ResolveUnderRoot(const std::filesystem::path& root, const wxString& stored,
                             std::filesystem::path& out);
