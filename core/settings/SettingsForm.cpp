#include "core/settings/SettingsForm.h"

#include <cstdint>
#include <string>

#include "core/common/Paths.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedPasswordFile.h"
#include "platform/RandomSource.h"

namespace {

constexpr long kLanguageCodes[kLanguageChoiceCount] = {0, 59, 88, 109, 159, 79};

int ChoicePosition(long stored, int count)
{
    return stored >= 0 && stored < count ? static_cast<int>(stored) : -1;
}

wxString FolderOrDefault(const wxString& picked, const wxString& fallback)
{
    return picked.empty() ? fallback : WithTrailingSeparator(picked);
}

}  // namespace

long LanguageCodeOfPosition(int position)
{
    return position >= 0 && position < kLanguageChoiceCount ? kLanguageCodes[position] : 0;
}

int LanguagePositionOfCode(long code)
{
    for (int position = 0; position < kLanguageChoiceCount; ++position)
        if (kLanguageCodes[position] == code)
            return position;
    return 0;
}

SettingsForm SettingsForm::Load()
{
    const ConfigManager& config = ConfigManager::Get();
    SettingsForm form;
    form.AutoStartMinimized = config.GetBoolSetting(SettingKey::AutoStartMinimized, true);
    form.IntegrateIntoFileManager = config.GetBoolSetting(SettingKey::IntegrateIntoWindowsExplorer, false);
    form.TempFolder = config.GetStringSetting(SettingKey::TempFolder, GetDefaultTempFolder());
    form.AutomaticallyUpdateTranslations = config.GetBoolSetting(SettingKey::AutomaticallyUpdateTranslations, true);
    form.RunUpdateCheckAtStart = config.GetBoolSetting(SettingKey::RunUpdateCheckAtStart, true);
    form.EnableAnalytics = config.GetBoolSetting(SettingKey::EnableAnalytics, true);

    form.AskBackupCreate = config.GetBoolSetting(SettingKey::AskBackupCreate, true);
    form.AskBackupRestore = config.GetBoolSetting(SettingKey::AskBackupRestore, true);
    form.AskBackupDelete = config.GetBoolSetting(SettingKey::AskBackupDelete, true);
    form.AskJobDelete = config.GetBoolSetting(SettingKey::AskJobDelete, true);
    form.AlwaysOnTop = config.GetBoolSetting(SettingKey::AlwaysOnTop, false);
    form.MarkOddEvenRows = config.GetBoolSetting(SettingKey::MarkOddEvenRows, true);
    form.ShowGettingStarted = config.GetBoolSetting(SettingKey::ShowGettingStarted, true);
    form.ColorScheme = ChoicePosition(config.GetLongSetting(SettingKey::ColorScheme, 1), kSchemeCount);
    form.Accent = ChoicePosition(config.GetLongSetting(SettingKey::ColorSchemeAccent, 4), kAccentCount);
    form.LanguagePosition = LanguagePositionOfCode(config.GetLongSetting(SettingKey::UILanguage, 0));

    form.LogsFolder = config.GetStringSetting(SettingKey::LogsFolder, GetLogsFolder());
    form.DeleteLogsOlderThan = config.GetLongSetting(SettingKey::DeleteLogsOlderThan, 0);
    form.DeleteLogsLargerThan = config.GetLongSetting(SettingKey::DeleteLogsLargerThan, 0);

    form.EnableEncryption = config.GetBoolSetting(SettingKey::EnableEncryption, false);
    form.Password = form.RepeatPassword = config.GetStringSetting(SettingKey::EncryptedBackupPassword, "");

    form.SendEmailForSuccessfulJobs = config.GetBoolSetting(SettingKey::SendEmailForSuccessfulJobs, false);
    form.SendEmailForFailedJobs = config.GetBoolSetting(SettingKey::SendEmailForFailedJobs, false);
    form.AttachDetailedReport = config.GetBoolSetting(SettingKey::AttachDetailedReportLogToEmail, false);
    form.SilentMode = config.GetBoolSetting(SettingKey::SilentMode, false);
    form.FadeNotificationsDialog = config.GetBoolSetting(SettingKey::FadeNotificationsDialog, true);
    return form;
}

void SettingsForm::ResetToDefaults()
{
    TempFolder = GetDefaultTempFolder();
    LogsFolder = GetLogsFolder();
    AskBackupCreate = AskBackupRestore = AskBackupDelete = AskJobDelete = true;
    AlwaysOnTop = false;
    MarkOddEvenRows = true;
    EnableEncryption = false;
    SendEmailForSuccessfulJobs = SendEmailForFailedJobs = AttachDetailedReport = SilentMode = false;
    FadeNotificationsDialog = true;
    DeleteLogsOlderThan = DeleteLogsLargerThan = 0;
}

void StoreGeneralInterfaceAndLogs(const SettingsForm& form)
{
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting(SettingKey::AutoStartMinimized, form.AutoStartMinimized);
    config.SetSetting(SettingKey::IntegrateIntoWindowsExplorer, form.IntegrateIntoFileManager);
    config.SetSetting(SettingKey::TempFolder, FolderOrDefault(form.TempFolder, GetDefaultTempFolder()));
    config.SetSetting(SettingKey::AutomaticallyUpdateTranslations, form.AutomaticallyUpdateTranslations);
    config.SetSetting(SettingKey::RunUpdateCheckAtStart, form.RunUpdateCheckAtStart);
    config.SetSetting(SettingKey::EnableAnalytics, form.EnableAnalytics);

    config.SetSetting(SettingKey::AskBackupCreate, form.AskBackupCreate);
    config.SetSetting(SettingKey::AskBackupRestore, form.AskBackupRestore);
    config.SetSetting(SettingKey::AskBackupDelete, form.AskBackupDelete);
    config.SetSetting(SettingKey::AskJobDelete, form.AskJobDelete);
    config.SetSetting(SettingKey::AlwaysOnTop, form.AlwaysOnTop);
    config.SetSetting(SettingKey::MarkOddEvenRows, form.MarkOddEvenRows);
    config.SetSetting(SettingKey::ShowGettingStarted, form.ShowGettingStarted);
    config.SetSetting(SettingKey::ReportsUseRandomColors, true);
    StoreColorScheme(form.ColorScheme, form.Accent);

    config.SetSetting(SettingKey::LogsFolder, FolderOrDefault(form.LogsFolder, GetLogsFolder()));
    config.SetLongSetting(SettingKey::DeleteLogsOlderThan, form.DeleteLogsOlderThan);
    config.SetLongSetting(SettingKey::DeleteLogsLargerThan, form.DeleteLogsLargerThan);
}

void StoreNotifications(const SettingsForm& form)
{
    ConfigManager& config = ConfigManager::Get();
    config.SetSetting(SettingKey::FadeNotificationsDialog, form.FadeNotificationsDialog);
    config.SetSetting(SettingKey::SendEmailForSuccessfulJobs, form.SendEmailForSuccessfulJobs);
    config.SetSetting(SettingKey::SendEmailForFailedJobs, form.SendEmailForFailedJobs);
    config.SetSetting(SettingKey::AttachDetailedReportLogToEmail, form.AttachDetailedReport);
    config.SetSetting(SettingKey::SilentMode, form.SilentMode);
}

void StoreColorScheme(int scheme, int accent)
{
    ConfigManager::Get().SetLongSetting(SettingKey::ColorScheme, scheme < 0 ? 0 : scheme);
    ConfigManager::Get().SetLongSetting(SettingKey::ColorSchemeAccent, accent < 0 ? 0 : accent);
}

SecurityCheck CheckSecurityPage(const SettingsForm& form, bool passwordFileExists, const wxString& storedPassword)
{
    if (!form.EnableEncryption)
        return SecurityCheck::Off;
    if (form.Password.empty())
        return SecurityCheck::NoPassword;
    if (form.RepeatPassword.empty())
        return SecurityCheck::NoRepeat;
    if (form.Password != form.RepeatPassword)
        return SecurityCheck::Mismatch;
    if (passwordFileExists && form.Password != storedPassword)
        return SecurityCheck::AskReplace;
    return SecurityCheck::Accept;
}

bool StoreSecurityPage(const SettingsForm& form)
{
    ConfigManager& config = ConfigManager::Get();
    if (!form.EnableEncryption) {
        config.SetSetting(SettingKey::EnableEncryption, false);
        config.SetSetting(SettingKey::EncryptedBackupPassword, wxString());
        return DeletePasswordFile();
    }
    if (!SavePasswordFile(form.Password))
        return false;
    config.SetSetting(SettingKey::EnableEncryption, true);
    config.SetSetting(SettingKey::EncryptedBackupPassword, form.Password);
    return true;
}

std::optional<wxString> GeneratePassword(const PasswordClasses& classes, std::size_t length, RandomSource& random)
{
    std::string pool;
    if (classes.Letters)
        pool += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (classes.Lower)
        pool += "abcdefghijklmnopqrstuvwxyz";
    if (classes.Digits)
        pool += "0123456789";
    if (classes.Symbols)
        pool += "!%@#";
    if (pool.empty())
        return std::nullopt;

    // Rejection sampling keeps every pool position equally likely.
    const std::uint32_t size = static_cast<std::uint32_t>(pool.size());
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % size;
    std::string password;
    while (password.size() < length) {
        std::uint32_t draw = 0;
        random.Fill(&draw, sizeof draw);
        if (draw < limit)
            password += pool[draw % size];
    }
    return wxString::FromUTF8(password);
}
