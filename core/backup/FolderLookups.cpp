#include "core/backup/BackupEngine.h"

#include <filesystem>
#include <system_error>

#include "core/backup/BackupPrompts.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobManager.h"

void BackupEngine::ShowAvailableBackups(const wxString& path)
{
    const wxString folder = WithTrailingSeparator(path);
    std::vector<wxString> matches;
    for (const Job& job : JobManager::Get().GetJobs()) {
        const wxString source = job.FindSourceFolder(folder);
        for (const SourceEntry& entry : job.BackupSources) {
            if (entry.Path == source) {
                matches.push_back(job.Title);
                break;
            }
        }
    }

    BackupPrompts& prompts = BackupPrompts::Get();
    if (matches.empty()) {
        if (prompts.AskCreateJobForFolder(folder)) {
            CreateJobFromPath(folder);
            HB_LOG_DEBUG(wxString::Format("Creating job from: \"%s\"", folder));
        }
        return;
    }
    if (matches.size() == 1) {
        prompts.ShowJobBackups(matches.front());
        return;
    }
    if (!prompts.AskSelectJob())
        return;
    const std::optional<wxString> chosen = prompts.ChooseJob(matches);
    if (!chosen)
        return;
    prompts.ShowJobBackups(JobManager::Get().GetJob(*chosen).Title);
}

void BackupEngine::CreateJobFromPath(const wxString& path)
{
    BackupPrompts& prompts = BackupPrompts::Get();
    prompts.RequestAttention();
    std::error_code error;
    const std::filesystem::path fsPath = ToFsPath(path);
    if (std::filesystem::is_regular_file(fsPath, error))
        JobManager::Get().CreateJobForPath(path, GetLastPathComponent(path));
    else if (std::filesystem::is_directory(fsPath, error))
        JobManager::Get().CreateJobForPath(WithTrailingSeparator(path), GetLastPathComponent(path));
}
