#pragma once

#include <filesystem>
#include <string>

#include <wx/string.h>

class wxMBConv;

// File names are UTF-8 bytes on disk, whatever the process locale says. Bytes that
// are not valid UTF-8 map to private-use characters and back, so a name that some
// other program wrote in a legacy encoding is still listed, opened and copied.
wxMBConv& FileNameConv();

// Converted into a buffer of its own: mb_str() converts into a cache inside the string,
// which threads converting one shared string at once would overwrite under each other.
inline std::string ToFsBytes(const wxString& path)
{
    if (path.empty())
        return {};
    size_t length = 0;
    const wxCharBuffer bytes = FileNameConv().cWC2MB(path.wc_str(), path.length(), &length);
    return bytes.data() ? std::string(bytes.data(), length) : std::string();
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
