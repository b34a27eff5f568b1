#pragma once

#include <filesystem>
#include <string>

#include <wx/string.h>

// File names are UTF-8 bytes on disk, whatever the process locale says.
inline std::filesystem::path ToFsPath(const wxString& path)
{
    return std::filesystem::path(path.utf8_string());
}

inline wxString FromFsPath(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Makes the toolkit's own file-name and libc conversions UTF-8, so wxFileName,
// wxDir and wxFFile agree with std::filesystem on non-ASCII names. Called once at
// start-up by every program (and the test main) before any file is touched.
void UseUtf8FileNames();
