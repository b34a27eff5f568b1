#pragma once

#include <filesystem>
#include <string>

#include <wx/string.h>

class wxMBConv;

// File names are UTF-8 bytes on disk, whatever the process locale says. Bytes that
// are not valid UTF-8 map to private-use characters and back, so a name that some
// other program wrote in a legacy encoding is still listed, opened and copied.
wxMBConv& FileNameConv();

inline std::string ToFsBytes(const wxString& path)
{
    const wxScopedCharBuffer bytes = path.mb_str(FileNameConv());
    return std::string(bytes.data(), bytes.length());
}

inline wxString FromFsBytes(const std::string& bytes)
{
    return wxString(bytes.data(), FileNameConv(), bytes.size());
}

inline std::filesystem::path ToFsPath(const wxString& path)
{
    return std::filesystem::path(ToFsBytes(path));
}

inline wxString FromFsPath(const std::filesystem::path& path)
{
    return FromFsBytes(path.native());
}

// Makes the toolkit's own file-name and libc conversions UTF-8, so wxFileName,
// wxDir and wxFFile agree with std::filesystem on non-ASCII names. Called once at
// start-up by every program (and the test main) before any file is touched.
void UseUtf8FileNames();
