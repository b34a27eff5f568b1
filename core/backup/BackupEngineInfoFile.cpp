// The readers of a backup's information file (BackupEngine).

#include <exception>
#include <filesystem>
#include <optional>

#include <wx/log.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupInfoFile.h"
#include "core/backup/InfoFileReader.h"
#include "core/backup/patch/PatchFormat.h"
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

// The archive's information file: the entry at its root; a user's file of that name in
// a subfolder only in archives that have none at the root (the first in archive order).
std::optional<std::size_t> InfoEntryIndex(const ZipReader& reader)
{
    if (const std::optional<std::size_t> root = reader.Find(kInfoFileName))
        return root;
    const ZipEntries entries = reader.Entries();
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (LastComponent(entries[index].name) == kInfoFileName)
            return index;
    return std::nullopt;
}

// The header values of the archive's information file, read as a stream: a backup of a
// million files is never held as a document tree. Nothing when there is no readable,
// well-formed information file, or its name would lead outside a folder it is put in.
std::optional<InfoFileContents> ReadInfoHeader(const wxString& archive)
try {
    ZipReader reader;
    if (!reader.Open(archive).Ok())
        return std::nullopt;
    const std::optional<std::size_t> index = InfoEntryIndex(reader);
    if (!index || !SplitEntryPath(ToFsBytes(reader.Entries()[*index].name)))
        return std::nullopt;
    return InfoFileReader::ReadHeader(reader, *index);
} catch (const std::exception& error) {
    HB_LOG_DEBUG(wxString::Format("Cannot read the information file of %s: %s", archive, error.what()));
    return std::nullopt;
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
    const std::optional<std::size_t> index = InfoEntryIndex(reader);
    if (!index)
        return false;
    const wxString name = reader.Entries()[*index].name;
    // A name that would lead outside the target folder is refused by the reader and
    // gives no file.
    const ZipStatus status = reader.ExtractEntryToFolder(*index, target);
    if (!status.Ok()) {
        HB_LOG_DEBUG(wxString::Format("Cannot extract %s from %s: %s", name, archive, status.detail));
        return false;
    }
    const auto path = SplitEntryPath(ToFsBytes(name));
    if (!path)
        return false;
    extractedPath = target + FromFsBytes(path->Joined());
    return true;
}

wxString BackupEngine::BackupTypeFromBackup(const wxString& archive)
{
    const std::optional<InfoFileContents> header = ReadInfoHeader(archive);
    return header ? header->Type : wxString();
}

wxString BackupEngine::ParentBackup(const wxString& archive)
{
    const std::optional<InfoFileContents> header = ReadInfoHeader(archive);
    return header ? header->Parent : wxString();
}

wxDateTime BackupEngine::CreationDateFromBackup(const wxString& archive)
{
    const std::optional<InfoFileContents> header = ReadInfoHeader(archive);
    if (header)
        if (const std::optional<wxDateTime> date = ParseInfoDate(header->CreatedOn))
            return *date;
    return Clock::Get().Now();
}
