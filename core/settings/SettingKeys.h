#pragma once

// The catalogue of settings keys: section, type and name, in catalogue order
// (sections General, View, Interface, Logging, Security, Imaging, Notifications,
// Services, Layout; within a section bool, then long, then text). The settings
// file lists each section's keys in this order. Services has no keys.
#define HARBELL_SETTING_KEYS(X)                              \
    X(General, Bool, SilentMode)                             \
    X(General, Bool, FadeNotificationsDialog)                \
    X(General, Bool, AutoStartMinimized)                     \
    X(General, Bool, IntegrateIntoWindowsExplorer)           \
    X(General, Bool, RunUpdateCheckAtStart)                  \
    X(General, Bool, AutomaticallyUpdateTranslations)        \
    X(General, Bool, EnableAnalytics)                        \
    X(General, Bool, ShowGettingStarted)                     \
    X(General, Bool, AskBackupCreate)                        \
    X(General, Bool, AskBackupRestore)                       \
    X(General, Bool, AskBackupDelete)                        \
    X(General, Bool, AskJobDelete)                           \
    X(General, Text, TempFolder)                             \
    X(General, Text, LogsFolder)                             \
    X(View, Bool, TitleColumnVisible)                        \
    X(View, Bool, DescriptionColumnVisible)                  \
    X(View, Bool, NextActivityColumnVisible)                 \
    X(View, Bool, SourceColumnVisible)                       \
    X(View, Bool, NextActivityTypeColumnVisible)             \
    X(View, Bool, ActiveScheduleColumnVisible)               \
    X(View, Bool, StatusColumnVisible)                       \
    X(Interface, Bool, AlwaysOnTop)                          \
    X(Interface, Bool, ReportsUseRandomColors)               \
    X(Interface, Bool, MarkOddEvenRows)                      \
    X(Interface, Bool, ShowLeftPaneJobs)                     \
    X(Interface, Bool, ShowLeftPaneJobsRight)                \
    X(Interface, Bool, ShowLeftPaneBackups)                  \
    X(Interface, Bool, ShowLeftPaneTests)                    \
    X(Interface, Bool, ShowLeftPaneReports)                  \
    X(Interface, Bool, DoNotShowWelcomeDialog)               \
    X(Interface, Bool, DoNotShowQuickStartGuide)             \
    X(Interface, Bool, IsMax)                                \
    X(Interface, Long, ColorScheme)                          \
    X(Interface, Long, ColorSchemeAccent)                    \
    X(Interface, Long, UILanguage)                           \
    X(Logging, Long, DeleteLogsOlderThan)                    \
    X(Logging, Long, DeleteLogsLargerThan)                   \
    X(Security, Bool, EnableEncryption)                      \
    X(Security, Text, EncryptedBackupPassword)               \
    X(Imaging, Bool, ImageUsedDataOnly)                      \
    X(Imaging, Bool, ImageEntireVolume)                      \
    X(Imaging, Bool, SplitImageFile)                         \
    X(Imaging, Long, ImageSplitSize)                         \
    X(Notifications, Bool, SendEmailForSuccessfulJobs)       \
    X(Notifications, Bool, SendEmailForFailedJobs)           \
    X(Notifications, Bool, AttachDetailedReportLogToEmail)   \
    X(Layout, Long, WindowPosX)                              \
    X(Layout, Long, WindowPosY)                              \
    X(Layout, Long, WindowSizeX)                             \
    X(Layout, Long, WindowSizeY)                             \
    X(Layout, Long, JobsSplitterPos)                         \
    X(Layout, Long, JobsInspectorSplitterPos)                \
    X(Layout, Long, BackupsSplitterPos)                      \
    X(Layout, Long, TestsSplitterPos)                        \
    X(Layout, Long, ReportsSplitterPos)                      \
    X(Layout, Long, UpcomingBackupsTypeColumnWidth)          \
    X(Layout, Long, UpcomingBackupsJobColumnWidth)           \
    X(Layout, Long, UpcomingBackupsWhenColumnWidth)          \
    X(Layout, Long, UpcomingTestsTypeColumnWidth)            \
    X(Layout, Long, UpcomingTestsJobColumnWidth)             \
    X(Layout, Long, UpcomingTestsWhenColumnWidth)            \
    X(Layout, Long, BackupHistoryTypeColumnWidth)            \
    X(Layout, Long, BackupHistoryJobColumnWidth)             \
    X(Layout, Long, BackupHistoryPerformedOnColumnWidth)     \
    X(Layout, Long, DashboardNotificationsStatusColumnWidth) \
    X(Layout, Long, DashboardNotificationsMessageColumnWidth) \
    X(Layout, Long, TitleColumnWidth)                        \
    X(Layout, Long, DescriptionColumnWidth)                  \
    X(Layout, Long, NextActivityColumnWidth)                 \
    X(Layout, Long, SourceColumnWidth)                       \
    X(Layout, Long, NextActivityTypeColumnWidth)             \
    X(Layout, Long, ActiveScheduleColumnWidth)               \
    X(Layout, Long, StatusColumnWidth)                       \
    X(Layout, Long, BackupTypesColumnWidth)                  \
    X(Layout, Long, BackupCreatedColumnWidth)                \
    X(Layout, Long, BackupFileColumnWidth)                   \
    X(Layout, Long, BackupNotesColumnWidth)                  \
    X(Layout, Long, BackupTestCreatedColumnWidth)            \
    X(Layout, Long, BackupTestTypeColumnWidth)               \
    X(Layout, Long, BackupTestDurationColumnWidth)           \
    X(Layout, Long, BackupTestStatusColumnWidth)             \
    X(Layout, Long, BackupTestLogFileColumnWidth)

// Key names as constants, e.g. ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false).
namespace SettingKey {
#define HARBELL_DECLARE_SETTING_KEY(section, type, name) inline constexpr char name[] = #name;
HARBELL_SETTING_KEYS(HARBELL_DECLARE_SETTING_KEY)
#undef HARBELL_DECLARE_SETTING_KEY
}  // namespace SettingKey
