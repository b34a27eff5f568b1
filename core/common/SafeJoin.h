#pragma once

#include <optional>

#include <wx/string.h>

// Joins a relative path read from outside input (an archive entry, a change list, a
// catalogue) below a base folder, so that the result can only name something inside it.
// Both '/' and '\' separate components of `relative`; the result uses '/'. Rejected
// (nothing returned): an empty base or relative text, a leading separator (absolute or
// UNC), a drive ("C:" at the start), "." or ".." components, empty components ("a//b";
// one trailing separator marking a folder entry is kept), and NUL characters.
// The check is lexical: callers must not let links created from the same input lead out.
std::optional<wxString> SafeJoin(const wxString& base, const wxString& relative);
