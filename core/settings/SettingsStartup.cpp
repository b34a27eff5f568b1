#include "core/settings/SettingsStartup.h"

#include "core/settings/ConfigManager.h"
#include "core/settings/SavedPasswordFile.h"

void EnsureWorkFolders()
{
    ConfigManager& config = ConfigManager::Get();
    if (config.GetStringSetting(SettingKey::TempFolder, wxString()).empty() ||
        config.GetStringSetting(SettingKey::LogsFolder, wxString()).empty()) {
        // The interface already runs in the stored language: it stays stored, so the
        // settings window shows the language the windows are in and a later start keeps it.
        const long language = config.GetLongSetting(SettingKey::UILanguage, 59);
        config.ResetToDefaults();
        config.SetLongSetting(SettingKey::UILanguage, language);
    }
}

bool RestoreSavedBackupPassword()
{
    ConfigManager& config = ConfigManager::Get();
    if (!config.GetBoolSetting(SettingKey::EnableEncryption, false))
        return true;
    return config.LoadEncryptedPassword();
}

bool ApplyBackupPasswordChoice(bool enable, const wxString& password)
{
    ConfigManager& config = ConfigManager::Get();
    if (enable) {
        if (password.empty() || !SavePasswordFile(password))
            return false;
        config.SetSetting(SettingKey::EnableEncryption, true);
        config.SetSetting(SettingKey::EncryptedBackupPassword, password);
        return true;
    }
    config.SetSetting(SettingKey::EnableEncryption, false);
    config.SetSetting(SettingKey::EncryptedBackupPassword, wxString());
    DeletePasswordFile();
    return true;
}
