#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include <wx/string.h>

// CRC-32 of a file's contents as 8 lower-case hex digits, read in 1 MiB blocks up to
// the size the file had when it was opened (bytes appended meanwhile are not covered).
// Nothing for the empty path, a missing, special or unreadable file, or a file that
// turns out shorter than its size: a checksum of bytes that were not read never exists.
// A symbolic link is not followed: its checksum is that of its target text.
// Any thread.
std::optional<wxString> ReadFileChecksum(const wxString& path);

// ReadFileChecksum of path(i) for every i in [0, count), several files at a time: the
// paths are asked for and the results handed to done(i, checksum) in index order on the
// caller's thread, a batch at a time, so memory does not grow with count. An empty
// path gives nothing without reading.
void ForEachFileChecksum(std::size_t count, const std::function<wxString(std::size_t)>& path,
                         const std::function<void(std::size_t, const std::optional<wxString>&)>& done);

// ReadFileChecksum's text, or the empty text when it has none. An empty file gives
// "00000000"; the empty text never equals a stored checksum, so callers that compare
// report the file instead of accepting it.
wxString GetFileChecksum(const wxString& path);

// SHA-1 of the text's UTF-8 bytes, 40 lower-case hex digits. Any thread.
wxString Sha1Hex(const wxString& text);
