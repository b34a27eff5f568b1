#include <gtest/gtest.h>

#include "core/settings/FirstRunChoices.h"
#include "core/settings/SettingKeys.h"
#include "tests/core/settings/SettingsTestSupport.h"

TEST(FirstRunChoicesTest, UsageReportsAreOptInAndTheRestStartsOn)
{
    const FirstRunChoices choices;
    EXPECT_FALSE(choices.EnableAnalytics);
    EXPECT_TRUE(choices.AutoStartMinimized && choices.IntegrateIntoFileManager &&
                choices.AutomaticallyUpdateTranslations && choices.RunUpdateCheckAtStart);
    EXPECT_EQ(choices.LanguagePosition, 1);
}

TEST(FirstRunChoicesTest, OfferedLanguageIsTheStoredOne)
{
    // Stored identifier -> list position; none stored (-1) and a first run's reset give English.
    const std::pair<long, int> languages[] = {{-1, 1}, {59, 1}, {88, 2}, {109, 3}, {159, 4}, {79, 5}, {0, 0}, {7, 0}};
    for (const auto& [code, position] : languages) {
        SettingsSandbox sandbox;
        if (code >= 0)
            ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, code);
        const FirstRunChoices offered = FirstRunChoices::Offered();
        EXPECT_EQ(offered.LanguagePosition, position) << code;
        EXPECT_FALSE(offered.EnableAnalytics);
        EXPECT_TRUE(offered.AutoStartMinimized && offered.RunUpdateCheckAtStart);
    }
    SettingsSandbox sandbox;
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, 88);
    ConfigManager::Get().ResetToDefaults();
    EXPECT_EQ(FirstRunChoices::Offered().LanguagePosition, 1);
}

TEST(FirstRunChoicesTest, StoreWritesEveryChoiceAndTheLanguageIdentifier)
{
    // Language list position -> stored identifier; the list is not in identifier order.
    const std::pair<int, long> languages[] = {{0, 0}, {1, 59}, {2, 88}, {3, 109}, {4, 159}, {5, 79}, {9, 0}};
    for (const auto& [position, code] : languages) {
        SettingsSandbox sandbox;
        ConfigManager& config = ConfigManager::Get();
        FirstRunChoices choices;
        choices.EnableAnalytics = position % 2 == 0;
        choices.AutoStartMinimized = position % 2 == 1;
        choices.IntegrateIntoFileManager = false;
        choices.RunUpdateCheckAtStart = false;
        choices.LanguagePosition = position;
        choices.Store();
        EXPECT_EQ(config.GetLongSetting(SettingKey::UILanguage, -1), code) << position;
        EXPECT_EQ(config.GetBoolSetting(SettingKey::EnableAnalytics, position % 2 == 1), position % 2 == 0);
        EXPECT_EQ(config.GetBoolSetting(SettingKey::AutoStartMinimized, position % 2 == 0), position % 2 == 1);
        EXPECT_FALSE(config.GetBoolSetting(SettingKey::IntegrateIntoWindowsExplorer, true));
        EXPECT_TRUE(config.GetBoolSetting(SettingKey::AutomaticallyUpdateTranslations, false));
        EXPECT_FALSE(config.GetBoolSetting(SettingKey::RunUpdateCheckAtStart, true));
    }
}
