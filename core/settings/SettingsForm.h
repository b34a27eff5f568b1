#pragma once

#include <cstddef>
#include <optional>

#include <wx/string.h>

class RandomSource;

// What the options window shows and stores: the values of its five pages, read from the
// settings store with the window's own defaults, and the steps that store them back.
// Window-free; the window copies controls into a form and a form into controls.
struct SettingsForm {
    // General
    bool AutoStartMinimized = true;
    bool IntegrateIntoFileManager = false;
    wxString TempFolder;
    bool AutomaticallyUpdateTranslations = true;
    bool RunUpdateCheckAtStart = true;
    bool EnableAnalytics = true;
    // Interface
    bool AskBackupCreate = true;
    bool AskBackupRestore = true;
    bool AskBackupDelete = true;
    bool AskJobDelete = true;
    bool AlwaysOnTop = false;
    bool MarkOddEvenRows = true;
    bool ShowGettingStarted = true;
    int ColorScheme = 1;  // choice position; -1 when the stored value is not one of the items
    int Accent = 4;
    int LanguagePosition = 0;
    // Logs
    wxString LogsFolder;
    long DeleteLogsOlderThan = 0;
    long DeleteLogsLargerThan = 0;
    // Security
    bool EnableEncryption = false;
    wxString Password;
    wxString RepeatPassword;
    // Notifications
    bool SendEmailForSuccessfulJobs = false;
    bool SendEmailForFailedJobs = false;
    bool AttachDetailedReport = false;
    bool SilentMode = false;
    bool FadeNotificationsDialog = true;

    static constexpr int kSchemeCount = 2;  // "Light Grey", "White"
    static constexpr int kAccentCount = 6;  // "Blue" ... "Pink"

    // Reads every page from the settings store.
    static SettingsForm Load();
    // The Reset button: the defaults of the controls it resets; the rest stays as it is.
    void ResetToDefaults();
};

// The language choice: positions 0-5 and the UILanguage codes 0, 59, 88, 109, 159, 79.
constexpr int kLanguageChoiceCount = 6;
long LanguageCodeOfPosition(int position);  // 0 for a position outside the choice
int LanguagePositionOfCode(long code);      // 0 for a code that is not offered

// Stores the General, Interface and Logs pages (the first steps of Save). Folder fields
// are stored with a trailing separator; an empty one stores its default. The autostart,
// the file-manager integration and the password file are not touched here.
void StoreGeneralInterfaceAndLogs(const SettingsForm& form);
// Stores the Notifications page (the last step of Save).
void StoreNotifications(const SettingsForm& form);
// Stores the scheme and accent positions (no selection stores 0).
void StoreColorScheme(int scheme, int accent);

// The Security page's check before anything of it is stored.
enum class SecurityCheck {
    Off,                 // encryption off: store it off and remove the saved password
    NoPassword,          // "Please enter a password." on the password field
    NoRepeat,            // "Please enter a password." on the repeat field
    Mismatch,            // "Passwords do not match." on the repeat field
    AskReplace,          // a different password is saved already: ask before replacing it
    Accept,              // store the password
};
SecurityCheck CheckSecurityPage(const SettingsForm& form, bool passwordFileExists, const wxString& storedPassword);

// Stores the Security page after CheckSecurityPage (and, for AskReplace, a Yes). On: the
// password file is written first and the settings change only when it was written; false
// when it could not be (the settings then keep their former values). Off: the settings
// are cleared and the file removed; false when the file could not be removed.
bool StoreSecurityPage(const SettingsForm& form);

// The password generator. Pool: "A-z" (upper and lower case letters), "a-z", "0-9",
// "!%@#", in that order; a character in two ticked classes is drawn twice as often.
// Each character is drawn uniformly over the pool's positions from `random`.
// Nothing when no class is ticked.
struct PasswordClasses {
    bool Letters = false;
    bool Lower = false;
    bool Digits = false;
    bool Symbols = false;
};
std::optional<wxString> GeneratePassword(const PasswordClasses& classes, std::size_t length, RandomSource& random);
