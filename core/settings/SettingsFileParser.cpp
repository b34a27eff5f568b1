#include "core/settings/SettingsFileParser.h"

#include <filesystem>
#include <system_error>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/common/xml/XmlLoader.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/DamagedFiles.h"
#include "core/settings/StoredValues.h"

namespace {

constexpr char kSettingsFileName[] = "Settings.cfg";
// Some kilobytes in use; what is larger was not written by the program.
constexpr std::uint64_t kSettingsFileLimit = 16 << 20;

// The file's own order of sections, which is not the catalogue's.
constexpr SettingsSection kFileOrder[] = {
    SettingsSection::General,  SettingsSection::View,     SettingsSection::Layout,
    SettingsSection::Interface, SettingsSection::Logging, SettingsSection::Security,
    SettingsSection::Services, SettingsSection::Imaging,  SettingsSection::Notifications,
};
constexpr int kSkeletonSectionCount = 7;

wxXmlNode* NewElement(const wxString& name)
{
    return new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, name);
}

}  // namespace

wxString SettingsFileParser::GetDefaultSettingsPath()
{
    return GetSettingsFolder() + kSettingsFileName;
}

bool SettingsFileParser::LoadSettings(const wxString& path, wxString* whyNot)
{
    const bool isDefault = path.empty() || path == GetDefaultSettingsPath();
    const wxString target = path.empty() ? GetDefaultSettingsPath() : path;
    wxLogNull noLog;

    wxXmlDocument document;
    const XmlLoadError error = LoadXmlDocumentFile(target, document, {kMaxXmlDepth, kSettingsFileLimit});
    if (error != XmlLoadError::None) {
        const wxString reason = DescribeXmlLoadError(error, kSettingsFileLimit);
        if (whyNot)
            *whyNot = reason;
        if (isDefault && SetDamagedFileAside(target, reason))
            CreateDefaultSettingsFile();
        return false;
    }

    ConfigManager& config = ConfigManager::Get();
    bool read = false;
    for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        for (SettingsSection section : kFileOrder) {
            if (child->GetName() == SettingsSectionName(section)) {
                ReadSettingsSection(child, config.GetKeys(section, SettingType::Bool),
                                    config.GetKeys(section, SettingType::Long), config.GetKeys(section, SettingType::Text));
                read = true;
                break;
            }
        }
    }
    if (!read && whyNot)
        *whyNot = wxGetTranslation("The file holds no Harbell settings.");
    return read;
}

void SettingsFileParser::ReadSettingsSection(const wxXmlNode* section, const std::vector<wxString>& boolKeys,
                                             const std::vector<wxString>& longKeys,
                                             const std::vector<wxString>& textKeys)
{
    ConfigManager& config = ConfigManager::Get();
    for (const wxXmlNode* group = section->GetChildren(); group; group = group->GetNext()) {
        if (group->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& groupName = group->GetName();
        const std::vector<wxString>* keys = groupName == "Ints"    ? &longKeys
                                            : groupName == "Bools"   ? &boolKeys
                                            : groupName == "Strings" ? &textKeys
                                                                     : nullptr;
        if (!keys)
            continue;
        for (const wxXmlNode* element = group->GetChildren(); element; element = element->GetNext()) {
            if (element->GetType() != wxXML_ELEMENT_NODE)
                continue;
            for (const wxString& key : *keys) {
                if (element->GetName() != key)
                    continue;
                const wxString value = element->GetAttribute(key, wxString());
                if (keys == &longKeys) {
                    config.SetSetting(key, DecodeStoredNumber(value));
                } else if (keys == &boolKeys) {
                    config.SetSetting(key, DecodeStoredBool(value));
                } else if (key == SettingKey::TempFolder && !IsAcceptableTempFolder(value)) {
                    // Its clean-up would otherwise empty a folder holding the user's own data.
                    HB_LOG_DEBUG(wxString::Format("Temp folder \"%s\" refused", value));
                } else {
                    config.SetSetting(key, value);
                }
            }
        }
    }
}

bool SettingsFileParser::SaveSettings(const wxString& path)
{
    const wxString target = path.empty() ? GetDefaultSettingsPath() : path;
    ConfigManager& config = ConfigManager::Get();

    wxXmlNode* root = NewElement("Settings");
    for (SettingsSection section : kFileOrder) {
        root->AddChild(WriteSettingsSection(SettingsSectionName(section), config.GetKeys(section, SettingType::Bool),
                                            config.GetKeys(section, SettingType::Long),
                                            config.GetKeys(section, SettingType::Text)));
    }
    wxXmlDocument document;
    document.SetRoot(root);
    return SaveXmlAtomically(document, target, 2);
}

wxXmlNode* SettingsFileParser::WriteSettingsSection(const wxString& name, const std::vector<wxString>& boolKeys,
                                                    const std::vector<wxString>& longKeys,
                                                    const std::vector<wxString>& textKeys)
{
    const ConfigManager& config = ConfigManager::Get();
    wxXmlNode* section = NewElement(name);

    wxXmlNode* bools = NewElement("Bools");
    for (const wxString& key : boolKeys) {
        wxXmlNode* element = NewElement(key);
        element->AddAttribute(key, EncodeStoredBool(config.GetBoolSetting(key, false)));
        bools->AddChild(element);
    }
    wxXmlNode* ints = NewElement("Ints");
    for (const wxString& key : longKeys) {
        wxXmlNode* element = NewElement(key);
        element->AddAttribute(key, EncodeStoredNumber(static_cast<std::int32_t>(config.GetLongSetting(key, 0))));
        ints->AddChild(element);
    }
    wxXmlNode* strings = NewElement("Strings");
    for (const wxString& key : textKeys) {
        if (key == SettingKey::EncryptedBackupPassword)
            continue;  // its home is the saved-password file, protected
        wxXmlNode* element = NewElement(key);
        element->AddAttribute(key, config.GetStringSetting(key, wxString()));
        strings->AddChild(element);
    }
    section->AddChild(bools);
    section->AddChild(ints);
    section->AddChild(strings);
    return section;
}

bool SettingsFileParser::CreateDefaultSettingsFile()
{
    wxXmlNode* root = NewElement("Settings");
    for (int i = 0; i < kSkeletonSectionCount; ++i)
        root->AddChild(NewElement(SettingsSectionName(kFileOrder[i])));
    wxXmlDocument document;
    document.SetRoot(root);
    return SaveXmlAtomically(document, GetDefaultSettingsPath(), 2);
}
