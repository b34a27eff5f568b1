#pragma once

#include <wx/string.h>

// The steps of start-up and of the settings dialog that belong to the settings store.

// Stores the first-run values when TempFolder or LogsFolder reads empty; UILanguage keeps
// its value (the interface language is loaded before this runs).
void EnsureWorkFolders();

// Shown by the caller when RestoreSavedBackupPassword returns false.
constexpr char kSavedPasswordFailedNotice[] = "Error: Failed to get saved encryption password. Please re-enter it.";

// With EnableEncryption on, loads the saved backup password; false when that fails, true
// otherwise. The settings are left as they are: start-up tells the user and switches
// encryption off (AppStartup::LoadSavedPassword).
bool RestoreSavedBackupPassword();

// The security page's choice: with `enable`, saves the password file and, only when that
// worked, stores EnableEncryption true and the password; without, stores false and the empty
// text and deletes the password file. False for an empty password or when the password file
// could not be written (the settings are then unchanged).
bool ApplyBackupPasswordChoice(bool enable, const wxString& password);
