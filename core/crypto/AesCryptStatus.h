#pragma once

#include <wx/string.h>

// Outcome of an AES Crypt file operation. Each failure a user can meet has its
// own code, so a wrong password, a damaged header, altered contents and a
// truncated file read as different messages.
enum class AesCryptError {
    None,
    WrongPassword,           // the key block's HMAC does not match (versions 1 and 2)
    WrongPasswordOrDamaged,  // version 0: the one HMAC cannot tell the two apart
    BadHeader,               // not an AES Crypt file, or its header is damaged
    UnsupportedVersion,      // a version above 2
    Truncated,               // the file ends early or its tail has the wrong length
    Damaged,                 // the contents' HMAC does not match: altered after writing
    InputError,              // the input cannot be opened or read
    OutputError,             // the output cannot be created, written, flushed or renamed
    RandomFailed,            // the system's secure random source failed
    Cancelled,
    EmptyPassword,
    NotEncrypted,            // a decryption asked of a name without ".aes"
};

struct AesCryptStatus {
    AesCryptError code = AesCryptError::None;
    wxString message;  // for the user, translated
    wxString detail;   // the diagnostic line for the debug trace
    wxString reason;   // InputError, OutputError: the system's text ("No space left on device")

    bool Ok() const { return code == AesCryptError::None; }

    static AesCryptStatus Success() { return {}; }
    // `message` defaults to the code's own text.
    static AesCryptStatus Failure(AesCryptError code, const wxString& detail, const wxString& message = {});
};

// The user's text for a code ("" for None).
wxString AesCryptErrorMessage(AesCryptError code);
