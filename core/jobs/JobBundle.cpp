// Jobs bundles (".harbelljobs"): HarbellJobs / Jobs / Job, each Job element laid out
// like a job file's root.
#include "core/jobs/JobBundle.h"

#include <fcntl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/common/xml/XmlLoader.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobFileLock.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobPrompts.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/SettingsFileParser.h"

BundleExportResult SettingsFileParser::ExportJobs(const wxString& path)
{
    BundleExportResult result;
    const std::vector<wxString> titles = JobManager::Get().GetJobTitles();
    const auto chosen = JobPrompts::Get().ChooseJobs(titles, BundleMode::Export);
    if (!chosen) {
        result.Outcome = BundleOutcome::Cancelled;
        return result;
    }
    try {
        wxXmlDocument document;
        wxXmlNode* root = new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, "HarbellJobs");
        document.SetRoot(root);
        wxXmlNode* jobs = new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, "Jobs");
        root->AddChild(jobs);
        for (size_t row : *chosen) {
            if (row >= titles.size())
                continue;
            const wxString& title = titles[row];
            if (!JobManager::Get().HasJob(title))
                continue;  // taken out of the list since the selection was made
            const Job job = JobManager::Get().GetJob(title);
            wxXmlNode* element = new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, "Job");
            try {
                WriteJob(job, element);
            } catch (...) {
                delete element;
                throw;
            }
            jobs->AddChild(element);
            ++result.Exported;
        }
        std::lock_guard<std::mutex> guard(JobFileWriteLock());
        if (!SaveXmlAtomically(document, path, 2)) {
            result.Error = wxGetTranslation("The file could not be written.");
            return result;
        }
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Jobs export to \"%s\" failed: %s", path, wxString::FromUTF8(error.what())));
        result.Error = wxString::FromUTF8(error.what());
        return result;
    }
    result.Outcome = BundleOutcome::Done;
    return result;
}

namespace {

// The RunCommand actions of a job, for the user to see before they may run.
void CollectCommands(const Job& job, std::vector<ImportedCommand>& commands)
{
    for (const BackupAction& action : job.PreBackupActions)
        if (action.Type == BackupActionType::RunCommand)
            commands.push_back({job.Title, action.DisplayText, action.CommandText, false});
    for (const BackupAction& action : job.PostBackupActions)
        if (action.Type == BackupActionType::RunCommand)
            commands.push_back({job.Title, action.DisplayText, action.CommandText, true});
}

int SwitchOffCommands(Job& job)
{
    int count = 0;
    for (auto* list : {&job.PreBackupActions, &job.PostBackupActions}) {
        for (BackupAction& action : *list) {
            if (action.Type == BackupActionType::RunCommand) {
                action.Type = BackupActionType::None;
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

BundleContents SettingsFileParser::ReadJobsBundle(const wxString& path)
{
    const UniqueFd fd(::open(ToFsBytes(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        HB_LOG_DEBUG(wxString::Format("Failed to load \"%s\" file!", path));
        BundleContents contents;
        contents.Error = DescribeXmlLoadError(XmlLoadError::Unreadable, kJobBundleLimit);
        return contents;
    }
    return ReadJobsBundleFrom(fd.Get(), path);
}

BundleContents SettingsFileParser::ReadJobsBundleFrom(int fd, const wxString& path)
{
    BundleContents contents;
    wxXmlDocument document;
    const XmlLoadError error = LoadXmlDocumentFd(fd, document, {kMaxXmlDepth, kJobBundleLimit});
    if (error != XmlLoadError::None) {
        HB_LOG_DEBUG(wxString::Format("Failed to load \"%s\" file!", path));
        contents.Error = DescribeXmlLoadError(error, kJobBundleLimit);
        return contents;
    }
    contents.Read = true;
    for (const wxXmlNode* jobs = document.GetRoot()->GetChildren(); jobs; jobs = jobs->GetNext()) {
        if (jobs->GetType() != wxXML_ELEMENT_NODE || jobs->GetName() != "Jobs")
            continue;
        for (const wxXmlNode* element = jobs->GetChildren(); element; element = element->GetNext()) {
            if (element->GetType() != wxXML_ELEMENT_NODE || element->GetName() != "Job" || !element->GetChildren())
                continue;
            Job job;
            ReadJob(element->GetChildren(), job);
            job.Status = job.GetLoadedStatus();
            contents.Jobs.push_back(job);
        }
    }
    return contents;
}

BundleImportResult SettingsFileParser::ImportJobsFromFile(const wxString& path)
{
    return ImportJobs(ReadJobsBundle(path));
}

BundleImportResult SettingsFileParser::ImportJobs(BundleContents contents)
{
    BundleImportResult result;
    if (!contents.Read) {
        result.Error = contents.Error;
        return result;
    }
    std::vector<Job>& read = contents.Jobs;
    result.Read = static_cast<int>(read.size());

    std::vector<wxString> titles;
    for (const Job& job : read)
        titles.push_back(job.Title);
    JobPrompts& prompts = JobPrompts::Get();
    const auto chosen = prompts.ChooseJobs(titles, BundleMode::Import);
    if (!chosen) {
        result.Outcome = BundleOutcome::Cancelled;
        return result;
    }

    // Each ticked row stands for its own job; of two jobs with one title the first ticked
    // is imported and the other counts as a duplicate.
    std::vector<size_t> rows;
    for (size_t row : *chosen)
        if (row < read.size() && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);

    std::vector<Job> pending;
    auto titleTaken = [&](const wxString& title) {
        return JobManager::Get().HasJob(title) ||
               std::any_of(pending.begin(), pending.end(), [&](const Job& job) { return job.Title == title; });
    };
    for (size_t row : rows) {
        Job& job = read[row];
        if (!job.IsValid() && prompts.ConfirmInvalidJob(job.Title))
            JobManager::Get().EditInvalidJob(job);
        if (!job.IsValid()) {
            ++result.Unrepaired;
            continue;
        }
        if (titleTaken(job.Title)) {
            ++result.Duplicates;
            continue;
        }
        pending.push_back(job);
    }

    std::vector<ImportedCommand> commands;
    for (const Job& job : pending)
        CollectCommands(job, commands);
    if (!commands.empty() && !prompts.ConfirmImportedCommands(commands)) {
        for (Job& job : pending)
            result.CommandsSwitchedOff += SwitchOffCommands(job);
        HB_LOG_DEBUG(wxString::Format("Imported %d command action(s) switched off", result.CommandsSwitchedOff));
    }

    for (const Job& job : pending) {
        if (JobManager::Get().AddJob(job))
            ++result.Imported;
        else
            ++result.Duplicates;
    }
    result.SaveFailures = SaveAllJobs();
    result.Outcome = BundleOutcome::Done;
    return result;
}
