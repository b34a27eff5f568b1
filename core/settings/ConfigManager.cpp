#include "core/settings/ConfigManager.h"

#include <filesystem>
#include <system_error>

#include <wx/debug.h>
#include <wx/log.h>

#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/common/Paths.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/Service.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSectionNames[kSettingsSectionCount] = {
    "General", "View", "Interface", "Logging", "Security", "Imaging", "Notifications", "Services", "Layout"};

fs::path Canonical(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    if (error)
        result = path.lexically_normal();
    // "/a/b/" and "/a/b" name one folder.
    std::string text = result.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

// True when `inner` is `outer` or lies below it.
bool IsWithin(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

}  // namespace

const char* SettingsSectionName(SettingsSection section)
{
    return kSectionNames[static_cast<int>(section)];
}

template <>
ConfigManager& Service<ConfigManager>::Default()
{
    // Created on first use; the settings file is loaded before any worker thread exists,
    // and a function-local static is thread-safe besides.
    static ConfigManager instance;
    return instance;
}

ConfigManager& ConfigManager::Get()
{
    return Service<ConfigManager>::Get();
}

ConfigManager::ConfigManager()
{
    BuildKeyCatalogue();
    // Scratch folders live below the common layer, which learns the setting through this.
    SetTempFolderProvider([] { return ConfigManager::Get().GetStringSetting(SettingKey::TempFolder, wxString()); });
}

void ConfigManager::BuildKeyCatalogue()
{
#define HARBELL_ADD_SETTING_KEY(section, type, name) \
    Keys(SettingsSection::section, SettingType::type).push_back(wxString(#name));
    HARBELL_SETTING_KEYS(HARBELL_ADD_SETTING_KEY)
#undef HARBELL_ADD_SETTING_KEY
}

std::vector<wxString>& ConfigManager::Keys(SettingsSection section, SettingType type)
{
    return m_KeyLists[static_cast<int>(section)][static_cast<int>(type)];
}

const std::vector<wxString>& ConfigManager::GetKeys(SettingsSection section, SettingType type) const
{
    return m_KeyLists[static_cast<int>(section)][static_cast<int>(type)];
}

std::vector<wxString> ConfigManager::GetAllKeys(SettingType type) const
{
    std::vector<wxString> keys;
    for (const auto& section : m_KeyLists)
        for (const wxString& key : section[static_cast<int>(type)])
            keys.push_back(key);
    return keys;
}

bool ConfigManager::IsValidSettingsKey(const wxString& key) const
{
    for (const auto& section : m_KeyLists)
        for (const auto& list : section)
            for (const wxString& entry : list)
                if (entry == key)
                    return true;
    return false;
}

bool ConfigManager::GetBoolSetting(const wxString& key, bool defaultValue) const
{
    wxASSERT_MSG(IsValidSettingsKey(key),
                 wxString::Format("[ConfigManager::GetBoolSetting]: Key: \"%s\" is invalid!", key));
    std::lock_guard lock(m_Lock);
    const auto found = m_Bools.find(key);
    return found == m_Bools.end() ? defaultValue : found->second;
}

long ConfigManager::GetLongSetting(const wxString& key, long defaultValue) const
{
    wxASSERT_MSG(IsValidSettingsKey(key),
                 wxString::Format("[ConfigManager::GetLongSetting]: Key: \"%s\" is invalid!", key));
    std::lock_guard lock(m_Lock);
    const auto found = m_Longs.find(key);
    return found == m_Longs.end() ? defaultValue : static_cast<long>(found->second);
}

wxString ConfigManager::GetStringSetting(const wxString& key, const wxString& defaultValue) const
{
    wxASSERT_MSG(IsValidSettingsKey(key),
                 wxString::Format("[ConfigManager::GetStringSetting]: Key: \"%s\" is invalid!", key));
    std::lock_guard lock(m_Lock);
    const auto found = m_Strings.find(key);
    // A deep copy: wxString shares nothing across threads, but make the intent plain.
    return found == m_Strings.end() ? wxString(defaultValue.wc_str()) : wxString(found->second.wc_str());
}

void ConfigManager::SetSetting(const wxString& key, bool value)
{
    wxASSERT_MSG(IsValidSettingsKey(key), wxString::Format("[ConfigManager::SetSetting]: Key: \"%s\" is invalid!", key));
    if (key.empty())
        return;
    std::lock_guard lock(m_Lock);
    m_Bools[key] = value;
}

void ConfigManager::SetLongSetting(const wxString& key, long value)
{
    wxASSERT_MSG(IsValidSettingsKey(key), wxString::Format("[ConfigManager::SetSetting]: Key: \"%s\" is invalid!", key));
    if (key.empty())
        return;
    std::lock_guard lock(m_Lock);
    m_Longs[key] = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(value)));
}

void ConfigManager::SetSetting(const wxString& key, const wxString& value)
{
    wxASSERT_MSG(IsValidSettingsKey(key), wxString::Format("[ConfigManager::SetSetting]: Key: \"%s\" is invalid!", key));
    if (key.empty())
        return;
    std::lock_guard lock(m_Lock);
    m_Strings[key] = wxString(value.wc_str());
}

void ConfigManager::Clear()
{
    std::lock_guard lock(m_Lock);
    m_Bools.clear();
    m_Longs.clear();
    m_Strings.clear();
}

void ConfigManager::ResetToDefaults()
{
    using namespace SettingKey;
    for (const char* key : {RunUpdateCheckAtStart, AutomaticallyUpdateTranslations, EnableAnalytics, ShowGettingStarted,
                            AskBackupCreate, AskBackupRestore, AskBackupDelete, AskJobDelete})
        SetSetting(key, true);
    SetSetting(TempFolder, GetDefaultTempFolder());
    SetSetting(LogsFolder, GetLogsFolder());

    for (const char* key : {TitleColumnVisible, DescriptionColumnVisible, NextActivityTypeColumnVisible, StatusColumnVisible})
        SetSetting(key, true);

    for (const char* key : {ShowLeftPaneJobs, ShowLeftPaneJobsRight, ShowLeftPaneBackups, ShowLeftPaneTests, ShowLeftPaneReports})
        SetSetting(key, true);
    SetSetting(IsMax, false);
    SetSetting(ColorScheme, 1);
    SetSetting(ColorSchemeAccent, 0);
    SetSetting(UILanguage, 59);

    SetSetting(DeleteLogsOlderThan, 0);
    SetSetting(DeleteLogsLargerThan, 0);

    const std::pair<const char*, int> layout[] = {
        {WindowPosX, 1},
        {WindowPosY, 5},
        {WindowSizeX, 1364},
        {WindowSizeY, 726},
        {JobsSplitterPos, 200},
        {JobsInspectorSplitterPos, 156},
        {TitleColumnWidth, 196},
        {DescriptionColumnWidth, 298},
        {NextActivityColumnWidth, 207},
        {NextActivityTypeColumnWidth, 140},
        {ActiveScheduleColumnWidth, 164},
        {StatusColumnWidth, 122},
        {BackupTypesColumnWidth, 136},
        {BackupCreatedColumnWidth, 217},
        {BackupFileColumnWidth, 366},
        {BackupNotesColumnWidth, 161},
        {BackupTestCreatedColumnWidth, 225},
        {BackupTestTypeColumnWidth, 138},
        {BackupTestDurationColumnWidth, 100},
        {BackupTestStatusColumnWidth, 282},
        {BackupTestLogFileColumnWidth, 285},
    };
    for (const auto& [key, value] : layout)
        SetSetting(key, value);
}

void ConfigManager::StartTempFolderCleanup()
{
    StartDetachedThread("The temp-folder clean-up", [this] { CleanTempFolder(); });
}

void ConfigManager::CleanTempFolder()
{
    const wxString folder = GetStringSetting(SettingKey::TempFolder, GetDefaultTempFolder());
    if (folder.empty())
        return;
    if (!IsAcceptableTempFolder(folder)) {
        HB_LOG_DEBUG(wxString::Format("Temp folder \"%s\" refused for clean-up", folder));
        return;
    }
    // Only Harbell's own scratch folders inside its own temp folder go; anything else the
    // user keeps in a folder chosen as TempFolder stays untouched.
    wxLogNull noLog;
    RemoveScratchFolders(folder);
}

bool ConfigManager::Save()
{
    return SettingsFileParser::SaveSettings(wxString());
}

bool IsAcceptableTempFolder(const wxString& folder)
{
    if (folder.empty())
        return true;
    const fs::path raw = ToFsPath(folder);
    if (!raw.is_absolute())
        return false;
    const fs::path path = Canonical(raw);
    if (path == path.root_path())
        return false;
    const char* home = std::getenv("HOME");
    if (home && *home) {
        if (IsWithin(Canonical(fs::path(home)), path))
            return false;
    }
    const fs::path data = Canonical(ToFsPath(GetDataFolder()));
    if (IsWithin(data, path) || IsWithin(path, data))
        return false;
    return true;
}

namespace {

struct LanguageEntry {
    long number;
    const char* locale;
};
// The stored numbers are the file format; the toolkit's own language numbering differs.
constexpr LanguageEntry kLanguages[] = {
    {59, "en_US"}, {88, "de_DE"}, {109, "it_IT"}, {159, "ru_RU"}, {79, "fr_FR"},
};

}  // namespace

wxString UILanguageToLocaleName(long language)
{
    for (const auto& entry : kLanguages)
        if (entry.number == language)
            return entry.locale;
    return wxString();
}

long LocaleNameToUILanguage(const wxString& localeName)
{
    for (const auto& entry : kLanguages)
        if (localeName == entry.locale)
            return entry.number;
    return 0;
}
