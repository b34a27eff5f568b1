#include "core/app/UpdateChecker.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/backup/BackupEngine.h"
#include "core/common/Constants.h"
#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/common/Paths.h"
#include "core/common/Sha1.h"
#include "core/common/Utf8.h"
#include "core/common/xml/XmlLoader.h"
#include "core/settings/AtomicFile.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr const char* kUpdateManifest = "/updates/updates.xml";
constexpr const char* kTranslationsManifest = "/updates/translations.xml";
constexpr const char* kLanguages[][2] = {
    {"German", "de/de_DE.mo"}, {"French", "fr/fr_FR.mo"}, {"Italian", "it/it_IT.mo"}, {"Russian", "ru/ru_RU.mo"}};

std::int32_t Number(const wxXmlNode* node, const char* name)
{
    unsigned long value = 0;
    if (!node->GetAttribute(name).ToULong(&value) || value > 0x7fffffffUL)
        return 0;
    return static_cast<std::int32_t>(value);
}

// A manifest lists one update and a few catalogues: a few kilobytes.
constexpr std::uint64_t kManifestLimit = 1 << 20;

bool LoadXml(const std::string& xml, wxXmlDocument& document)
{
    return LoadXmlDocument(xml, document, {kMaxXmlDepth, kManifestLimit}) == XmlLoadError::None;
}

bool IsHexDigest(const std::string& text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string Sha1Hex(const std::string& bytes)
{
    Sha1 sha;
    return sha.HashText(bytes);
}

}  // namespace

std::string UpdateCheckerOptions::DefaultBaseAddress()
{
    const char* base = std::getenv("HARBELL_UPDATE_BASE");
    return base ? base : "";
}

UpdateChecker::UpdateChecker(UpdateCheckerOptions options) : m_Options(std::move(options))
{
    if (m_Options.userLocales.empty())
        m_Options.userLocales = GetDataFolder() + "locales/";
    if (m_Options.programLocales.empty())
        m_Options.programLocales = FromFsBytes(GetCatalogueFolder());
}

void UpdateChecker::CheckForUpdates()
{
    UpdateChecker copy = *this;
    StartDetachedThread("update check", [copy]() mutable { copy.RunUpdateCheck(); });
}

void UpdateChecker::CheckForTranslationUpdates()
{
    UpdateChecker copy = *this;
    StartDetachedThread("translations check", [copy]() mutable { copy.RunTranslationsCheck(); });
}

bool UpdateChecker::RunUpdateCheck()
{
    if (m_Options.baseAddress.empty())
        return false;
    std::string xml;
    const HttpsResult fetched = HttpsGetText(m_Options.baseAddress + kUpdateManifest, xml, m_Options.transfer);
    if (!fetched.Ok()) {
        HB_LOG_DEBUG(wxString::Format("Update manifest not read: %s", wxString::FromUTF8(fetched.message)));
        return false;
    }
    UpdateInfo info;
    if (!ParseUpdateManifest(xml, info)) {
        HB_LOG_DEBUG("Update manifest refused");
        return false;
    }
    if (info.m_Revision <= static_cast<std::int32_t>(BuildNumber))
        return false;
    BackupEngine::Get().m_UpdateQueue.Push(info);
    return true;
}

bool UpdateChecker::ParseUpdateManifest(const std::string& xml, UpdateInfo& info)
{
    wxXmlDocument document;
    if (!LoadXml(xml, document))
        return false;
    for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() == "FileVersion") {
            if (Number(child, "major") != 1 || Number(child, "minor") < 8)
                return false;
        } else if (child->GetName() == "Update") {
            for (const wxXmlNode* item = child->GetChildren(); item; item = item->GetNext()) {
                const wxString name = item->GetName();
                if (name == "Version") {
                    info.m_Major = Number(item, "major");
                    info.m_Minor = Number(item, "minor");
                    info.m_Build = Number(item, "build");
                    info.m_Revision = Number(item, "revision");
                    info.m_Status = item->GetAttribute("status").utf8_string();
                    info.m_Day = Number(item, "date");
                    info.m_Month = Number(item, "month");
                    info.m_Year = Number(item, "year");
                } else if (name == "Mirror") {
                    info.m_Mirrors.push_back(item->GetAttribute("updateurl"));
                } else if (name == "Size") {
                    info.m_PayloadSize = Number(item, "payload");
                    info.m_Sha256 = item->GetAttribute("sha256").Lower().utf8_string();
                } else if (name == "ReleaseNotes") {
                    info.m_Notes.push_back(item->GetAttribute("notes"));
                }
            }
        }
    }
    // Only an updater that can be checked before it runs is offered: an https address,
    // its size and its digest.
    if (info.m_Mirrors.empty() || !info.m_Mirrors.front().Lower().StartsWith("https://"))
        return false;
    return info.m_PayloadSize > 0 && IsHexDigest(info.m_Sha256, 64);
}

bool UpdateChecker::ParseTranslationsManifest(const std::string& xml, std::vector<TranslationEntry>& entries)
{
    wxXmlDocument document;
    if (!LoadXml(xml, document))
        return false;
    for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() == "FileVersion") {
            if (Number(child, "major") != 1 && Number(child, "minor") != 0)
                return false;
        } else if (child->GetName() == "Update") {
            for (const wxXmlNode* item = child->GetChildren(); item; item = item->GetNext())
                if (!CatalogFile(item->GetName()).empty())
                    entries.push_back({item->GetName(), item->GetAttribute("signature").utf8_string(),
                                       item->GetAttribute("url").utf8_string()});
        }
    }
    return !entries.empty();
}

wxString UpdateChecker::CatalogFile(const wxString& language)
{
    for (const auto& [name, file] : kLanguages)
        if (language == name)
            return file;
    return wxString();
}

int UpdateChecker::RunTranslationsCheck()
{
    if (m_Options.baseAddress.empty())
        return 0;
    std::string xml;
    const HttpsResult fetched = HttpsGetText(m_Options.baseAddress + kTranslationsManifest, xml, m_Options.transfer);
    std::vector<TranslationEntry> entries;
    if (!fetched.Ok() || !ParseTranslationsManifest(xml, entries))
        return 0;
    return InstallTranslations(entries);
}

int UpdateChecker::InstallTranslations(const std::vector<TranslationEntry>& entries)
{
    int replaced = 0;
    for (const auto& [language, file] : kLanguages) {
        // A catalogue is only replaced, never added: the user's copy when there is one,
        // else the one shipped with the program.
        const wxString user = m_Options.userLocales + file;
        const wxString shipped = FromFsBytes(CatalogueFilePath(ToFsBytes(m_Options.programLocales),
                                                               ToFsBytes(wxString(file).BeforeFirst('/')),
                                                               ToFsBytes(wxString(file).AfterFirst('/').BeforeLast('.'))));
        std::optional<std::string> current = ReadSmallFile(user, 64 << 20);
        if (!current)
            current = ReadSmallFile(shipped, 64 << 20);
        if (!current)
            continue;
        std::string digest = Sha1Hex(*current);
        for (const TranslationEntry& entry : entries) {
            if (entry.language != language || entry.signature == digest)
                continue;
            std::string catalog;
            if (!HttpsGetText(entry.url, catalog, m_Options.transfer).Ok())
                continue;
            if (Sha1Hex(catalog) != entry.signature) {
                HB_LOG_DEBUG(wxString::Format("Downloaded %s catalogue does not match its signature", language));
                continue;
            }
            wxFileName::Mkdir(GetFolderOfFile(user), 0700, wxPATH_MKDIR_FULL);
            if (WriteFileAtomically(user, catalog)) {
                digest = entry.signature;
                ++replaced;
            }
        }
    }
    return replaced;
}
