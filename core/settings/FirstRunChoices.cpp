#include "core/settings/FirstRunChoices.h"

#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsForm.h"

FirstRunChoices FirstRunChoices::Offered()
{
    FirstRunChoices choices;
    choices.LanguagePosition = LanguagePositionOfCode(ConfigManager::Get().GetLongSetting(SettingKey::UILanguage, 59));
    return choices;
}

void FirstRunChoices::Store() const
{
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting(SettingKey::EnableAnalytics, EnableAnalytics);
    config.SetSetting(SettingKey::AutoStartMinimized, AutoStartMinimized);
    config.SetSetting(SettingKey::IntegrateIntoWindowsExplorer, IntegrateIntoFileManager);
    config.SetSetting(SettingKey::AutomaticallyUpdateTranslations, AutomaticallyUpdateTranslations);
    config.SetSetting(SettingKey::RunUpdateCheckAtStart, RunUpdateCheckAtStart);
    config.SetLongSetting(SettingKey::UILanguage, LanguageCodeOfPosition(LanguagePosition));
}
