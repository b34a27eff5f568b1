#pragma once

#include <wx/string.h>

// Outcome of a zip operation. Each failure a user can meet has its own code, so a
// truncated archive, a checksum mismatch and a hostile entry name read differently.
enum class ZipErrorCode {
    None,
    // Archive as a whole
    OpenFailed,           // the archive file cannot be opened or read
    NotZip,               // no end-of-central-directory record and no zip signature
    Truncated,            // the file ends before what its records describe
    BadCentralDirectory,  // the central directory is damaged or inconsistent
    WriteFailed,          // writing failed (disk full, permission, I/O error)
    NotOpen,              // the writer or reader was used before a successful Open
    // Single entries
    BadOffset,            // no local header where the central directory points
    BadLocalHeader,       // the local header does not match its central record
    CrcMismatch,          // the data does not match the stored CRC-32
    DataError,            // the compressed data is corrupt or its size is wrong
    EncryptedEntry,       // the entry is encrypted
    UnsupportedMethod,    // neither stored nor deflated
    UnsafeName,           // absolute, drive letter, "..", empty component, NUL
    DuplicateName,        // the name (or a folder on its path) clashes with an earlier entry
    InvalidName,          // the writer refused a name that readers would refuse
    SourceOpenFailed,     // a source file cannot be opened
    SourceReadFailed,     // reading a source file failed
    SourceShort,          // a source file ended before its announced size
    Internal,             // out of memory, thread start failed, broken invariant
};

struct ZipStatus {
    ZipErrorCode code = ZipErrorCode::None;
    wxString message;  // for the user, translated
    wxString detail;   // for the debug log: names, offsets, system error text

    bool Ok() const { return code == ZipErrorCode::None; }
    explicit operator bool() const { return Ok(); }

    static ZipStatus Success() { return {}; }
    static ZipStatus Error(ZipErrorCode code, const wxString& detail);
};

// The user's text for a code ("" for None).
wxString ZipErrorMessage(ZipErrorCode code);
// A stable short name of the code ("CrcMismatch"), for logs and test output.
const char* ZipErrorName(ZipErrorCode code);
