#pragma once

#include <cstdint>

#include <wx/string.h>

// Value forms of Harbell's small XML files (settings, accounts, jobs).

// A signed 32-bit value widened with its sign to 64 bits and written unsigned:
// -1 becomes "18446744073709551615".
wxString EncodeStoredNumber(std::int32_t value);
// The unsigned 64-bit decimal conversion of the text's start (leading blanks and a
// sign allowed; a minus negates modulo 2^64); 0 for no number or one that does not
// fit in 64 bits. The low 32 bits are kept.
std::int32_t DecodeStoredNumber(const wxString& text);

wxString EncodeStoredBool(bool value);       // "1" / "0"
bool DecodeStoredBool(const wxString& text);  // false only for "0" and the empty text

// A secret protected for the current user (SecretProtector), as Base64 text; the
// empty value stays empty. Throws std::runtime_error when no protection key can be had,
// so a secret is never written in the clear.
wxString ProtectSecret(const wxString& value);
// The value back; text that does not unprotect for this user is taken as it stands.
wxString UnprotectSecret(const wxString& text);
