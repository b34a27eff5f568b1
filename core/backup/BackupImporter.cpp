#include "core/backup/BackupImporter.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupInfoFile.h"
#include "core/common/Constants.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/common/xml/XmlLoader.h"
#include "core/common/zip/ZipWriter.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedBackupPassword.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultLevel = 6;  // zlib's default, for the rewritten information entry

// A scratch folder that is removed, with everything in it, when it goes out of scope.
class ScratchFolder {
public:
    ScratchFolder() { CreateTempWorkFolder(m_path); }
    ~ScratchFolder() { RemoveFolderTree(m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const wxString& Path() const { return m_path; }

private:
    wxString m_path;
};

bool EndsWithAes(const wxString& path)
{
    return path.EndsWith(".aes");  // case-sensitive: "A.ZIP.AES" is taken for a plain archive
}

// The last component of a path written with '/' or '\' between components.
wxString BaseName(const wxString& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == wxString::npos ? path : path.Mid(cut + 1);
}

// What an information document says about its backup, rewritten for the job.
struct InfoDocument {
    wxString type;
    std::optional<wxDateTime> created;
};

// Reads the type and the creation date and rewrites the sources and the parent for the
// job and `folder`. Nothing when the document cannot be used.
std::optional<InfoDocument> RewriteInfo(wxXmlDocument& document, const Job& job, const wxString& folder)
{
    wxXmlNode* root = document.GetRoot();
    if (!root)
        return std::nullopt;
    InfoDocument info;
    std::vector<wxXmlNode*> sources;
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        if (name == "BackupType" || name == "JobType") {
            info.type = child->GetAttribute("Type");
            if (info.type.empty())
                return std::nullopt;
        } else if (name == "DateTime") {
            for (wxXmlNode* date = child->GetChildren(); date; date = date->GetNext()) {
                if (date->GetType() != wxXML_ELEMENT_NODE ||
                    (date->GetName() != "BackupCreatedOn" && date->GetName() != "JobCreationDate"))
                    continue;
                const wxString text = date->GetAttribute("Date");
                info.created = ParseInfoDate(text);
                if (!info.created || FormatInfoDate(*info.created) != text)  // the whole value
                    return std::nullopt;
                break;
            }
        } else if (name == "BackupSource" || name == "JobSource") {
            sources.push_back(child);
        } else if (name == "AssociatedParentBackup") {
            wxString parent = child->GetAttribute("ParentBackup");
            if (EndsWithAes(parent))
                parent.RemoveLast(4);
            child->DeleteAttribute("ParentBackup");
            child->AddAttribute("ParentBackup", folder + BaseName(parent));
        }
    }
    for (wxXmlNode* old : sources) {
        root->RemoveChild(old);
        delete old;
    }
    auto* backupSource = new wxXmlNode(wxXML_ELEMENT_NODE, "BackupSource");
    for (const SourceEntry& entry : job.BackupSources) {
        auto* source = new wxXmlNode(wxXML_ELEMENT_NODE, "Source");
        source->AddAttribute("Type", GetSourceKindText(entry.Type));
        source->AddAttribute("Path", entry.Path);
        backupSource->AddChild(source);
    }
    root->AddChild(backupSource);
    return info;
}

// The job's record of `path` in the job list, if it has one.
std::optional<BackupEntry> RecordOf(const wxString& title, const wxString& path)
{
    for (const auto& [created, entry] : JobManager::Get().GetJob(title).Backups)
        if (entry.Path == path)
            return entry;
    return std::nullopt;
}

bool SameFile(const wxString& a, const wxString& b)
{
    std::error_code error;
    return fs::equivalent(ToFsPath(a), ToFsPath(b), error);
}

bool Exists(const wxString& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(ToFsPath(path), error));
}

void RemoveFile(const wxString& path)
{
    std::error_code error;
    fs::remove(ToFsPath(path), error);
}

}  // namespace

BackupImporter::BackupImporter(const Job& job, const wxString& destinationFolder)
    : m_Job(job), m_Folder(WithTrailingSeparator(destinationFolder))
{
}

bool BackupImporter::Fail(const wxString& message) const
{
    Logger::Get().AddNotification(NotificationType::Error, message);
    return false;
}

std::size_t BackupImporter::ImportAll(const std::vector<wxString>& paths, ImportObserver& observer)
{
    std::size_t imported = 0;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        observer.OnArchiveStarted(index, paths[index]);
        if (ImportOne(paths[index])) {
            ++imported;
            observer.OnArchiveImported(index, paths[index]);
        }
    }
    return imported;
}

bool BackupImporter::ImportOne(const wxString& chosen)
{
    wxLogNull noToolkitMessages;
    const wxString failed = wxString::Format(_("Import Error: Failed to import: \"%s\"."), chosen);
    ScratchFolder work;  // the decrypted copy, the entries on their way and the information file
    wxString source = chosen;
    if (EndsWithAes(chosen)) {
        const SavedBackupPassword password = SavedBackupPassword::Read();
        if (password.empty())
            return Fail(wxString::Format(
                _("Import Error: \"%s\" is encrypted and no backup password is saved. Save it in the options first."),
                BaseName(chosen)));
        source = work.Path() + BaseName(chosen).RemoveLast(4);
        const AesCryptStatus status = AESCryptWorkerThreads::DecryptFile(chosen, source, password.Text());
        if (!status.Ok()) {
            HB_LOG_DEBUG(status.detail);
            if (status.code == AesCryptError::WrongPassword || status.code == AesCryptError::WrongPasswordOrDamaged)
                Logger::Get().AddNotification(NotificationType::Error, status.message);
            return Fail(wxString::Format(_("Import Error: Failed to decrypt: \"%s\"."), BaseName(chosen)));
        }
    }
    const wxString target = m_Folder + BaseName(source);

    ZipReader reader;
    if (!reader.Open(source).Ok())
        return Fail(failed);
    const std::optional<std::size_t> infoIndex = reader.Find(BackupInfoFileName);
    if (!infoIndex)
        return Fail(failed);
    const wxString infoPath = work.Path() + BackupInfoFileName;
    if (!reader.ExtractEntryToFile(*infoIndex, infoPath).Ok())
        return Fail(failed);
    wxXmlDocument document;
    if (LoadXmlDocumentFile(infoPath, document, {kMaxXmlDepth, 0}) != XmlLoadError::None)
        return Fail(failed);
    const std::optional<InfoDocument> info = RewriteInfo(document, m_Job, m_Folder);
    // Type and date are known before anything is written, so no archive is left unrecorded.
    if (!info || info->type.empty() || !info->created)
        return Fail(failed);

    const bool inPlace = SameFile(chosen, target) || SameFile(source, target);
    bool wroteTarget = false;
    if (!inPlace && Exists(target)) {
        // Only the same backup (type and creation date) may stand under the name already.
        const wxDateTime created = BackupEngine::CreationDateFromBackup(target);
        if (BackupEngine::BackupTypeFromBackup(target) != info->type || !created.IsValid() ||
            created.GetValue() != info->created->GetValue())
            return Fail(wxString::Format(
                _("Import Error: \"%s\" was not imported: a different backup of that name is in the job's "
                  "backup folder."),
                chosen));
        if (RecordOf(m_Job.Title, target))
            return true;  // imported before and recorded once
    } else {
        if (!SaveXmlAtomically(document, infoPath, 2))
            return Fail(failed);
        std::error_code error;
        fs::create_directories(ToFsPath(m_Folder), error);
        const wxString part = m_Folder + "." + BaseName(target) + "." + RandomLetters(12) + ".import";
        ZipWriterOptions options;
        options.exclusive = true;
        ZipWriter writer(options);
        if (!writer.Open(part).Ok())
            return Fail(failed);
        // Entries pass through a work file one at a time: memory stays bounded and stored
        // entries stay stored.
        const wxString entryFile = work.Path() + "entry";
        bool complete = true;
        for (std::size_t index = 0; index < reader.Entries().size() && complete; ++index) {
            const ZipEntry& entry = reader.Entries()[index];
            if (index == *infoIndex || entry.name == BackupInfoFileName)
                continue;
            if (entry.isFolder) {
                complete = writer.AddFolder(entry.name, entry.time).Ok();
                continue;
            }
            complete = reader.ExtractEntryToFile(index, entryFile).Ok() &&
                       writer.AddFile(entry.name, entryFile, entry.method == 0 ? 0 : m_Job.ArchiveCompressionLevel,
                                      entry.time)
                           .Ok() &&
                       writer.Flush().Ok();
            RemoveFile(entryFile);
        }
        complete = complete && writer.AddFile(BackupInfoFileName, infoPath, kDefaultLevel, wxDateTime::Now()).Ok() &&
                   writer.Flush().Ok();
        for (const ZipEntryResult& result : writer.TakeResults())
            complete = complete && result.status.Ok();
        reader.Close();
        if (!complete || !writer.Close().Ok()) {
            RemoveFile(part);
            return Fail(failed);
        }
        // A new name is taken with link(), which never replaces a file that appeared meanwhile.
        bool committed = false;
        if (inPlace)
            committed = ::rename(ToFsPath(part).c_str(), ToFsPath(target).c_str()) == 0;
        else
            committed = ::link(ToFsPath(part).c_str(), ToFsPath(target).c_str()) == 0;
        RemoveFile(part);
        if (!committed)
            return Fail(failed);
        wroteTarget = !inPlace;
        if (inPlace && RecordOf(m_Job.Title, target))
            return true;
    }

    const int64_t size = GetFileSize(target);
    const CatalogueResult recorded =
        BackupEngine::Get().SaveBackupInfo(m_Job, *info->created, target, info->type,
                                           static_cast<std::uint64_t>(std::max<int64_t>(size, 0)), kSyncStatusLocal,
                                           false, false, false, false, false);
    if (!recorded.ok) {
        if (wroteTarget)
            RemoveFile(target);
        HB_LOG_DEBUG(recorded.reason);
        return Fail(failed);
    }
    JobManager::Get().SetBackupEntry(m_Job, recorded.date, target, info->type,
                                     static_cast<std::uint64_t>(std::max<int64_t>(size, 0)), kSyncStatusLocal,
                                     std::vector<bool>(5, false));
    return true;
}
