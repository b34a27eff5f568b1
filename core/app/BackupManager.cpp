#include "core/app/BackupManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/jobs/JobManager.h"
#include "core/remote/FtpAccountLogon.h"
#include "core/remote/ServicesManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/TestEngine.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"
#include "platform/Service.h"

namespace fs = std::filesystem;

namespace {

const wxString kMirror = "Mirror";
const wxString kFull = "Full";
const wxString kDifferential = "Differential";
const wxString kIncremental = "Incremental";

fs::path FsPath(const wxString& path)
{
    return fs::path(path.utf8_string()).lexically_normal();
}

}  // namespace

template <>
BackupUploads& Service<BackupUploads>::Default()
{
    static BackupUploads uploads;
    return uploads;
}

void BackupUploads::UploadToFtp(const Job& job, const wxString& path)
{
    ServicesManager::Get().UploadBackupToFtp(job, path, std::make_shared<Run>(RunKind::Upload, job.Title));
}

void BackupUploads::UploadToCloud(const Job& job, const wxString& path, StorageService service)
{
    ServicesManager::Get().UploadToService(job, path, job.Title, service,
                                           std::make_shared<Run>(RunKind::Upload, job.Title));
}

void BackupUploads::UploadToAll(const Job& job, const wxString& path)
{
    ServicesManager::Get().UploadBackupToAllServices(job, path, job.Title);
}

wxString EmptyBackupListReason(const BackupListPage& page)
{
    if (!page.Rows.empty())
        return wxString();
    if (page.JobTitle.empty())
        return _("Select a job to see its backups.");
    if (page.JobBackups == 0)
        return _("This job has no backups yet.");
    if (page.Range.IsAllTime())
        return wxString();  // past the last page: there is no range to blame
    const wxString first = ShownDate(page.Range.GetFirstDay());
    const wxString last = ShownDate(page.Range.GetLastDay());
    const bool oneDay = page.Range.GetFirstDay().IsSameDate(page.Range.GetLastDay());
    if (page.JobBackups == 1)
        return oneDay ? wxString::Format(_("The job's only backup was not made on %s."), first)
                      : wxString::Format(_("The job's only backup was not made between %s and %s."), first, last);
    return oneDay ? wxString::Format(wxPLURAL("None of the job's %zu backup was made on %s.",
                                              "None of the job's %zu backups was made on %s.", page.JobBackups),
                                     page.JobBackups, first)
                  : wxString::Format(wxPLURAL("None of the job's %zu backup was made between %s and %s.",
                                              "None of the job's %zu backups was made between %s and %s.",
                                              page.JobBackups),
                                     page.JobBackups, first, last);
}

wxString BackupDeletion::Problems() const
{
    wxString text;
    for (const auto& [path, reason] : Failed)
        text += wxString::Format(_("\"%s\" was not deleted: %s"), path, reason) + "\n";
    if (!CatalogueSaved)
        text += _("The list of the job's backups could not be updated; deleted backups may be listed again.") + "\n";
    text.Trim();
    return text;
}

template <>
BackupManager& Service<BackupManager>::Default()
{
    static BackupManager* instance = new BackupManager;
    return *instance;
}

BackupManager& BackupManager::Get()
{
    return Service<BackupManager>::Get();
}

// ---- Pages

int BackupManager::PageCount(std::size_t backups)
{
    return std::max<int>(1, static_cast<int>((backups + kPageSize - 1) / kPageSize));
}

BackupMap BackupManager::GetBackupsPage(const BackupMap& backups, int page)
{
    BackupMap slice;
    if (page < 1)
        return slice;
    const std::size_t first = static_cast<std::size_t>(page - 1) * kPageSize;
    std::size_t index = 0;
    for (const auto& [created, entry] : backups) {
        if (index >= first + kPageSize)
            break;
        if (index >= first)
            slice.emplace(created, entry);
        ++index;
    }
    return slice;
}

BackupMap BackupManager::FilterByRange(const BackupMap& backups, const DateRange& range)
{
    BackupMap kept;
    for (const auto& [created, entry] : backups)
        if (range.Contains(created))
            kept.emplace(created, entry);
    return kept;
}

BackupListPage BackupManager::BuildPage(const Job& job, int page, const DateRange& range)
{
    BackupListPage result;
    result.JobTitle = job.Title;
    result.JobBackups = job.Backups.size();
    result.Range = range;
    const BackupMap inRange = FilterByRange(job.Backups, range);
    result.PageCount = PageCount(inRange.size());
    result.Page = page >= 1 && page <= result.PageCount ? page : 1;
    for (const auto& [created, entry] : GetBackupsPage(inRange, result.Page))
        result.Rows.push_back({created, entry, NoteOf(job, entry.Path)});
    return result;
}

BackupEntry BackupManager::FindBackupEntry(const Job& job, const wxString& path)
{
    for (const auto& [created, entry] : job.Backups)
        if (entry.Path == path)
            return entry;
    return BackupEntry();
}

// ---- Refills

unsigned BackupManager::ShowJobBackups(const Job& job, int page)
{
    return StartRefill(job, page, m_Range);
}

void BackupManager::ShowJobBackupsNow(const Job& job)
{
    m_ShownJob = job;
    m_ShownRange = m_Range;
    BackupListPage page = BuildPage(job, 1, m_Range);
    page.Ticket = ++m_LastIssued;
    Deliver(std::move(page));
}

unsigned BackupManager::SetDateRange(const Job& job, const DateRange& range)
{
    m_Range = range;
    return StartRefill(job, 1, range);
}

bool BackupManager::PreviousPage()
{
    if (IsRefilling() || m_Shown.JobTitle.empty() || m_Shown.Page <= 1)
        return false;
    StartRefill(m_ShownJob, m_Shown.Page - 1, m_ShownRange);
    return true;
}

bool BackupManager::NextPage()
{
    if (IsRefilling() || m_Shown.JobTitle.empty() || m_Shown.Page >= m_Shown.PageCount)
        return false;
    StartRefill(m_ShownJob, m_Shown.Page + 1, m_ShownRange);
    return true;
}

void BackupManager::Clear()
{
    m_LastDelivered = m_LastIssued;
    m_ShownJob = Job();
    m_Shown = BackupListPage();
}

unsigned BackupManager::StartRefill(const Job& job, int page, const DateRange& range)
{
    const unsigned ticket = ++m_LastIssued;
    m_ShownJob = job;
    m_ShownRange = range;
    // The worker owns its own snapshot: the stored job may change while it runs.
    auto build = [snapshot = job, page, range, ticket] {
        BackupListPage built = BuildPage(snapshot, page, range);
        built.Ticket = ticket;
        GuiDispatcher::Get().Post([built = std::move(built)]() mutable { Get().Deliver(std::move(built)); });
    };
    if (!StartDetachedThread("backup list refill", build))
        build();
    return ticket;
}

void BackupManager::Deliver(BackupListPage page)
{
    if (page.Ticket <= m_LastDelivered)
        return;  // an older refill arriving late, or one the page no longer wants
    m_LastDelivered = page.Ticket;
    m_Shown = std::move(page);
    if (m_View)
        m_View->ShowBackupPage(m_Shown);
}

// ---- Menus

// Groups apart by separators: the backup's notes and copies, its restore and test, the
// views, and last the deletes.
std::vector<JobMenuItem> BackupManager::BackupMenu(const BackupEntry& entry)
{
    std::vector<JobMenuItem> items{MenuItem(7034, "Edit notes")};
    if (entry.Type != kMirror) {
        JobMenuItem upload = MenuItem(0, wxTRANSLATE("Upload to:"), "NotificationCloudUpload");
        upload.Children = {MenuItem(7036, "Dropbox"), MenuItem(7037, "pCloud"), MenuItem(7038, "Google Drive"),
                           MenuItem(7039, "Microsoft OneDrive"), MenuItem(7040, "FTP/FTPS")};
        items.push_back(upload);
        JobMenuItem history = MenuItem(7041, wxTRANSLATE("Upload history:"));
        const std::pair<const char*, bool> done[] = {{"Dropbox", entry.UploadedToDropbox},
                                                     {"pCloud", entry.UploadedToPCloud},
                                                     {"Google Drive", entry.UploadedToGoogleDrive},
                                                     {"Microsoft OneDrive", entry.UploadedToOneDrive},
                                                     {"FTP/FTPS", entry.UploadedToFTP}};
        for (const auto& [label, uploaded] : done)
            history.Children.push_back(MenuItem(wxID_ANY, label, uploaded ? "NotificationSuccess" : "NotificationError"));
        items.push_back(history);
        items.push_back(JobMenuItem{});
        items.push_back(MenuItem(7042, "Restore backup", entry.Type == kFull ? "RestoreBackup" : "CreateSmartBackup"));
        items.push_back(MenuItem(7043, "Test backup", "TestBackup"));
    }
    items.push_back(JobMenuItem{});
    items.push_back(MenuItem(7046, "Refresh", "RibbonRefreshBackups"));
    items.push_back(MenuItem(7045, "Find backup", "RibbonLocateBackup"));
    items.push_back(JobMenuItem{});
    items.push_back(MenuItem(7047, "Delete backup", "Delete"));
    items.push_back(JobMenuItem{});  // one slip from deleting one never deletes them all
    items.push_back(MenuItem(7049, "Delete all backups", "RibbonDeleteAllBackups2"));
    return items;
}

std::vector<JobMenuItem> BackupManager::BackupListMenu()
{
    return {MenuItem(7046, "Refresh", "Refresh"), MenuItem(7050, wxTRANSLATE("Import backups"), "Import"), JobMenuItem{},
            MenuItem(7049, "Delete all backups", "RibbonDeleteAllBackups2")};
}

std::vector<JobMenuItem> BackupManager::MultipleSelectionMenu()
{
    return {MenuItem(7044, wxTRANSLATE("Test selected backups"), "TestBackup"), JobMenuItem{},
            MenuItem(7048, wxTRANSLATE("Delete selected backups"), "Delete")};
}

std::vector<JobMenuItem> BackupManager::JobViewMenu()
{
    return {MenuItem(7051, "View details"), MenuItem(7052, wxTRANSLATE("View tests")), MenuItem(7053, "View reports")};
}

// ---- Notes

BackupNote BackupManager::StoredNoteOf(const Job& job, const wxString& path)
{
    return job.FindNoteOfBackup(path);
}

wxString BackupManager::NoteOf(const Job& job, const wxString& path)
{
    return StoredNoteOf(job, path).Note;
}

void BackupManager::SaveNote(const Job& job, const wxString& path, const wxDateTime& created, const wxString& text)
{
    BackupNote note;
    note.CreatedOn = FormatStoredDateTime(created);  // stored: one form in every language
    note.LastSaved = Clock::Get().Now();
    note.LastSaved.SetMillisecond(0);
    note.File = path;
    note.Note = text;
    Job copy = job;
    JobManager::Get().SetBackupNote(copy, note);
    BackupEngine::Get().SaveBackupNote(copy, note);
}

// ---- Deletion

std::vector<wxString> BackupManager::FindDependants(const Job& job, const std::vector<wxString>& paths)
{
    // A differential is built on the newest full before it, an incremental on the newest
    // backup of any kind but a mirror before it; so a chain runs, in date order, from its
    // backup up to the next backup that does not build on it.
    std::set<wxString> doomed(paths.begin(), paths.end());
    std::vector<wxString> dependants;
    const BackupEntry* full = nullptr;    // newest full so far
    const BackupEntry* parent = nullptr;  // newest non-mirror so far
    for (const auto& [created, entry] : job.Backups) {
        if (entry.Type == kMirror)
            continue;
        const BackupEntry* base = entry.Type == kDifferential ? full : entry.Type == kIncremental ? parent : nullptr;
        if (base && doomed.count(base->Path) && !doomed.count(entry.Path)) {
            doomed.insert(entry.Path);
            dependants.push_back(entry.Path);
        }
        if (entry.Type == kFull)
            full = &entry;
        parent = &entry;
    }
    return dependants;
}

wxString BackupManager::CheckDeletable(const wxString& backupFolder, const BackupEntry& entry)
{
    if (backupFolder.empty())
        return _("the job has no backup folder");
    const fs::path path = FsPath(entry.Path);
    const fs::path folder = FsPath(backupFolder);
    if (!path.is_absolute() || !folder.is_absolute())
        return _("it is not a full path");
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return _("it is outside the job's backup folder");
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    const fs::path realFolder = fs::weakly_canonical(folder, error);
    if (error || real != (realFolder / relative).lexically_normal() || fs::is_symlink(fs::symlink_status(path, error)))
        return _("it is reached through a link");
    const char* home = std::getenv("HOME");
    if (real == real.root_path() || (home && *home && real == fs::weakly_canonical(home, error)))
        return _("it is a root or home folder");
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::exists(status) && (entry.Type == kMirror) != fs::is_directory(status))
        return entry.Type == kMirror ? _("it is not a folder") : _("it is not a file");
    return wxString();
}

BackupDeletion BackupManager::DeleteBackups(const wxString& jobTitle, const std::vector<wxString>& paths)
{
    BackupDeletion outcome;
    Job job = JobManager::Get().GetJob(jobTitle);
    if (job.Title.empty())
        return outcome;
    const wxString folder = job.GetBackupLocation().empty() ? wxString() : job.GetBackupFolder();
    for (const wxString& path : paths) {
        const BackupEntry entry = FindBackupEntry(job, path);
        if (entry.Path.empty())
            continue;  // not (or no longer) a backup of the job
        if (const wxString refused = CheckDeletable(folder, entry); !refused.empty()) {
            outcome.Failed.emplace_back(path, refused);
            continue;
        }
        std::error_code error;
        const fs::path target = FsPath(path);
        if (entry.Type == kMirror)
            fs::remove_all(target, error);
        else
            fs::remove(target, error);
        std::error_code gone;
        if (error && fs::exists(fs::symlink_status(target, gone)))
            outcome.Failed.emplace_back(path, wxString::FromUTF8(error.message()));
        else
            outcome.Deleted.push_back(path);
    }
    if (!outcome.Deleted.empty()) {
        JobManager::Get().RemoveBackupEntries(job, outcome.Deleted);
        outcome.CatalogueSaved = BackupEngine::Get().RemoveBackupsFromCatalogue(job, outcome.Deleted);
    }
    for (const auto& [path, reason] : outcome.Failed)
        HB_LOG_DEBUG(wxString::Format("The backup \"%s\" was not deleted: %s", path, reason));
    return outcome;
}

// ---- Uploads

wxString BackupManager::MissingAccountNote(const Job& job, StorageService service)
{
    const bool set = service == StorageService::FTP ? IsFtpAccountSet(job.FTP)
                                                    : ServicesManager::IsCloudAccountComplete(job, service);
    if (set)
        return wxString();
    switch (service) {
    case StorageService::FTP: return _("Please select an FTP account for this job before uploading.");
    case StorageService::Dropbox: return _("Please select a Dropbox account for this job before uploading.");
    case StorageService::PCloud: return _("Please select a pCloud account for this job before uploading.");
    case StorageService::GoogleDrive: return _("Please select a Google Drive account for this job before uploading.");
    case StorageService::OneDrive: return _("Please select a One Drive account for this job before uploading.");
    default: return _("No account of this service is set up for this job.");
    }
}

bool BackupManager::Upload(const Job& job, const BackupEntry& entry, StorageService service)
{
    if (entry.Type == kMirror || entry.Path.empty() || !job.IsValid() || !MissingAccountNote(job, service).empty())
        return false;
    if (service == StorageService::FTP)
        BackupUploads::Get().UploadToFtp(job, entry.Path);
    else
        BackupUploads::Get().UploadToCloud(job, entry.Path, service);
    return true;
}

bool BackupManager::UploadToAllServices(const Job& job, const BackupEntry& entry)
{
    if (entry.Type == kMirror || entry.Path.empty() || !job.IsValid())
        return false;
    BackupUploads::Get().UploadToAll(job, entry.Path);
    return true;
}

// ---- Restore, test, locate

void BackupManager::Restore(const Job& job, const BackupEntry& entry)
{
    RestoreEngine& engine = RestoreEngine::Get();
    if (entry.Type == kFull)
        engine.RestoreFullBackup(job, entry.Path, RestoreEngine::MakeRun(job));
    else if (entry.Type == kDifferential)
        engine.RestoreDifferentialBackup(job, entry.Path, RestoreEngine::MakeRun(job));
    else if (entry.Type == kIncremental)
        engine.RestoreIncrementalBackup(job, entry.Path, RestoreEngine::MakeRun(job));
    else if (entry.Type == kMirror)
        Locate(entry.Path);  // a mirror is a plain folder: restoring it means showing it
}

bool BackupManager::Test(const Job& job, const BackupEntry& entry)
{
    if (entry.Type == kFull)
        TestEngine::Get().TestFullBackup(job, entry.Path, wxString(), TestEngine::MakeRun(job));
    else if (entry.Type == kDifferential)
        TestEngine::Get().TestDifferentialBackup(job, entry.Path, wxString(), TestEngine::MakeRun(job));
    else if (entry.Type == kIncremental)
        TestEngine::Get().TestIncrementalBackup(job, entry.Path, wxString(), TestEngine::MakeRun(job));
    else
        return false;
    return true;
}

bool BackupManager::TestSeveral(const Job& job, const std::vector<BackupEntry>& entries)
{
    BackupMap ordered;
    for (const BackupEntry& entry : entries) {
        const wxDateTime created = job.GetBackupDate(entry.Path);
        if (!created.IsValid())
            continue;  // the list shown is older than the job
        BackupEntry item;
        item.Path = entry.Path;
        item.Type = entry.Type;
        ordered[created] = item;
    }
    if (ordered.empty())
        return false;
    TestEngine::Get().PerformSelectedBackupsTest(ordered, job);
    return true;
}

bool BackupManager::Locate(const wxString& path)
{
    std::error_code error;
    if (path.empty() || !fs::exists(FsPath(path), error))
        return false;
    Launcher::Get().ShowInFolder(path.utf8_string());
    return true;
}
