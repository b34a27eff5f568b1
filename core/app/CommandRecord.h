#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

// The one record a local program sends to the running main program over the command
// channel: 4100 bytes, a 32-bit little-endian code, then 4096 bytes of text (the verb, one
// blank and the argument), ended by a NUL and zero-filled. The text is UTF-8 on both
// sides. The receiver identifies the command by its verb; the code is not read.
struct CommandRecord {
    static constexpr std::size_t kSize = 4100;
    static constexpr std::size_t kTextSize = 4096;
    using Bytes = std::array<std::uint8_t, kSize>;

    std::int32_t Code = 0;
    std::array<char, kTextSize> Text{};  // always holds at least one NUL when built by SetText

    CommandRecord& SetCode(std::int32_t code);
    // Zero-fills the text, then copies the UTF-8 form of `text`, cut to its first 4095
    // bytes (never inside a character).
    CommandRecord& SetText(const wxString& text);
    // Whether SetText keeps `text` whole (its UTF-8 form has at most 4095 bytes).
    static bool Fits(const wxString& text);

    Bytes Encode() const;
    static CommandRecord Decode(const Bytes& bytes);

    // The text up to the first NUL, or all 4096 bytes when there is none. Bytes that are
    // not valid UTF-8 give the empty text (the record is then ignored).
    wxString GetText() const;
};

// The codes the sender sets per verb ("/import" 2, "/showavailablebackups" 3, else 0).
std::int32_t CommandCodeForVerb(const wxString& verb);

// This user's command channel: a Unix stream socket in a folder no other user may enter,
// so no other user can listen on it or connect to it.
//   HARBELL_COMMAND_SOCKET when set to an absolute path (tests, parallel runs), else
//   $XDG_RUNTIME_DIR/Harbell3.command, else <temporary folder>/harbell-<uid>/command
//   (that folder made with mode 0700 when missing).
// The folder must be a real folder (not a link) owned by the user and closed to group and
// others. The path, or empty with `error` saying why it cannot be used.
std::string CommandSocketPath(wxString* error = nullptr);
// Whether `path` fits a socket address and lies in such a private folder.
bool IsUsableCommandSocketPath(const std::string& path, wxString* error = nullptr);
