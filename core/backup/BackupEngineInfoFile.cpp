// The readers of a backup's information file (BackupEngine).

#include <algorithm>
#include <filesystem>
#include <functional>

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupInfoFile.h"
#include "core/backup/WorkFolder.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/XmlFile.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipEntryPath.h"
#include "platform/Clock.h"

namespace {

wxString LastComponent(const wxString& name)
{
    wxString text = name;
    text.Replace("\\", "/");
    if (text.EndsWith("/"))
        return wxString();  // a folder entry
    return text.AfterLast('/');
}

// Extracts the archive's information file into a work folder of its own and hands its
// root to `read`; false when there is no readable information file.
bool ReadInfoRoot(const wxString& archive, const std::function<void(const wxXmlNode& root)>& read)
{
    try {
        WorkFolder work;
        wxString extracted;
        if (!BackupEngine::ExtractFileFromBackup(archive, work.Path(), extracted))
            return false;
        wxXmlDocument document;
        if (!LoadXmlFile(extracted, document))
            return false;
        read(*document.GetRoot());
        return true;
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Cannot read the information file of %s: %s", archive, error.what()));
        return false;
    }
}

// The first child of `root` named `element` whose `attribute` is not empty.
wxString FirstAttribute(const wxXmlNode& root, const char* element, const char* attribute)
{
    for (const wxXmlNode* child = root.GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != element)
            continue;
        const wxString value = child->GetAttribute(attribute, wxString());
        if (!value.empty())
            return value;
    }
    return wxString();
}

}  // namespace

bool BackupEngine::ExtractFileFromBackup(const wxString& archive, const wxString& targetFolder,
                                         wxString& extractedPath)
{
    wxLogNull noToolkitMessages;
    const wxString target = WithTrailingSeparator(targetFolder);
    if (target.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(ToFsPath(target), error);

    ZipReader reader;
    if (!reader.Open(archive).Ok())
        return false;
    const ZipEntries entries = reader.Entries();
    // The backup's own information file is the entry at the archive's root; a user's file
    // of that name in a subfolder is only taken from archives that have none at the root.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index)
        order[index] = index;
    std::stable_partition(order.begin(), order.end(),
                          [&](std::size_t index) { return entries[index].name == kInfoFileName; });
    for (const std::size_t index : order) {
        if (LastComponent(entries[index].name) != kInfoFileName)
            continue;
        // Only the first information entry counts; a name that would lead outside the
        // target folder is refused by the reader and gives no file.
        const ZipStatus status = reader.ExtractEntryToFolder(index, target);
        if (!status.Ok()) {
            HB_LOG_DEBUG(wxString::Format("Cannot extract %s from %s: %s", entries[index].name, archive,
                                          status.detail));
            return false;
        }
        const auto path = SplitEntryPath(ToFsBytes(entries[index].name));
        if (!path)
            return false;
        extractedPath = target + FromFsBytes(path->Joined());
        return true;
    }
    return false;
}

wxString BackupEngine::BackupTypeFromBackup(const wxString& archive)
{
    wxString type;
    ReadInfoRoot(archive, [&](const wxXmlNode& root) { type = FirstAttribute(root, "BackupType", "Type"); });
    return type;
}

wxString BackupEngine::ParentBackup(const wxString& archive)
{
    wxString parent;
    ReadInfoRoot(archive,
                 [&](const wxXmlNode& root) { parent = FirstAttribute(root, "AssociatedParentBackup", "ParentBackup"); });
    return parent;
}

wxDateTime BackupEngine::CreationDateFromBackup(const wxString& archive)
{
    wxDateTime created = Clock::Get().Now();
    ReadInfoRoot(archive, [&](const wxXmlNode& root) {
        const wxXmlNode* lastDateTime = nullptr;
        for (const wxXmlNode* child = root.GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "DateTime")
                lastDateTime = child;
        if (!lastDateTime)
            return;
        for (const wxXmlNode* child = lastDateTime->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "BackupCreatedOn")
                continue;
            if (const auto date = ParseInfoDate(child->GetAttribute("Date", wxString())))
                created = *date;
            return;
        }
    });
    return created;
}
