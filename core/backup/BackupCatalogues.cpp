#include "core/backup/BackupEngine.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/FileLock.h"
#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/common/xml/XmlLoader.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/Logger.h"
#include "core/jobs/JobManager.h"
#include "core/settings/AtomicFile.h"
#include "platform/Clock.h"

namespace {

constexpr const char* kBackupsFile = "Backups.hbpb";
constexpr const char* kFailedBackupsFile = "FailedBackups.hfb";
constexpr const char* kBackupNotesFile = "BackupNotes.hbn";
constexpr const char* kDateFormat = "%Y-%m-%dT%H:%M:%S";
constexpr const char* kUnknownSize = "18446744073709551615";
constexpr const char* kMirrorType = "Mirror";

// The three catalogue kinds: file root and record element names.
struct CatalogueKind {
    const char* root;
    const char* record;
};
constexpr CatalogueKind kBackups{"Backups", "Backup"};
constexpr CatalogueKind kFailedBackups{"FailedBackups", "FailedBackup"};
constexpr CatalogueKind kBackupNotes{"BackupNotes", "Note"};

bool Exists(const wxString& path)
{
    std::error_code error;
    return std::filesystem::exists(ToFsPath(path), error);
}

bool WriteEmpty(const wxString& path, const char* root, wxString* reason = nullptr)
{
    wxXmlDocument document;
    document.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, root));
    return SaveXmlAtomically(document, path, 2, reason);
}

// The other processes' half of the catalogue lock (m_CatalogueLock is this process's):
// a lock file beside the catalogue file, so that another process's load-change-save
// never falls between this one's load and save. Readers that cannot take it read anyway.
bool LockCatalogueFile(FileLock& lock, const wxString& file, wxString* reason = nullptr)
{
    if (file.empty())
        return false;
    if (lock.Lock(file + ".lock", true, true))
        return true;
    HB_LOG_DEBUG(wxString::Format("The catalogue \"%s\" cannot be locked: %s", file, lock.Reason()));
    if (reason)
        *reason = lock.Reason();
    return false;
}

wxString Attribute(const wxXmlNode* node, const char* name)
{
    return node->GetAttribute(name, wxString());
}

void SetAttribute(wxXmlNode* node, const char* name, const wxString& value)
{
    while (node->DeleteAttribute(name)) {
    }
    node->AddAttribute(name, value);
}

wxDateTime ParseDate(const wxString& text)
{
    wxDateTime date;
    wxString::const_iterator end;
    if (text.empty() || !date.ParseFormat(text, kDateFormat, &end))
        return wxDateTime();
    return date;
}

wxString FormatCatalogueDate(const wxDateTime& date)
{
    return date.IsValid() ? date.Format(kDateFormat) : wxString();
}

// Complete record elements of a damaged document, in document order. A record cut
// off by the damage does not parse and is left out.
std::vector<wxXmlNode*> SalvageRecords(const std::string& text, const char* record)
{
    std::vector<wxXmlNode*> records;
    const std::string open = std::string("<") + record;
    const std::string close = std::string("</") + record + ">";
    std::size_t position = 0;
    while ((position = text.find(open, position)) != std::string::npos) {
        const std::size_t start = position;
        position += open.size();
        if (position >= text.size())
            break;
        const char next = text[position];
        if (next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '/' && next != '>')
            continue;
        char quote = 0;
        std::size_t end = position;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= text.size())
            break;
        std::size_t stop = end + 1;
        if (text[end - 1] != '/') {
            const std::size_t closing = text.find(close, stop);
            if (closing == std::string::npos)
                break;
            stop = closing + close.size();
        }
        const std::string fragment = text.substr(start, stop - start);
        wxXmlDocument single;
        if (LoadXmlDocument(fragment, single) == XmlLoadError::None && single.GetRoot()->GetName() == record) {
            wxXmlNode* node = single.DetachRoot();
            records.push_back(node);
        }
        position = stop;
    }
    return records;
}

// A free name beside the damaged file to keep it under.
wxString SetAsideName(const wxString& path)
{
    const wxString base = path + ".damaged-" + FormatTimestamp(Clock::Get().Now());
    wxString candidate = base;
    for (int i = 2; Exists(candidate); ++i)
        candidate = wxString::Format("%s-%d", base, i);
    return candidate;
}

}  // namespace

// Loads a catalogue file. A missing file is created empty when `create` is set. A file that
// does not parse is never emptied in place: it is renamed aside, its complete records are
// written into a fresh file, and the user is told (error notification).
static bool OpenCatalogue(const wxString& path, const CatalogueKind& kind, bool create, wxXmlDocument& document,
                          wxString* reason = nullptr)
{
    if (path.empty())
        return false;
    if (!Exists(path)) {
        if (!create)
            return false;
        if (!WriteEmpty(path, kind.root, reason))
            return false;
    }
    // One record a backup: no size limit, only the depth limit.
    if (LoadXmlDocumentFile(path, document, {kMaxXmlDepth, 0}) == XmlLoadError::None)
        return true;

    const std::optional<std::string> text = ReadSmallFile(path, 256u << 20);
    if (!text) {
        HB_LOG_DEBUG(wxString::Format("The catalogue \"%s\" cannot be read", path));
        if (reason)
            *reason = _("The catalogue cannot be read.");
        return false;
    }
    const std::vector<wxXmlNode*> records = SalvageRecords(*text, kind.record);
    const wxString aside = SetAsideName(path);
    std::error_code error;
    std::filesystem::rename(ToFsPath(path), ToFsPath(aside), error);
    if (error) {
        for (wxXmlNode* node : records)
            delete node;
        HB_LOG_DEBUG(wxString::Format("The damaged catalogue \"%s\" cannot be set aside: %s", path,
                                      wxString::FromUTF8(error.message())));
        if (reason)
            *reason = _("The catalogue is damaged and could not be repaired.");
        Logger::Get().AddNotification(
            NotificationType::Error,
            wxString::Format(wxGetTranslation("The backup catalogue \"%s\" is damaged and could not be repaired."), path));
        return false;
    }
    document = wxXmlDocument();
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, kind.root);
    document.SetRoot(root);
    // AddChild appends; keeping a tail pointer keeps document order without a quadratic walk.
    wxXmlNode* last = nullptr;
    for (wxXmlNode* node : records) {
        if (last)
            root->InsertChildAfter(node, last);
        else
            root->AddChild(node);
        last = node;
    }
    const bool saved = SaveXmlAtomically(document, path, 2, reason);
    Logger::Get().AddNotification(
        NotificationType::Error,
        wxString::Format(wxGetTranslation("The backup catalogue \"%s\" was damaged. It was kept as \"%s\"; %d "
                                          "records were recovered."),
                         path, aside, static_cast<int>(records.size())));
    return saved;
}

wxString BackupEngine::GetBackupsFilePath(const Job& job)
{
    const wxString folder = job.GetBackupsDataFolder();
    return folder.empty() ? wxString() : folder + kBackupsFile;
}

wxString BackupEngine::GetFailedBackupsFilePath(const Job& job)
{
    const wxString folder = job.GetFailedBackupsFolder();
    return folder.empty() ? wxString() : folder + kFailedBackupsFile;
}

wxString BackupEngine::GetBackupNotesFilePath(const Job& job)
{
    const wxString folder = job.GetNotesFolder();
    return folder.empty() ? wxString() : folder + kBackupNotesFile;
}

bool BackupEngine::CreateBackupsFile(const wxString& path)
{
    return WriteEmpty(path, kBackups.root);
}

bool BackupEngine::CreateFailedBackupsFile(const wxString& path)
{
    return WriteEmpty(path, kFailedBackups.root);
}

bool BackupEngine::CreateBackupNotesFile(const wxString& path)
{
    return WriteEmpty(path, kBackupNotes.root);
}

// ---- Loader

void BackupEngine::LoadBackupsAsync()
{
    try {
        m_ThreadFactory->Start([this] { LoadBackupsThread(); });
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("The backups loader cannot start: %s", wxString::FromUTF8(error.what())));
    }
}

void BackupEngine::LoadBackupsThread()
{
    const wxString activity = wxGetTranslation("Loading backups.");
    BackgroundOperation::Get().Add(activity);
    JobManager& jobs = JobManager::Get();
    for (const wxString& title : jobs.GetJobTitles()) {
        Job loaded = jobs.GetJob(title);
        LoadFailedBackups(loaded);
        LoadBackupNotes(loaded);
        LoadBackupInfo(loaded);

        // The job list takes changes record by record; records it holds already are
        // replaced (same date, same note) or skipped (same failed run), so loading twice
        // adds nothing.
        Job stored = jobs.GetJob(title);
        for (const auto& [created, entry] : loaded.Backups)
            jobs.SetBackupEntry(stored, created, entry.Path, entry.Type, entry.Size, entry.SyncStatus,
                                {entry.UploadedToDropbox, entry.UploadedToPCloud, entry.UploadedToGoogleDrive,
                                 entry.UploadedToOneDrive, entry.UploadedToFTP});
        for (const BackupNote& note : loaded.BackupNotes)
            jobs.SetBackupNote(stored, note);
        for (const auto& failed : loaded.FailedBackups)
            if (std::find(stored.FailedBackups.begin(), stored.FailedBackups.end(), failed) == stored.FailedBackups.end())
                jobs.AddRecentLog(stored, failed.first, failed.second);
    }
    BackgroundOperation::Get().Remove(activity);
    try {
        m_ThreadFactory->Start([] { JobManager::Get().LoadJobInfoTask(); });
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("The job information loader cannot start: %s", wxString::FromUTF8(error.what())));
    }
}

void BackupEngine::LoadFailedBackups(Job& job)
{
    job.FailedBackups.clear();
    const wxString path = GetFailedBackupsFilePath(job);
    std::lock_guard<std::mutex> guard(m_CatalogueLock);
    FileLock fileLock;
    LockCatalogueFile(fileLock, path);
    wxLogNull noToolkitMessages;
    wxXmlDocument document;
    if (!OpenCatalogue(path, kFailedBackups, false, document))
        return;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == kFailedBackups.record)
            job.AddRecentLog(Attribute(child, "type"), Attribute(child, "time"));
}

void BackupEngine::LoadBackupNotes(Job& job)
{
    job.BackupNotes.clear();
    const wxString path = GetBackupNotesFilePath(job);
    std::lock_guard<std::mutex> guard(m_CatalogueLock);
    FileLock fileLock;
    LockCatalogueFile(fileLock, path);
    wxLogNull noToolkitMessages;
    wxXmlDocument document;
    if (!OpenCatalogue(path, kBackupNotes, false, document))
        return;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != kBackupNotes.record)
            continue;
        BackupNote note;
        note.CreatedOn = Attribute(child, "createdon");
        note.File = Attribute(child, "file");
        note.Note = Attribute(child, "note");
        note.LastSaved = ParseDate(Attribute(child, "lastsaved"));
        job.AddBackupNote(note);
    }
}

void BackupEngine::LoadBackupInfo(Job& job)
{
    job.Backups.clear();
    const wxString path = GetBackupsFilePath(job);
    std::lock_guard<std::mutex> guard(m_CatalogueLock);
    FileLock fileLock;
    LockCatalogueFile(fileLock, path);
    wxLogNull noToolkitMessages;
    wxXmlDocument document;
    if (!OpenCatalogue(path, kBackups, false, document))
        return;
    bool measured = false;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != kBackups.record)
            continue;
        BackupEntry entry;
        entry.SyncStatus = Attribute(child, "SyncStatus");
        entry.UploadedToDropbox = StringToBool(Attribute(child, "UploadedToDropbox"));
        entry.UploadedToPCloud = StringToBool(Attribute(child, "UploadedToPCloud"));
        entry.UploadedToGoogleDrive = StringToBool(Attribute(child, "UploadedToGoogleDrive"));
        entry.UploadedToOneDrive = StringToBool(Attribute(child, "UploadedToOneDrive"));
        entry.UploadedToFTP = StringToBool(Attribute(child, "UploadedToFTP"));
        entry.Path = Attribute(child, "Path");
        entry.Type = Attribute(child, "Type");
        const wxDateTime date = ParseDate(Attribute(child, "Date"));
        const wxString size = Attribute(child, "Size");
        if (entry.Path.empty() || entry.Type.empty() || !date.IsValid())
            continue;

        std::error_code error;
        const bool mirror = entry.Type == kMirrorType;
        if (mirror) {
            if (!std::filesystem::is_directory(ToFsPath(entry.Path), error))
                continue;
            entry.UploadedToDropbox = entry.UploadedToPCloud = entry.UploadedToGoogleDrive = false;
            entry.UploadedToOneDrive = entry.UploadedToFTP = false;
        } else if (!std::filesystem::is_regular_file(ToFsPath(entry.Path), error)) {
            continue;
        }

        if (!size.empty() && size != kUnknownSize) {
            entry.Size = StringToUInt64(size);
        } else {
            if (mirror) {
                uint64_t files = 0;
                entry.Size = GetFolderSize(WithTrailingSeparator(entry.Path), files);
            } else {
                const int64_t bytes = GetFileSize(entry.Path);
                entry.Size = bytes < 0 ? 0 : static_cast<uint64_t>(bytes);
            }
            SetAttribute(child, "Size", NumberToString(entry.Size));
            measured = true;
        }
        job.Backups[date] = entry;
    }
    // Only a measured size changes the file; an unchanged catalogue is not rewritten.
    if (measured && !SaveXmlAtomically(document, path, 2))
        HB_LOG_DEBUG(wxString::Format("The measured sizes could not be saved in \"%s\"", path));
}

// ---- Writers

CatalogueResult BackupEngine::SaveBackupInfo(const Job& job, const wxDateTime& created, const wxString& path,
                                             const wxString& type, std::uint64_t size, const wxString& syncStatus,
                                             bool uploadedToDropbox, bool uploadedToPCloud, bool uploadedToGoogleDrive,
                                             bool uploadedToOneDrive, bool uploadedToFTP)
{
    CatalogueResult result;
    const wxString file = GetBackupsFilePath(job);
    const auto failed = [&](const wxString& reason) {
        HB_LOG_DEBUG(wxString::Format("The backup \"%s\" could not be recorded in \"%s\": %s", path, file, reason));
        result.reason = reason;
        return result;
    };
    if (file.empty())
        return failed(_("The job's data folder is not available."));
    std::lock_guard<std::mutex> guard(m_CatalogueLock);
    FileLock fileLock;
    wxString reason;
    if (!LockCatalogueFile(fileLock, file, &reason))
        return failed(reason);
    wxLogNull noToolkitMessages;
    wxXmlDocument document;
    if (!OpenCatalogue(file, kBackups, true, document, &reason))
        return failed(reason.empty() ? wxString(_("The catalogue cannot be read.")) : reason);

    // A record of the same time holding another backup (a run of the same second,
    // perhaps in another process) would hide this one when the catalogue is loaded, so
    // this one takes the next free second. One of the same backup (a mirror updated in
    // place) is meant to be replaced by it.
    std::set<wxString> taken;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == kBackups.record &&
            Attribute(child, "Path") != path)
            taken.insert(Attribute(child, "Date"));
    wxDateTime date = created;
    while (date.IsValid() && taken.count(FormatCatalogueDate(date)))
        date += wxTimeSpan::Seconds(1);

    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, kBackups.record);
    node->AddAttribute("Path", path);
    node->AddAttribute("Type", type);
    node->AddAttribute("SyncStatus", syncStatus);
    node->AddAttribute("UploadedToDropbox", BoolToString(uploadedToDropbox));
    node->AddAttribute("UploadedToPCloud", BoolToString(uploadedToPCloud));
    node->AddAttribute("UploadedToGoogleDrive", BoolToString(uploadedToGoogleDrive));
    node->AddAttribute("UploadedToOneDrive", BoolToString(uploadedToOneDrive));
    node->AddAttribute("UploadedToFTP", BoolToString(uploadedToFTP));
    node->AddAttribute("Date", FormatCatalogueDate(date));
    node->AddAttribute("Size", NumberToString(size));
    document.GetRoot()->AddChild(node);
    if (!SaveXmlAtomically(document, file, 2, &reason))
        return failed(reason);
    result.ok = true;
    result.date = date;
    return result;
}

void BackupEngine::UpdateBackupSyncStatus(Job& job, const wxString& path, StorageService service)
{
    static const char* const kFlags[] = {nullptr, "UploadedToDropbox", "UploadedToPCloud", "UploadedToGoogleDrive",
                                         "UploadedToOneDrive", "UploadedToFTP"};
    const int code = static_cast<int>(service);
    if (code < 0 || code > 5)
        return;
    const wxString file = GetBackupsFilePath(job);
    {
        std::lock_guard<std::mutex> guard(m_CatalogueLock);
        FileLock fileLock;
        if (!LockCatalogueFile(fileLock, file))
            return;
        wxLogNull noToolkitMessages;
        if (!Exists(file))
            return;
        wxXmlDocument document;
        if (!OpenCatalogue(file, kBackups, false, document))
            return;
        for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != kBackups.record)
                continue;
            const wxString recorded = Attribute(child, "Path");
            const wxString type = Attribute(child, "Type");
            std::error_code error;
            if (recorded.empty() || type.empty() || !ParseDate(Attribute(child, "Date")).IsValid() ||
                type == kMirrorType || recorded != path ||
                !std::filesystem::is_regular_file(ToFsPath(recorded), error))
                continue;
            while (child->DeleteAttribute("SyncStatus")) {
            }
            if (code == 0) {
                child->AddAttribute("SyncStatus", "Local");
            } else {
                while (child->DeleteAttribute(kFlags[code])) {
                }
                child->AddAttribute("SyncStatus", "Remote");
                child->AddAttribute(kFlags[code], "1");
            }
        }
        if (!SaveXmlAtomically(document, file, 2)) {
            HB_LOG_DEBUG(wxString::Format("The upload of \"%s\" could not be recorded in \"%s\"", path, file));
            return;
        }
    }

    JobManager& jobs = JobManager::Get();
    if (!jobs.HasJob(job.Title))
        return;
    Job stored = jobs.GetJob(job.Title);
    for (const auto& [created, entry] : stored.Backups) {
        if (entry.Path != path)
            continue;
        stored.SetBackupSyncStatus(path, service);
        const BackupEntry& changed = stored.Backups[created];
        jobs.SetBackupEntry(job, created, changed.Path, changed.Type, changed.Size, changed.SyncStatus,
                            {changed.UploadedToDropbox, changed.UploadedToPCloud, changed.UploadedToGoogleDrive,
                             changed.UploadedToOneDrive, changed.UploadedToFTP});
        break;
    }
}

void BackupEngine::SaveFailedBackup(const Job& job, const wxString& type, const wxString& time)
{
    const wxString file = GetFailedBackupsFilePath(job);
    std::lock_guard<std::mutex> guard(m_CatalogueLock);
    FileLock fileLock;
    if (!LockCatalogueFile(fileLock, file))
        return;
    wxLogNull noToolkitMessages;
    wxXmlDocument document;
    if (!OpenCatalogue(file, kFailedBackups, true, document))
        return;
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, kFailedBackups.record);
    node->AddAttribute("type", type);
    node->AddAttribute("time", time);
    document.GetRoot()->AddChild(node);
    if (!SaveXmlAtomically(document, file, 2))
        HB_LOG_DEBUG(wxString::Format("The failed run \"%s\" could not be recorded in \"%s\"", time, file));
}

void BackupEngine::SaveBackupNote(const Job& job, BackupNote note)
{
    const wxString file = GetBackupNotesFilePath(job);
    std::lock_guard<std::mutex> guard(m_CatalogueLock);
    FileLock fileLock;
    if (!LockCatalogueFile(fileLock, file))
        return;
    wxLogNull noToolkitMessages;
    wxXmlDocument document;
    if (!OpenCatalogue(file, kBackupNotes, true, document))
        return;
    wxXmlNode* found = nullptr;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child && !found; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == kBackupNotes.record &&
            Attribute(child, "file") == note.File)
            found = child;
    if (found) {
        // A note belongs to its backup's path; the date text is only what the list showed.
        SetAttribute(found, "createdon", note.CreatedOn);
        while (found->DeleteAttribute("note")) {
        }
        while (found->DeleteAttribute("lastsaved")) {
        }
    } else {
        found = new wxXmlNode(wxXML_ELEMENT_NODE, kBackupNotes.record);
        found->AddAttribute("file", note.File);
        found->AddAttribute("createdon", note.CreatedOn);
        document.GetRoot()->AddChild(found);
    }
    found->AddAttribute("note", note.Note);
    found->AddAttribute("lastsaved", FormatCatalogueDate(note.LastSaved));
    if (!SaveXmlAtomically(document, file, 2))
        HB_LOG_DEBUG(wxString::Format("The note on \"%s\" could not be saved in \"%s\"", note.File, file));
}

namespace {

bool EditCatalogue(std::mutex& lock, const wxString& file, const CatalogueKind& kind,
                   const std::function<bool(wxXmlDocument&)>& edit)
{
    std::lock_guard<std::mutex> guard(lock);
    wxLogNull noToolkitMessages;
    if (file.empty() || !Exists(file))
        return true;
    FileLock fileLock;
    if (!LockCatalogueFile(fileLock, file))
        return false;
    wxXmlDocument document;
    if (!OpenCatalogue(file, kind, false, document))
        return false;
    if (!edit(document) || SaveXmlAtomically(document, file, 2))
        return true;
    HB_LOG_DEBUG(wxString::Format("The catalogue \"%s\" could not be rewritten", file));
    return false;
}

// Moves every `attribute` of the records below `oldFolder` to `newFolder`; true when one moved.
bool MovePathAttributes(wxXmlDocument& document, const char* record, const char* attribute,
                        const wxString& oldFolder, const wxString& newFolder)
{
    bool changed = false;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != record)
            continue;
        const wxString path = Attribute(child, attribute);
        if (path.StartsWith(oldFolder)) {
            SetAttribute(child, attribute, newFolder + path.Mid(oldFolder.length()));
            changed = true;
        }
    }
    return changed;
}

}  // namespace

bool BackupEngine::EditBackupsCatalogue(const Job& job, const std::function<bool(wxXmlDocument&)>& edit)
{
    return EditCatalogue(m_CatalogueLock, GetBackupsFilePath(job), kBackups, edit);
}

bool BackupEngine::EditNotesCatalogue(const Job& job, const std::function<bool(wxXmlDocument&)>& edit)
{
    return EditCatalogue(m_CatalogueLock, GetBackupNotesFilePath(job), kBackupNotes, edit);
}

bool BackupEngine::MoveBackupFolderRecords(const Job& job, const wxString& oldFolder, const wxString& newFolder)
{
    if (oldFolder.empty() || newFolder.empty())
        return false;
    const bool backups = EditBackupsCatalogue(job, [&](wxXmlDocument& document) {
        return MovePathAttributes(document, kBackups.record, "Path", oldFolder, newFolder);
    });
    const bool notes = EditNotesCatalogue(job, [&](wxXmlDocument& document) {
        return MovePathAttributes(document, kBackupNotes.record, "file", oldFolder, newFolder);
    });
    return backups && notes;
}

bool BackupEngine::RenameBackupInCatalogue(const Job& job, const wxString& oldPath, const wxString& newPath,
                                           std::uint64_t newSize)
{
    return EditBackupsCatalogue(job, [&](wxXmlDocument& document) {
        for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == kBackups.record &&
                Attribute(child, "Path") == oldPath) {
                SetAttribute(child, "Path", newPath);
                SetAttribute(child, "Size", NumberToString(newSize));
                return true;
            }
        }
        return false;
    });
}

bool BackupEngine::RemoveBackupsFromCatalogue(const Job& job, const std::vector<wxString>& paths)
{
    return EditBackupsCatalogue(job, [&](wxXmlDocument& document) {
        bool changed = false;
        for (wxXmlNode* child = document.GetRoot()->GetChildren(); child;) {
            wxXmlNode* next = child->GetNext();
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == kBackups.record &&
                std::find(paths.begin(), paths.end(), Attribute(child, "Path")) != paths.end()) {
                document.GetRoot()->RemoveChild(child);
                delete child;
                changed = true;
            }
            child = next;
        }
        return changed;
    });
}

// ---- Newest backup

wxString BackupEngine::FindLastBackup(const Job& job, const wxString& type, bool any)
{
    const BackupEntry* newest = nullptr;
    // The map is ordered by ascending date: the last candidate is the newest.
    for (const auto& [created, entry] : job.Backups) {
        if (any ? entry.Type == kMirrorType : entry.Type != type)
            continue;
        newest = &entry;
    }
    return newest ? newest->Path : wxString();
}
