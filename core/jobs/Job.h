#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/settings/CloudAccount.h"
#include "core/settings/FTPAccount.h"
#include "core/jobs/Schedule.h"

class JobTimer;

// What a job runs next. Values are stored and shown as numbers.
enum class ActivityType : std::int32_t {
    Full = 0,
    Differential = 1,
    Incremental = 2,
    Test = 3,
    Manual = 4,
    Mirror = 5,
    None = 6,
};

// What the job list shows and filters by.
enum class JobStatus : std::int32_t {
    Enabled = 0,
    Manual = 1,
    Failed = 2,
    Running = 3,
    Scheduled = 4,
    Warnings = 5,
    EventBased = 6,
};

enum class SourceKind : std::int32_t { File = 0, Folder = 1, Unknown = 2 };

enum class BackupActionType : std::int32_t {
    Shutdown = 0,
    Logoff = 1,
    Suspend = 2,
    RushJob = 3,
    RunCommand = 4,
    None = 5,  // a default action; does nothing
};

enum class StorageService : std::int32_t {
    Local = 0,
    Dropbox = 1,
    PCloud = 2,
    GoogleDrive = 3,
    OneDrive = 4,
    FTP = 5,
};

struct SourceEntry {
    SourceKind Type = SourceKind::Unknown;
    wxString Path;
};

// Two actions of one list are the same action when their DisplayText is equal.
struct BackupAction {
    BackupActionType Type = BackupActionType::None;
    wxString DisplayText;
    wxString CommandText;  // RunCommand: program path, placeholders "-hbdestination", "-hbfile"
    wxString JobTitle;     // RushJob: the job to run
};

// Where a backup is, as the catalogue stores it and the backup list compares it.
inline constexpr char kSyncStatusLocal[] = "Local";
inline constexpr char kSyncStatusRemote[] = "Remote";

struct BackupEntry {
    wxString Path;        // archive file, or the folder of a mirror backup
    wxString Type;        // kind word of the catalogue; "Mirror" marks a folder
    wxString SyncStatus;  // kSyncStatusLocal or kSyncStatusRemote: stored data, translated only when shown
    std::uint64_t Size = 0;
    bool UploadedToDropbox = false;
    bool UploadedToPCloud = false;
    bool UploadedToGoogleDrive = false;
    bool UploadedToOneDrive = false;
    bool UploadedToFTP = false;
};

struct BackupTestRecord {
    wxDateTime Began;  // invalid by default; key in Job::BackupTests
    wxString Execution;
    wxString Duration;
    wxString Status;
    wxString File;        // the test's log
    wxString BackupFile;  // the backup that was tested
};

struct BackupNote {
    wxString CreatedOn;  // the backup's creation time as the backups list shows it; key within the job
    wxDateTime LastSaved;
    wxString File;
    wxString Note;
};

struct StorageDevice {
    bool BackupToDevice = false;
    wxString DeviceLabel;
    wxString DeviceDrive;   // mount path; the destination of a backup onto the device
    wxString DeviceSerial;  // volume serial in decimal; identity within the job
};

// Orders wxDateTime map keys without the toolkit's validity assertions.
struct DateTimeLess {
    bool operator()(const wxDateTime& a, const wxDateTime& b) const
    {
        if (a.IsValid() != b.IsValid())
            return !a.IsValid();
        return a.IsValid() && a.GetValue() < b.GetValue();
    }
};

using BackupMap = std::map<wxDateTime, BackupEntry, DateTimeLess>;
using BackupTestMap = std::map<wxDateTime, BackupTestRecord, DateTimeLess>;

// The stored and working members of a job, copied member by member.
struct JobFields {
    wxString LastBackupFile;
    CloudAccount Dropbox;
    pCloudAccount pCloud;
    CloudDriveAccount GoogleDrive;
    CloudDriveAccount OneDrive;
    FTPAccount FTP;
    int ArchiveCompressionLevel = 5;
    int SourceFileCount = 0;
    std::int64_t SourceSize = 0;  // negative while being computed
    std::uint64_t ExcludeFilesLessThanFilter = 0;     // MiB; 0 = off
    std::uint64_t ExcludeFilesGreaterThanFilter = 0;  // MiB; 0 = off
    bool UseVss = false;
    bool EncryptBackups = false;
    bool RunOnSystemStartup = false;
    bool RunOnPowerResumed = false;
    bool RunOnDeviceConnected = false;
    std::shared_ptr<JobTimer> Timer;  // shared by every copy
    JobStatus Status = JobStatus::Scheduled;
    int JobDataType = 5;  // 0 Images, 1 Audio, 2 Video, 3 Documents, 4 Other, 5 not chosen
    wxString Title;
    wxString Description;
    wxString ExcludedFileFilter;
    wxString IncludedFileFilter;
    wxString BackupLocation;
    wxString TemporaryBackupLocation;
    std::vector<wxString> ExcludedFiles;
    std::vector<wxString> ExcludedFolders;
    std::vector<BackupSchedule> BackupSchedules;
    std::vector<TestSchedule> TestSchedules;
    int FileComparisonMode = 3;  // 0 content, 1 SHA-1, 2 CRC-32, 3 not chosen
    BackupMap Backups;
    BackupTestMap BackupTests;
    std::vector<SourceEntry> BackupSources;
    std::vector<BackupAction> PreBackupActions;
    std::vector<BackupAction> PostBackupActions;
    std::vector<BackupNote> BackupNotes;
    std::vector<StorageDevice> StorageDevices;
    std::vector<std::pair<wxString, wxString>> FailedBackups;  // (operation name, start time)
};

// A user's backup task. A plain value: the job list owns the stored jobs and
// every other holder works on a copy. Copies share only the timer.
// No lock of its own; a copy belongs to the thread that made it.
class Job : public JobFields {
public:
    Job() = default;
    // Both copies copy every member, but BackupLocation receives the source's effective
    // destination and TemporaryBackupLocation its one-time location, both with a
    // trailing separator: a copy made either way is the same job.
    Job(const Job& other);
    Job& operator=(const Job& other);
    Job(Job&&) = default;
    Job& operator=(Job&&) = default;
    ~Job() = default;  // the timer is neither stopped nor destroyed

    // Sources and filters
    bool AddSource(SourceKind type, const wxString& path);
    void RemoveSource(const wxString& path);
    void RemoveFileSources();
    void RemoveFolderSources();
    bool AddExcludedFile(const wxString& path);
    bool AddExcludedFolder(const wxString& path);
    void SetIncludedFileFilter(const wxString& text) { IncludedFileFilter = text; }
    void SetExcludedFileFilter(const wxString& text) { ExcludedFileFilter = text; }

    // Schedules: a copy is appended unless an equal one is present.
    void AddBackupSchedule(const BackupSchedule& schedule);
    void AddTestSchedule(const TestSchedule& schedule);

    // Actions, matched by DisplayText.
    bool AddPreBackupAction(const BackupAction& action);
    bool AddPostBackupAction(const BackupAction& action);
    bool RemovePreBackupAction(const BackupAction& action);
    bool RemovePostBackupAction(const BackupAction& action);

    // Storage devices, matched by DeviceSerial.
    void AddStorageDevice(const StorageDevice& device);
    void RemoveStorageDevice(const StorageDevice& device);

    // Backup notes
    void AddBackupNote(const BackupNote& note);
    BackupNote FindBackupNote(const wxString& createdOn) const;
    // The note of the backup at `path` (the last one recorded wins); an empty note when none.
    BackupNote FindNoteOfBackup(const wxString& path) const;
    // Replaces the note of the same File (of the same CreatedOn when File is empty) or adds it.
    void SetBackupNote(const BackupNote& note);

    // Stored backups (records)
    void SetBackupEntry(const wxDateTime& created, const wxString& path, const wxString& type,
                        std::uint64_t size, const wxString& syncStatus,
                        const std::vector<bool>& uploadedFlags);
    wxDateTime GetBackupDate(const wxString& path) const;
    void SetBackupSyncStatus(const wxString& path, StorageService service);

    // Backup tests
    void SetBackupTestRecord(const BackupTestRecord& record);
    void RemoveBackupTestRecord(const wxString& backupFile);
    void DeleteBackupTest(const wxString& backupFile);
    wxString GetTestedBackupFile(const wxString& file) const;

    // Failed backups
    void AddRecentLog(const wxString& operationName, const wxString& startTime);

    // Accounts
    void SetPCloudAccount(const pCloudAccount& value) { pCloud = value; }
    void SetGoogleDriveAccount(const CloudDriveAccount& account) { GoogleDrive = account; }
    void SetOneDriveAccount(const CloudDriveAccount& account) { OneDrive = account; }
    void SetFTPAccount(const FTPAccount& account) { FTP = account; }

    wxString GetJobDataTypeText() const;

    // Activity planning. The overloads without `now` read Clock::Get().
    bool IsManual() const;
    bool HasActiveSchedule() const;
    bool HasEventTrigger() const;  // any of the three event flags
    bool IsTimerDriven() const;    // has an active schedule (trigger events run beside it)
    // The first active schedule with a run still to come at `now`; "Not Scheduled" when none.
    wxString GetActiveScheduleTitle(const wxDateTime& now) const;
    wxString GetActiveScheduleTitle() const;  // at Clock::Get().Now()
    bool ActivateSchedule(const wxString& title);
    BackupSchedule GetActiveFullSchedule() const;
    BackupSchedule GetActiveDifferentialSchedule() const;
    BackupSchedule GetActiveIncrementalSchedule() const;
    BackupSchedule GetActiveMirrorSchedule() const;
    TestSchedule GetActiveTestSchedule() const;
    ActivityType GetNextActivityType(const wxDateTime& now) const;
    ActivityType GetNextActivityType() const;
    wxDateTime GetNextActivityTime(const wxDateTime& now) const;
    wxDateTime GetNextActivityTime() const;
    int GetSecondsToNextActivity(const wxDateTime& now) const;
    int GetSecondsToNextActivity() const;
    wxString GetNextActivityText(const wxDateTime& now) const;
    wxString GetNextActivityText() const;
    // Its active schedules have runs, and all of them lie before `now` (a one-time run
    // that has been): the timer starts nothing more.
    bool HasSpentSchedules(const wxDateTime& now) const;
    // What the job will start on its own next, as the lists show it: GetNextActivityType,
    // but for spent schedules a full backup on an event, or Manual without events.
    ActivityType GetUpcomingActivityType(const wxDateTime& now) const;
    bool IsValid() const;
    // The status a job gets when it is loaded or imported, and that a scheduled job goes
    // back to after a run: with spent schedules Manual, or Event Based with an event flag.
    JobStatus GetLoadedStatus(const wxDateTime& now) const;
    JobStatus GetLoadedStatus() const;

    // Folders and destination
    wxString GetNotesFolder() const;
    wxString GetFailedBackupsFolder() const;
    wxString GetBackupsDataFolder() const;
    wxString GetOneTimeLocation() const;
    wxString GetBackupLocation() const;
    wxString GetBackupFolder() const;

    // Actions around a run
    void RunPreBackupActions() const;
    void RunBeforeActivityAction(const BackupAction& action) const;
    void RunPostBackupActions() const;
    void RunAfterActivityAction(const BackupAction& action) const;

    // Stored backups on disk
    void DeleteBackup(const wxString& path);
    void RemoveBackupEntry(const wxString& path);
    void DeleteAllBackups();
    std::uint64_t GetTotalBackupsSize() const;
    std::uint64_t GetBackupSize(const wxString& path) const;
    void RenameBackup(const wxString& oldPath, const wxString& newPath, std::uint64_t newSize);

    // Sources on disk
    bool SourcesExist() const;
    // The sources that are not there as the file or folder they were added as, in list order.
    std::vector<wxString> MissingSources() const;
    bool IsSingleFolderJob() const;
    wxString GetSingleFolderPath() const;
    wxString GetSourceRoot() const;
    wxString FindSourceFolder(const wxString& path) const;
    wxString FindSourceEntry(const wxString& path) const { return FindSourceFolder(path); }
    bool CopySourcesTo(const wxString& target) const;  // false when a copy failed
    void RemoveSourceInfoFiles() const;

    // Timer (GUI thread): arm for the next activity, or stop.
    void RestartTimer();
    void StopTimer();
};

wxString GetSourceKindText(SourceKind type);
wxString GetJobStatusText(JobStatus status);
wxString ActivityTypeName(ActivityType type);  // "Full Backup" ... "Mirror Backup"; empty for others
