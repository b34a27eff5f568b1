#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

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

// The length of the valid UTF-8 sequence at `at` in `bytes`, with its character in
// `character`; 0, leaving `character`, where none starts there: a stray or cut-short byte,
// an overlong form, a surrogate or a value past U+10FFFF.
inline std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& character)
{
    const auto first = static_cast<unsigned char>(bytes[at]);
    if (first < 0x80) {
        character = first;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
    } else {
        return 0;
    }
    if (length > bytes.size() - at)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if ((length == 2 && value < 0x80) || (length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
        value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    character = value;
    return length;
}

// Appends the UTF-8 bytes of `character` (at most U+10FFFF, no surrogate).
inline void AppendUtf8(std::string& bytes, char32_t character)
{
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (character >> 18));
        bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// Makes the toolkit's own file-name and libc conversions UTF-8, so wxFileName,
// wxDir and wxFFile agree with std::filesystem on non-ASCII names. Called once at
// start-up by every program (and the test main) before any file is touched.
void UseUtf8FileNames();
