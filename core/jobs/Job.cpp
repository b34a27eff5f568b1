#include "core/jobs/Job.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/PrivateFolder.h"
#include "core/common/Utf8.h"
#include "core/foundation/ListHints.h"
#include "core/jobs/BackupRequestQueues.h"
#include "core/jobs/CommandText.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobTitle.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"
#include "platform/NetworkStatus.h"

namespace fs = std::filesystem;

namespace {

const wxChar kInfoFileName[] = wxT(".harbellinfo");
const wxChar kMirrorType[] = wxT("Mirror");

wxString WithSeparator(const wxString& path)
{
    return WithTrailingSeparator(path);
}

// A per-job folder under one of the data folders; the title must be one plain name.
wxString JobDataFolder(const wxString& base, const wxString& title)
{
    if (!IsValidJobTitle(title)) {
        HB_LOG_DEBUG(wxString::Format("Refused a per-job folder for the unsafe title \"%s\"", title));
        return {};
    }
    const wxString folder = base + title + kPathSeparator;
    CreatePrivateFolder(folder);
    return folder;
}

bool IsMirror(const BackupEntry& entry)
{
    return entry.Type == kMirrorType;
}

bool BackupExists(const BackupEntry& entry)
{
    std::error_code error;
    const fs::path path = ToFsPath(entry.Path);
    return IsMirror(entry) ? fs::is_directory(path, error) : fs::is_regular_file(path, error);
}

// A recursive delete of a catalogue path never reaches a file-system root or the home folder.
bool IsSafeToRemoveTree(const fs::path& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    if (error || canonical.empty() || canonical == canonical.root_path())
        return false;
    if (const char* home = std::getenv("HOME"); home && *home && canonical == fs::weakly_canonical(home, error))
        return false;
    return true;
}

void DeleteBackupOnDisk(const BackupEntry& entry)
{
    std::error_code error;
    const fs::path path = ToFsPath(entry.Path);
    if (entry.Path.empty())
        return;
    if (IsMirror(entry)) {
        if (fs::is_directory(fs::symlink_status(path, error)) && !IsSafeToRemoveTree(path)) {
            HB_LOG_DEBUG(wxString::Format("Refused to delete the mirror backup folder \"%s\"", entry.Path));
            return;
        }
        fs::remove_all(path, error);
    } else {
        fs::remove(path, error);
    }
}

// The active schedule whose next run comes first, with its own activity. Runs still
// ahead (or due now) win over runs that have passed; of equal times the first in the
// job's order wins (backup schedules before test schedules).
struct PlannedActivity {
    bool Found = false;
    ActivityType Type = ActivityType::None;
    wxDateTime Time;
};

ActivityType ActivityOfBackupSchedule(int scheduleType)
{
    switch (scheduleType) {
    case 0:
        return ActivityType::Full;
    case 1:
        return ActivityType::Differential;
    case 2:
        return ActivityType::Incremental;
    case 3:
        return ActivityType::Mirror;
    default:
        return ActivityType::None;
    }
}

PlannedActivity PlanNextActivity(const Job& job, const wxDateTime& now)
{
    PlannedActivity ahead;
    PlannedActivity passed;
    PlannedActivity first;  // the first candidate in order, for a job none of whose schedules has a next run
    const long long nowMs = now.IsValid() ? now.GetValue().GetValue() : LLONG_MIN;

    auto offer = [&](ActivityType type, const Schedule& schedule) {
        const wxDateTime time = now.IsValid() ? schedule.GetNextRunTime(now) : wxDateTime(wxInvalidDateTime);
        if (!first.Found)
            first = {true, type, time};
        if (!time.IsValid())
            return;
        const long long ms = time.GetValue().GetValue();
        PlannedActivity& slot = ms >= nowMs ? ahead : passed;
        if (!slot.Found || ms < slot.Time.GetValue().GetValue())
            slot = {true, type, time};
    };
    for (const BackupSchedule& schedule : job.BackupSchedules) {
        const ActivityType type = ActivityOfBackupSchedule(schedule.ScheduleType);
        if (schedule.IsActive() && type != ActivityType::None)
            offer(type, schedule);
    }
    for (const TestSchedule& schedule : job.TestSchedules)
        if (schedule.IsActive())
            offer(ActivityType::Test, schedule);
    if (ahead.Found)
        return ahead;
    if (passed.Found)
        return passed;
    return first;
}

BackupSchedule FirstActiveOfType(const Job& job, int scheduleType)
{
    for (const BackupSchedule& schedule : job.BackupSchedules)
        if (schedule.IsActive() && schedule.ScheduleType == scheduleType)
            return schedule;
    return BackupSchedule();
}

}  // namespace

// ---- Copy and assignment

Job::Job(const Job& other) : JobFields(other)
{
    BackupLocation = other.GetBackupLocation();
    TemporaryBackupLocation = other.GetOneTimeLocation();
}

// Through the copy constructor, so that both copies are one.
Job& Job::operator=(const Job& other)
{
    if (this != &other)
        *this = Job(other);
    return *this;
}

// ---- Sources and filters

bool Job::AddSource(SourceKind type, const wxString& path)
{
    if (type == SourceKind::Unknown || path.empty())
        return false;
    for (const SourceEntry& entry : BackupSources)
        if (entry.Path == path)
            return false;
    BackupSources.push_back({type, path});
    return true;
}

void Job::RemoveSource(const wxString& path)
{
    std::erase_if(BackupSources, [&](const SourceEntry& entry) { return entry.Path == path; });
}

void Job::RemoveFileSources()
{
    std::vector<wxString> paths;
    for (const SourceEntry& entry : BackupSources)
        if (entry.Type == SourceKind::File)
            paths.push_back(entry.Path);
    for (const wxString& path : paths)
        RemoveSource(path);
}

void Job::RemoveFolderSources()
{
    std::vector<wxString> paths;
    for (const SourceEntry& entry : BackupSources)
        if (entry.Type == SourceKind::Folder)
            paths.push_back(entry.Path);
    for (const wxString& path : paths)
        RemoveSource(path);
}

bool Job::AddExcludedFile(const wxString& path)
{
    if (std::find(ExcludedFiles.begin(), ExcludedFiles.end(), path) != ExcludedFiles.end())
        return false;
    ExcludedFiles.push_back(path);
    return true;
}

bool Job::AddExcludedFolder(const wxString& path)
{
    if (std::find(ExcludedFolders.begin(), ExcludedFolders.end(), path) != ExcludedFolders.end())
        return false;
    ExcludedFolders.push_back(path);
    return true;
}

// ---- Schedules

void Job::AddBackupSchedule(const BackupSchedule& schedule)
{
    for (const BackupSchedule& present : BackupSchedules)
        if (present.IsEqual(schedule))
            return;
    BackupSchedules.push_back(schedule);
}

void Job::AddTestSchedule(const TestSchedule& schedule)
{
    for (const TestSchedule& present : TestSchedules)
        if (present.IsEqual(schedule))
            return;
    TestSchedules.push_back(schedule);
}

// ---- Actions

namespace {

bool AddAction(std::vector<BackupAction>& list, const BackupAction& action)
{
    for (const BackupAction& present : list)
        if (present.DisplayText == action.DisplayText)
            return false;
    list.push_back(action);
    return true;
}

bool RemoveAction(std::vector<BackupAction>& list, const BackupAction& action)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->DisplayText == action.DisplayText) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

bool Job::AddPreBackupAction(const BackupAction& action)
{
    return AddAction(PreBackupActions, action);
}

bool Job::AddPostBackupAction(const BackupAction& action)
{
    return AddAction(PostBackupActions, action);
}

bool Job::RemovePreBackupAction(const BackupAction& action)
{
    return RemoveAction(PreBackupActions, action);
}

bool Job::RemovePostBackupAction(const BackupAction& action)
{
    return RemoveAction(PostBackupActions, action);
}

// ---- Storage devices

void Job::AddStorageDevice(const StorageDevice& device)
{
    for (StorageDevice& present : StorageDevices) {
        if (present.DeviceSerial == device.DeviceSerial) {
            present.BackupToDevice = device.BackupToDevice;
            present.DeviceDrive = device.DeviceDrive;
            present.DeviceLabel = device.DeviceLabel;
            return;
        }
    }
    StorageDevices.push_back(device);
}

void Job::RemoveStorageDevice(const StorageDevice& device)
{
    for (auto it = StorageDevices.begin(); it != StorageDevices.end(); ++it) {
        if (it->DeviceSerial == device.DeviceSerial) {
            StorageDevices.erase(it);
            return;
        }
    }
}

// ---- Backup notes

void Job::AddBackupNote(const BackupNote& note)
{
    if (!note.CreatedOn.empty() && !note.File.empty())
        BackupNotes.push_back(note);
}

BackupNote Job::FindBackupNote(const wxString& createdOn) const
{
    for (const BackupNote& note : BackupNotes)
        if (note.CreatedOn == createdOn)
            return note;
    return BackupNote();
}

BackupNote Job::FindNoteOfBackup(const wxString& path) const
{
    BackupNote found;
    for (const BackupNote& note : BackupNotes)
        if (note.File == path)
            found = note;
    return found;
}

void Job::SetBackupNote(const BackupNote& note)
{
    // A note belongs to its backup's path: two backups of one minute share a date text.
    for (BackupNote& present : BackupNotes) {
        if (note.File.empty() ? present.CreatedOn == note.CreatedOn : present.File == note.File) {
            present.CreatedOn = note.CreatedOn;
            present.Note = note.Note;
            present.LastSaved = note.LastSaved;
            return;
        }
    }
    AddBackupNote(note);
}

// ---- Stored backups (records)

void Job::SetBackupEntry(const wxDateTime& created, const wxString& path, const wxString& type, std::uint64_t size,
                         const wxString& syncStatus, const std::vector<bool>& uploadedFlags)
{
    BackupEntry entry;
    entry.Path = path;
    entry.Type = type;
    entry.SyncStatus = syncStatus;
    entry.Size = size;
    auto flag = [&](size_t i) { return i < uploadedFlags.size() && uploadedFlags[i]; };
    entry.UploadedToDropbox = flag(0);
    entry.UploadedToPCloud = flag(1);
    entry.UploadedToGoogleDrive = flag(2);
    entry.UploadedToOneDrive = flag(3);
    entry.UploadedToFTP = flag(4);
    Backups[created] = entry;
}

wxDateTime Job::GetBackupDate(const wxString& path) const
{
    for (const auto& [created, entry] : Backups)
        if (entry.Path == path)
            return created;
    return wxInvalidDateTime;
}

void Job::SetBackupSyncStatus(const wxString& path, StorageService service)
{
    for (auto& [created, entry] : Backups) {
        if (entry.Path != path)
            continue;
        switch (service) {
        case StorageService::Local:
            entry.SyncStatus = kSyncStatusLocal;
            break;
        case StorageService::Dropbox:
            entry.SyncStatus = kSyncStatusRemote;
            entry.UploadedToDropbox = true;
            break;
        case StorageService::PCloud:
            entry.SyncStatus = kSyncStatusRemote;
            entry.UploadedToPCloud = true;
            break;
        case StorageService::GoogleDrive:
            entry.SyncStatus = kSyncStatusRemote;
            entry.UploadedToGoogleDrive = true;
            break;
        case StorageService::OneDrive:
            entry.SyncStatus = kSyncStatusRemote;
            entry.UploadedToOneDrive = true;
            break;
        case StorageService::FTP:
            entry.SyncStatus = kSyncStatusRemote;
            entry.UploadedToFTP = true;
            break;
        }
        return;
    }
}

// ---- Backup tests

void Job::SetBackupTestRecord(const BackupTestRecord& record)
{
    if (record.Began.IsValid())
        BackupTests[record.Began] = record;
}

void Job::RemoveBackupTestRecord(const wxString& backupFile)
{
    for (auto it = BackupTests.begin(); it != BackupTests.end(); ++it) {
        if (it->second.BackupFile == backupFile) {
            BackupTests.erase(it);
            return;
        }
    }
}

void Job::DeleteBackupTest(const wxString& backupFile)
{
    for (auto it = BackupTests.begin(); it != BackupTests.end(); ++it) {
        if (it->second.BackupFile == backupFile) {
            const wxString log = it->second.File;
            BackupTests.erase(it);
            std::error_code error;
            if (!log.empty())
                fs::remove(ToFsPath(log), error);
            return;
        }
    }
}

wxString Job::GetTestedBackupFile(const wxString& file) const
{
    for (const auto& [began, record] : BackupTests)
        if (record.File == file)
            return record.BackupFile;
    return {};
}

void Job::AddRecentLog(const wxString& operationName, const wxString& startTime)
{
    if (!operationName.empty() && !startTime.empty())
        FailedBackups.emplace_back(operationName, startTime);
}

// ---- Display texts

wxString Job::GetJobDataTypeText() const
{
    switch (JobDataType) {
    case 0:
        return wxGetTranslation("Images");
    case 1:
        return wxGetTranslation("Audio");
    case 2:
        return wxGetTranslation("Video");
    case 3:
        return wxGetTranslation("Documents");
    default:
        return wxGetTranslation("Other");
    }
}

wxString GetSourceKindText(SourceKind type)
{
    // Written into information files, which every language reads back: never translated.
    switch (type) {
    case SourceKind::File:
        return "File";
    case SourceKind::Folder:
        return "Folder";
    case SourceKind::Unknown:
        return "Unknown";
    }
    return {};
}

wxString GetJobStatusText(JobStatus status)
{
    return GetJobStatusText(static_cast<int>(status));
}

wxString ActivityTypeName(ActivityType type)
{
    switch (type) {
    case ActivityType::Full:
        return "Full Backup";
    case ActivityType::Differential:
        return "Differential Backup";
    case ActivityType::Incremental:
        return "Incremental Backup";
    case ActivityType::Test:
        return "Test Backup";
    case ActivityType::Manual:
        return "Manual";
    case ActivityType::Mirror:
        return "Mirror Backup";
    default:
        return {};
    }
}

// ---- Activity planning

bool Job::HasActiveSchedule() const
{
    for (const BackupSchedule& schedule : BackupSchedules)
        if (schedule.IsActive())
            return true;
    for (const TestSchedule& schedule : TestSchedules)
        if (schedule.IsActive())
            return true;
    return false;
}

bool Job::HasEventTrigger() const
{
    return RunOnPowerResumed || RunOnSystemStartup || RunOnDeviceConnected;
}

bool Job::IsManual() const
{
    return !HasActiveSchedule() && !HasEventTrigger();
}

bool Job::IsTimerDriven() const
{
    // Trigger events run beside an active schedule, never instead of it.
    return HasActiveSchedule();
}

namespace {

// Active and with a run still to come: a one-time schedule whose time has passed runs no more.
bool StillScheduled(const Schedule& schedule, const wxDateTime& now)
{
    if (!schedule.IsActive())
        return false;
    const wxDateTime next = schedule.GetNextRunTime(now);
    return !(next.IsValid() && now.IsValid() && next.IsEarlierThan(now));
}

}  // namespace

wxString Job::GetActiveScheduleTitle(const wxDateTime& now) const
{
    for (const BackupSchedule& schedule : BackupSchedules)
        if (StillScheduled(schedule, now))
            return schedule.Title;
    for (const TestSchedule& schedule : TestSchedules)
        if (StillScheduled(schedule, now))
            return schedule.Title;
    return wxGetTranslation("Not Scheduled");
}

wxString Job::GetActiveScheduleTitle() const
{
    return GetActiveScheduleTitle(Clock::Get().Now());
}

bool Job::ActivateSchedule(const wxString& title)
{
    for (BackupSchedule& schedule : BackupSchedules) {
        if (schedule.Title == title) {
            schedule.Enabled = true;
            Status = JobStatus::Scheduled;
            return true;
        }
    }
    for (TestSchedule& schedule : TestSchedules) {
        if (schedule.Title == title) {
            schedule.Enabled = true;
            Status = JobStatus::Scheduled;
            return true;
        }
    }
    return false;
}

BackupSchedule Job::GetActiveFullSchedule() const
{
    return FirstActiveOfType(*this, 0);
}

BackupSchedule Job::GetActiveDifferentialSchedule() const
{
    return FirstActiveOfType(*this, 1);
}

BackupSchedule Job::GetActiveIncrementalSchedule() const
{
    return FirstActiveOfType(*this, 2);
}

BackupSchedule Job::GetActiveMirrorSchedule() const
{
    return FirstActiveOfType(*this, 3);
}

TestSchedule Job::GetActiveTestSchedule() const
{
    for (const TestSchedule& schedule : TestSchedules)
        if (schedule.IsActive())
            return schedule;
    return TestSchedule();
}

ActivityType Job::GetNextActivityType(const wxDateTime& now) const
{
    if (IsManual())
        return ActivityType::Manual;
    if (!HasActiveSchedule())
        return ActivityType::Full;  // events alone: each starts a full backup
    return PlanNextActivity(*this, now).Type;
}

ActivityType Job::GetNextActivityType() const
{
    return GetNextActivityType(Clock::Get().Now());
}

wxDateTime Job::GetNextActivityTime(const wxDateTime& now) const
{
    if (!HasActiveSchedule())
        return wxInvalidDateTime;
    return PlanNextActivity(*this, now).Time;
}

wxDateTime Job::GetNextActivityTime() const
{
    return GetNextActivityTime(Clock::Get().Now());
}

int Job::GetSecondsToNextActivity(const wxDateTime& now) const
{
    if (!HasActiveSchedule())
        return 0;
    const wxDateTime next = GetNextActivityTime(now);
    if (!next.IsValid() || !now.IsValid())
        return -1;
    const long long seconds = (next.GetValue() - now.GetValue()).GetValue() / 1000;
    return static_cast<int>(std::clamp<long long>(seconds, INT_MIN, INT_MAX));
}

int Job::GetSecondsToNextActivity() const
{
    return GetSecondsToNextActivity(Clock::Get().Now());
}

wxString Job::GetNextActivityText(const wxDateTime& now) const
{
    if (IsManual())
        return GetJobStatusText(JobStatus::Manual);
    // Schedules whose runs are all past start nothing: only the events (if any) do.
    if (!HasActiveSchedule() || (HasEventTrigger() && HasSpentSchedules(now))) {
        if (RunOnPowerResumed)
            return wxGetTranslation("Power Resumes");
        if (RunOnSystemStartup)
            return wxGetTranslation("System Startup");
        return GetJobStatusText(JobStatus::EventBased);
    }
    const wxDateTime next = GetNextActivityTime(now);
    if (!next.IsValid() || HasSpentSchedules(now))
        return wxGetTranslation("Not Scheduled");
    return FormatDateTime(next);
}

wxString Job::GetNextActivityText() const
{
    return GetNextActivityText(Clock::Get().Now());
}

bool Job::IsValid() const
{
    if (FileComparisonMode == 3 || JobDataType == 5 || !IsValidJobTitle(Title))
        return false;
    // The next activity is "none" exactly when no flag is set, some schedule is
    // active, and none of the active ones has an activity; that does not depend on the time.
    if (IsManual() || HasEventTrigger())
        return true;
    return PlanNextActivity(*this, wxInvalidDateTime).Found;
}

bool Job::HasSpentSchedules(const wxDateTime& now) const
{
    const wxDateTime next = GetNextActivityTime(now);
    return next.IsValid() && now.IsValid() && next.IsEarlierThan(now);
}

ActivityType Job::GetUpcomingActivityType(const wxDateTime& now) const
{
    if (!HasSpentSchedules(now))
        return GetNextActivityType(now);
    return HasEventTrigger() ? ActivityType::Full : ActivityType::Manual;
}

JobStatus Job::GetLoadedStatus(const wxDateTime& now) const
{
    if (IsManual())
        return JobStatus::Manual;
    if (HasEventTrigger() && (!HasActiveSchedule() || HasSpentSchedules(now)))
        return JobStatus::EventBased;
    return HasSpentSchedules(now) ? JobStatus::Manual : JobStatus::Scheduled;
}

JobStatus Job::GetLoadedStatus() const
{
    return GetLoadedStatus(Clock::Get().Now());
}

// ---- Folders and destination

wxString Job::GetNotesFolder() const
{
    return JobDataFolder(::GetNotesFolder(), Title);
}

wxString Job::GetFailedBackupsFolder() const
{
    return JobDataFolder(::GetFailedBackupsFolder(), Title);
}

wxString Job::GetBackupsDataFolder() const
{
    return JobDataFolder(::GetBackupsFolder(), Title);
}

wxString Job::GetOneTimeLocation() const
{
    return WithSeparator(TemporaryBackupLocation);
}

wxString Job::GetBackupLocation() const
{
    if (BackupLocation.empty())
        return GetOneTimeLocation();
    return WithSeparator(BackupLocation);
}

wxString Job::GetBackupFolder() const
{
    if (!IsValidJobTitle(Title)) {
        HB_LOG_DEBUG(wxString::Format("Refused a backup folder for the unsafe title \"%s\"", Title));
        return {};
    }
    const wxString folder = GetBackupLocation() + "Harbell" + kPathSeparator + Title + kPathSeparator;
    std::error_code error;
    fs::create_directories(ToFsPath(folder), error);
    if (error)
        wxLogError(wxGetTranslation("Can't create the folder \"%s\": %s"), folder, wxString::FromUTF8(error.message()));
    return folder;
}

// ---- Actions around a run

namespace {

void RunAction(const Job& job, const BackupAction& action, const std::optional<wxString>& backupFile)
{
    BackupRequestQueues& queues = BackupRequestQueues::Get();
    switch (action.Type) {
    case BackupActionType::Shutdown:
        queues.Push(PowerRequest::Shutdown);
        break;
    case BackupActionType::Logoff:
        queues.Push(PowerRequest::Logoff);
        break;
    case BackupActionType::Suspend:
        queues.Push(PowerRequest::Suspend);
        break;
    case BackupActionType::RushJob:
        if (!action.JobTitle.empty())
            queues.m_RushJobQueue.Push(action.JobTitle);
        break;
    case BackupActionType::RunCommand: {
        const auto line = BuildCommandLine(action.CommandText, job.BackupLocation, backupFile);
        if (!line)
            break;
        Launcher& launcher = Launcher::Get();
        const bool started =
            line->OpenAsItem ? launcher.Open(line->Program) : launcher.Start(line->Program, line->Arguments);
        if (!started)
            HB_LOG_DEBUG(wxString::Format("Could not start the command of action \"%s\"", action.DisplayText));
        break;
    }
    default:
        break;
    }
}

}  // namespace

void Job::RunPreBackupActions() const
{
    for (const BackupAction& action : PreBackupActions)
        RunBeforeActivityAction(action);
}

void Job::RunBeforeActivityAction(const BackupAction& action) const
{
    RunAction(*this, action, std::nullopt);
}

void Job::RunPostBackupActions() const
{
    if (!LastBackupFile.empty() && !Title.empty())
        EngineServices::Get().UploadBackup(*this, LastBackupFile, Title);
    for (const BackupAction& action : PostBackupActions)
        RunAfterActivityAction(action);
}

void Job::RunAfterActivityAction(const BackupAction& action) const
{
    RunAction(*this, action, LastBackupFile);
}

// ---- Stored backups on disk

void Job::DeleteBackup(const wxString& path)
{
    for (auto it = Backups.begin(); it != Backups.end(); ++it) {
        if (it->second.Path == path) {
            const BackupEntry entry = it->second;
            Backups.erase(it);
            DeleteBackupOnDisk(entry);
            return;
        }
    }
}

void Job::RemoveBackupEntry(const wxString& path)
{
    for (auto it = Backups.begin(); it != Backups.end(); ++it) {
        if (it->second.Path == path) {
            Backups.erase(it);
            return;
        }
    }
}

void Job::DeleteAllBackups()
{
    for (const auto& [created, entry] : Backups)
        DeleteBackupOnDisk(entry);
    Backups.clear();
}

std::uint64_t Job::GetTotalBackupsSize() const
{
    std::uint64_t total = 0;
    for (const auto& [created, entry] : Backups)
        if (BackupExists(entry))
            total += entry.Size;
    return total;
}

std::uint64_t Job::GetBackupSize(const wxString& path) const
{
    for (const auto& [created, entry] : Backups)
        if (entry.Path == path && BackupExists(entry))
            return entry.Size;
    return 0;
}

void Job::RenameBackup(const wxString& oldPath, const wxString& newPath, std::uint64_t newSize)
{
    for (auto& [created, entry] : Backups) {
        if (entry.Path == oldPath) {
            entry.Path = newPath;
            entry.Size = newSize;
            return;
        }
    }
}

// ---- Sources on disk

bool Job::SourcesExist() const
{
    return MissingSources().empty();
}

std::vector<wxString> Job::MissingSources() const
{
    std::vector<wxString> missing;
    std::error_code error;
    for (const SourceEntry& entry : BackupSources) {
        const fs::path path = ToFsPath(entry.Path);
        if ((entry.Type == SourceKind::File && !fs::is_regular_file(path, error)) ||
            (entry.Type == SourceKind::Folder && !fs::is_directory(path, error)))
            missing.push_back(entry.Path);
    }
    return missing;
}

bool Job::IsSingleFolderJob() const
{
    if (BackupSources.size() >= 2)
        return false;
    for (const SourceEntry& entry : BackupSources)
        if (entry.Type == SourceKind::File)
            return false;
    return true;
}

wxString Job::GetSingleFolderPath() const
{
    if (BackupSources.size() >= 2)
        return {};
    for (const SourceEntry& entry : BackupSources) {
        if (entry.Type == SourceKind::Folder)
            return entry.Path;
        if (entry.Type == SourceKind::File)
            return {};
    }
    return {};
}

wxString Job::GetSourceRoot() const
{
    if (BackupSources.empty())
        return {};
    return GetPathRoot(BackupSources.front().Path);
}

wxString Job::FindSourceFolder(const wxString& path) const
{
    for (const SourceEntry& entry : BackupSources)
        if (entry.Type == SourceKind::Folder && entry.Path.length() < path.length() && path.StartsWith(entry.Path))
            return entry.Path;
    return path;
}

bool Job::CopySourcesTo(const wxString& target) const
{
    bool complete = true;
    const wxString folder = WithSeparator(target);
    for (const SourceEntry& entry : BackupSources) {
        std::error_code error;
        if (entry.Type == SourceKind::File) {
            fs::copy_file(ToFsPath(entry.Path), ToFsPath(folder + GetLastPathComponent(entry.Path)),
                          fs::copy_options::overwrite_existing, error);
        } else if (entry.Type == SourceKind::Folder) {
            const fs::path to = ToFsPath(folder + GetLastPathComponent(entry.Path) + kPathSeparator);
            fs::create_directories(to, error);
            if (!error)
                // Links are copied as links, never entered.
                fs::copy(ToFsPath(entry.Path), to,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                             fs::copy_options::copy_symlinks,
                         error);
        } else {
            continue;
        }
        if (error) {
            complete = false;
            HB_LOG_DEBUG(wxString::Format("Could not stage the source \"%s\": %s", entry.Path,
                                          wxString::FromUTF8(error.message())));
        }
    }
    return complete;
}

void Job::RemoveSourceInfoFiles() const
{
    std::vector<wxString> folders;
    if (IsSingleFolderJob()) {
        const wxString folder = GetSingleFolderPath();
        if (!folder.empty())
            folders.push_back(folder);
    } else {
        for (const SourceEntry& entry : BackupSources)
            if (entry.Type == SourceKind::Folder)
                folders.push_back(entry.Path);
    }
    for (const wxString& folder : folders) {
        std::error_code error;
        const fs::path info = ToFsPath(WithSeparator(folder) + kInfoFileName);
        if (fs::is_regular_file(info, error))
            fs::remove(info, error);
    }
}
