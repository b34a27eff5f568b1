#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <wx/string.h>

#include "core/settings/SettingKeys.h"

// Catalogue sections, in catalogue order. The settings file writes them in its own order.
enum class SettingsSection { General, View, Interface, Logging, Security, Imaging, Notifications, Services, Layout };
constexpr int kSettingsSectionCount = 9;

enum class SettingType { Bool, Long, Text };

const char* SettingsSectionName(SettingsSection section);  // "General", "View", ...

// Tuning of the saved backup password file's reader.
struct SavedPasswordOptions {
    // Key of the older enciphered form (13 letters). Used only to read such files;
    // nothing is ever enciphered with it again.
    std::string legacyKey = "glorvintesham";
    // Code page the older form's plaintext was written in (those files come from Windows).
    std::string legacyCodePage = "windows-1252";
};

// The process-wide store of the user's settings: three typed maps (bool, long,
// text) under key names, and the fixed catalogue of valid keys.
//
// Threads: every getter and setter may be called from any thread; one lock guards
// the three maps and is held only for one lookup or store. Getters return copies.
// The catalogue never changes after construction and is read without a lock.
//
// Keys outside the catalogue raise a debug assertion (wxASSERT_MSG, condition
// "IsValidSettingsKey(key)"); the operation then goes on as for any other key.
// Longs are signed 32-bit values: a wider value is cut to its low 32 bits.
class ConfigManager {
public:
    // The program's instance, or the one a test installed with ScopedInstance<ConfigManager>.
    static ConfigManager& Get();
    ConfigManager();  // a fresh instance for a test; the program uses Get()

    bool GetBoolSetting(const wxString& key, bool defaultValue) const;
    long GetLongSetting(const wxString& key, long defaultValue) const;
    wxString GetStringSetting(const wxString& key, const wxString& defaultValue) const;

    // An empty key is ignored.
    void SetSetting(const wxString& key, bool value);
    void SetSetting(const wxString& key, const wxString& value);
    void SetSetting(const wxString& key, const char* value) { SetSetting(key, wxString::FromUTF8(value)); }
    void SetSetting(const wxString& key, const wchar_t* value) { SetSetting(key, wxString(value)); }
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    void SetSetting(const wxString& key, T value)
    {
        SetLongSetting(key, static_cast<long>(value));
    }
    void SetLongSetting(const wxString& key, long value);

    bool IsValidSettingsKey(const wxString& key) const;

    // The catalogue: the keys of one section and type, in catalogue order.
    const std::vector<wxString>& GetKeys(SettingsSection section, SettingType type) const;
    // Every catalogue key of one type, in catalogue order.
    std::vector<wxString> GetAllKeys(SettingType type) const;

    // Stores the first-run values (46 keys; the folder keys computed now).
    void ResetToDefaults();
    // Empties the three maps (a fresh store; used by tests).
    void Clear();

    // Removes Harbell's scratch folders (core/common/ScratchFolders.h) on a detached thread; returns at once.
    // Throws std::system_error when no thread can be started.
    void StartTempFolderCleanup();
    // The clean-up itself (runs on the caller's thread). A TempFolder that is refused
    // by IsAcceptableTempFolder is left alone.
    void CleanTempFolder();

    // Reads the saved backup password file into EncryptedBackupPassword.
    // False when the file is missing, has no password line, does not unprotect for
    // this user, or holds an older value that cannot be read back intact.
    bool LoadEncryptedPassword(const SavedPasswordOptions& options = {});

    // Writes the whole store to the default settings file.
    bool Save();

private:
    void BuildKeyCatalogue();
    std::vector<wxString>& Keys(SettingsSection section, SettingType type);

    mutable std::mutex m_Lock;
    std::map<wxString, bool> m_Bools;
    std::map<wxString, std::int32_t> m_Longs;
    std::map<wxString, wxString> m_Strings;

    std::vector<wxString> m_KeyLists[kSettingsSectionCount][3];
};

// TempFolder values that must never be cleaned: the file-system root, the home
// folder, the data folder, anything inside the data folder, and any folder that
// holds the home or data folder. Empty is acceptable (nothing to clean).
bool IsAcceptableTempFolder(const wxString& folder);

// The UILanguage setting keeps its stored numbers (0 default, 59 English (United States),
// 88 German, 109 Italian, 159 Russian, 79 French). These map them to locale names;
// the empty name means the system default (0 and unknown numbers).
wxString UILanguageToLocaleName(long language);
long LocaleNameToUILanguage(const wxString& localeName);  // 0 when not in the table
