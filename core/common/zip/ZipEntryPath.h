#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An archive entry name taken apart into components that are safe to create below
// a target folder. Whether a name is safe is SafeJoin's decision (absolute paths,
// drives, "." and "..", empty components and NUL are refused, and backslashes count
// as separators, so "..\x" or "C:\x" cannot hide behind a literal character). One
// trailing separator marks a folder entry.
struct ZipEntryPath {
    std::vector<std::string> parts;  // raw bytes of each component, never empty
    bool isFolder = false;

    std::string Joined() const;  // parts joined with '/', no trailing separator
};

// `backslashSeparates` false: a name from a Unix archive, where '\\' is an ordinary
// character of a component (a Linux name may hold it) and only '/' separates; every
// other check stays.
std::optional<ZipEntryPath> SplitEntryPath(std::string_view rawName, bool backslashSeparates = true);
