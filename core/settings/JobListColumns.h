#pragma once

#include <array>

#include "core/settings/SettingKeys.h"

// The job list's six columns in their order, each with its visibility setting and the
// value used when the store holds none.
struct JobListColumn {
    const char* Label;        // untranslated
    const char* VisibleKey;
    bool VisibleByDefault;
};

inline constexpr std::array<JobListColumn, 6> kJobListColumns{{
    {"Title", SettingKey::TitleColumnVisible, true},
    {"Description", SettingKey::DescriptionColumnVisible, true},
    {"Next Activity", SettingKey::NextActivityColumnVisible, false},
    {"Next Activity Type", SettingKey::NextActivityTypeColumnVisible, true},
    {"Active Schedule", SettingKey::ActiveScheduleColumnVisible, true},
    {"Status", SettingKey::StatusColumnVisible, true},
}};
