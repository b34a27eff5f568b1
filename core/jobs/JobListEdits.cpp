#include <algorithm>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTimer.h"
#include "core/jobs/JobTitle.h"
#include "core/jobs/RunTitle.h"
#include "core/settings/SettingsFileParser.h"

namespace fs = std::filesystem;

namespace {

bool SameTitle(const wxString& a, const wxString& b)
{
    return a.length() == b.length() && a == b;
}

void SwitchOffJob(Job& job)
{
    for (BackupSchedule& schedule : job.BackupSchedules)
        schedule.Enabled = false;
    for (TestSchedule& schedule : job.TestSchedules)
        schedule.Enabled = false;
    job.RunOnSystemStartup = job.RunOnPowerResumed = job.RunOnDeviceConnected = false;
    if (job.Timer)
        job.StopTimer();
    job.Status = JobStatus::Manual;
}

// Moves <base><old>/ to <base><new>/. A folder already holding the new title's data is
// left alone (nothing is merged or overwritten); so is a job without a folder.
void MoveJobFolder(const wxString& base, const wxString& oldTitle, const wxString& newTitle)
{
    const fs::path from = ToFsPath(WithTrailingSeparator(base) + oldTitle);
    const fs::path to = ToFsPath(WithTrailingSeparator(base) + newTitle);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(from, error)))
        return;
    if (fs::exists(fs::symlink_status(to, error))) {
        HB_LOG_DEBUG(wxString::Format("The folder \"%s\" exists: the job's data stays in \"%s\"",
                                      wxString::FromUTF8(to.string()), wxString::FromUTF8(from.string())));
        return;
    }
    fs::rename(from, to, error);
    if (error)
        HB_LOG_DEBUG(wxString::Format("Can't move the folder \"%s\": %s", wxString::FromUTF8(from.string()),
                                      wxString::FromUTF8(error.message())));
}

// The job's per-job data follows its title: the folders under the data folder and the
// logs folder, and the titles and log paths inside both recent-logs lists.
void MoveJobData(const wxString& oldTitle, const wxString& newTitle)
{
    for (const wxString& base : {GetNotesFolder(), GetFailedBackupsFolder(), GetBackupsFolder()})
        MoveJobFolder(base, oldTitle, newTitle);
    struct RecentList {
        wxString OldPath;
        wxString NewPath;
    };
    const RecentList lists[] = {
        {RecentLogs::GetBackupsFilePath(oldTitle), RecentLogs::GetBackupsFilePath(newTitle)},
        {RecentLogs::GetTestsFilePath(oldTitle), RecentLogs::GetTestsFilePath(newTitle)},
    };
    for (const RecentList& list : lists) {
        if (list.OldPath.empty() || list.NewPath.empty())
            continue;
        const wxString oldFolder = GetFolderOfFile(list.OldPath);
        const wxString newFolder = GetFolderOfFile(list.NewPath);
        MoveJobFolder(GetParentFolderPath(oldFolder), oldTitle, newTitle);
        std::error_code error;
        if (fs::is_directory(ToFsPath(newFolder), error) && !fs::exists(ToFsPath(oldFolder), error))
            RecentLogs::RenameJob(list.NewPath, oldTitle, newTitle, oldFolder, newFolder);
    }
}

wxString Moved(const wxString& path, const wxString& oldFolder, const wxString& newFolder)
{
    return path.StartsWith(oldFolder) ? newFolder + path.Mid(oldFolder.length()) : path;
}

// The backup folder under the destination (<destination>Harbell/<title>/) follows the title
// too, and every record of the backups in it: the catalogues, the job in memory and the
// recent-logs lists. Backups and their records stay as they are when the folder cannot be
// moved: a destination that is not there, a folder of the new title holding anything, a
// running backup writing into it, or catalogues that could not be rewritten.
void MoveBackupFolder(Job& job, const wxString& oldTitle)
{
    const wxString location = job.GetBackupLocation();
    if (location.empty())
        return;
    const wxString base = location + "Harbell" + kPathSeparator;
    const fs::path from = ToFsPath(base + oldTitle);
    const fs::path to = ToFsPath(base + job.Title);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(from, error)))
        return;
    const auto leave = [&](const wxString& why) {
        HB_LOG_DEBUG(wxString::Format("The backups of \"%s\" stay in \"%s\": %s", job.Title,
                                      wxString::FromUTF8(from.string()), why));
    };
    if (job.Status == JobStatus::Running)
        return leave("a backup is running");
    const fs::file_status target = fs::symlink_status(to, error);
    if (fs::exists(target) && !(fs::is_directory(target) && fs::is_empty(to, error) && !error))
        return leave("the folder of the new title is in use");
    fs::rename(from, to, error);  // takes the place of an empty folder
    if (error)
        return leave(wxString::FromUTF8(error.message()));
    const wxString oldFolder = base + oldTitle + kPathSeparator;
    const wxString newFolder = base + job.Title + kPathSeparator;
    if (!EngineServices::Get().MoveBackupFolderRecords(job, oldFolder, newFolder)) {
        EngineServices::Get().MoveBackupFolderRecords(job, newFolder, oldFolder);
        fs::rename(to, from, error);
        return leave("its records could not be rewritten");
    }
    for (auto& [created, entry] : job.Backups)
        entry.Path = Moved(entry.Path, oldFolder, newFolder);
    for (auto& [began, test] : job.BackupTests)
        test.BackupFile = Moved(test.BackupFile, oldFolder, newFolder);
    for (BackupNote& note : job.BackupNotes)
        note.File = Moved(note.File, oldFolder, newFolder);
    job.LastBackupFile = Moved(job.LastBackupFile, oldFolder, newFolder);
    for (const wxString& list : {RecentLogs::GetBackupsFilePath(job.Title), RecentLogs::GetTestsFilePath(job.Title)})
        RecentLogs::RenameJob(list, job.Title, job.Title, oldFolder, newFolder);
}

}  // namespace

std::optional<Job> JobManager::SwitchOff(const wxString& title)
{
    std::lock_guard<std::mutex> guard(m_JobsLock);
    auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return SameTitle(job.Title, title); });
    if (it == m_Jobs.end())
        return std::nullopt;
    SwitchOffJob(*it);
    return *it;
}

JobManager::RenameResult JobManager::CheckRename(const wxString& oldTitle, const wxString& newTitle) const
{
    if (ContainsInvalidNameChars(newTitle))
        return RenameResult::InvalidCharacters;
    if (newTitle.empty() || SameTitle(newTitle, oldTitle))
        return RenameResult::Unchanged;
    if (!IsValidJobTitle(newTitle))
        return RenameResult::InvalidTitle;
    if (HasJob(newTitle))
        return RenameResult::Taken;
    if (!HasJob(oldTitle))
        return RenameResult::Gone;
    return RenameResult::Renamed;
}

JobManager::RenameResult JobManager::RenameJob(const wxString& oldTitle, const wxString& newTitle)
{
    std::unique_lock<std::shared_mutex> hold(RunTitle::Lock());
    return RenameListedJob(oldTitle, newTitle);
}

JobManager::RenameResult JobManager::RenameListedJob(const wxString& oldTitle, const wxString& newTitle)
{
    const RenameResult check = CheckRename(oldTitle, newTitle);
    if (check != RenameResult::Renamed)
        return check;
    Job job;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                               [&](const Job& listed) { return SameTitle(listed.Title, oldTitle); });
        if (it == m_Jobs.end())
            return RenameResult::Gone;
        job = *it;
        m_Jobs.erase(it);
    }
    // The old timer belongs to the old title; the renamed job gets its own at the next restart.
    if (job.Timer) {
        job.StopTimer();
        job.Timer.reset();
    }
    JobListView::Get().RemoveJobRow(oldTitle);
    DeleteJobFile(job);
    MoveJobData(oldTitle, newTitle);
    job.Title = newTitle;
    // The job's runs follow it: what they store at their end goes under the new title.
    RunTitle::Rename(oldTitle, newTitle);
    MoveBackupFolder(job, oldTitle);
    AddJob(job);
    SettingsFileParser::SaveJob(job);
    return RenameResult::Renamed;
}

bool JobManager::SetJobDescription(const wxString& title, const wxString& description)
{
    Job job;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                               [&](const Job& listed) { return SameTitle(listed.Title, title); });
        if (it == m_Jobs.end() || description.empty() || description == it->Description)
            return false;
        job = *it;
        m_Jobs.erase(it);
    }
    JobListView::Get().RemoveJobRow(title);
    job.Description = description;
    AddJob(job);
    SettingsFileParser::SaveJob(job);
    return true;
}

bool JobManager::DuplicateJob(const Job& job)
{
    Job copy = job;
    copy.Title += wxGetTranslation(" - Duplicate");
    copy.Backups.clear();
    copy.BackupNotes.clear();
    copy.Timer.reset();
    if (!IsValidJobTitle(copy.Title) || !AddJob(copy))
        return false;
    SettingsFileParser::SaveJob(copy);
    return true;
}

bool JobManager::MakeJobManual(const wxString& title)
{
    const std::optional<Job> job = SwitchOff(title);
    if (!job)
        return false;
    SettingsFileParser::SaveJob(*job);
    return true;
}

bool JobManager::SetPCloudFolderId(const wxString& title, std::int32_t folderId)
{
    std::optional<Job> job;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                               [&](const Job& listed) { return SameTitle(listed.Title, title); });
        if (it == m_Jobs.end())
            return false;
        it->pCloud.FolderId = folderId;
        job = *it;
    }
    SettingsFileParser::SaveJob(*job);
    return true;
}

bool JobManager::EnableOnlySchedule(const wxString& title)
{
    std::optional<Job> job;
    {
        std::lock_guard<std::mutex> guard(m_JobsLock);
        auto it = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                               [&](const Job& listed) { return SameTitle(listed.Title, title); });
        if (it == m_Jobs.end() || it->BackupSchedules.size() + it->TestSchedules.size() != 1)
            return false;
        for (BackupSchedule& schedule : it->BackupSchedules)
            schedule.Enabled = true;
        for (TestSchedule& schedule : it->TestSchedules)
            schedule.Enabled = true;
        it->Status = JobStatus::Scheduled;
        job = *it;
    }
    SettingsFileParser::SaveJob(*job);
    return true;
}

bool JobManager::DeleteJob(const wxString& title)
{
    const std::optional<Job> job = SwitchOff(title);
    if (!job)
        return false;
    JobListView::Get().RemoveJobRow(title);
    DeleteJobFile(*job);
    EraseJob(title);
    JobListView::Get().UpdateJobListHint();
    return true;
}

void JobManager::DeleteAllJobs()
{
    for (const wxString& title : GetJobTitles())
        DeleteJob(title);
}
