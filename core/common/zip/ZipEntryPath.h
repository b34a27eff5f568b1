#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An archive entry name taken apart into components that are safe to create below
// a target folder. Backslashes count as separators, so names written by tools that
// use them cannot hide a climb ("..\x") or a drive ("C:\x") behind a literal
// character. Refused: the empty name, a leading separator, a first component that
// names a drive ("C:" or "C:x"), "." and ".." components, empty components (a
// doubled separator) and NUL bytes. One trailing separator marks a folder entry.
struct ZipEntryPath {
    std::vector<std::string> parts;  // raw bytes of each component, never empty
    bool isFolder = false;

    std::string Joined() const;  // parts joined with '/', no trailing separator
};

std::optional<ZipEntryPath> SplitEntryPath(std::string_view rawName);
