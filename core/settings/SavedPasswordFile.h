#pragma once

#include <string>

#include <wx/string.h>

// The saved backup password, "Harbell.cfg" in the settings folder: two lines ended
// by CR LF, "[SavedBackupPassword]" and "SparseInfo=<value>". The value is written
// protected for the current user (Base64, always longer than 32 characters). Older
// files hold at most 32 bytes of Blowfish-ECB ciphertext under a legacy key; those
// are only read (ConfigManager::LoadEncryptedPassword) and rewritten protected.
// Reading and writing are serialised by one lock; any thread.

wxString GetSavedPasswordPath();

// Replaces the file with one holding `password` in the protected form. False, with a
// debug line, when it could not be written; an existing file then stays as it was.
bool SavePasswordFile(const wxString& password);

// Removes the file; true when no file is left.
bool DeletePasswordFile();

// Blowfish in ECB mode over one 32-byte block (a shorter input is padded with zero
// bytes, a longer one cut), four 8-byte blocks each on its own; the result is cut
// before its first zero byte. Only the older form's reader needs these.
std::string DecryptString(const std::string& ciphertext, const std::string& key);
std::string EncryptString(const std::string& plaintext, const std::string& key);
