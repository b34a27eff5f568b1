#include "core/jobs/Operation.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include <wx/intl.h>

#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/PrivateFolder.h"
#include "core/common/ShownWords.h"
#include "core/jobs/JobManager.h"
#include "platform/Clock.h"

namespace {

constexpr int kIdLength = 10;

// What a run's record holds: its name, one of the patterns around its activity, and the
// completion text GetCompletionText gave.
const char* const kNamePatterns[] = {wxTRANSLATE("%s Creation"), wxTRANSLATE("%s Restore")};
const char* const kActivityNames[] = {wxTRANSLATE("Full Backup"), wxTRANSLATE("Differential Backup"),
                                      wxTRANSLATE("Incremental Backup"), wxTRANSLATE("Mirror Backup")};
const char* const kTestNames[] = {wxTRANSLATE("Full Backup Test"), wxTRANSLATE("Differential Backup Test"),
                                  wxTRANSLATE("Incremental Backup Test")};
const char* const kCompletionTexts[] = {wxTRANSLATE("Completed Successfully"), wxTRANSLATE("Failed"),
                                        wxTRANSLATE("Canceled")};
const char* const kSummaryPattern = wxTRANSLATE("Job: \"%s\" %s %s. Time taken: %s.");

// Runs still going, each with the title it follows and the status its job had before the
// first of the job's runs still going began.
struct RunningRun {
    std::shared_ptr<const RunTitle> title;
    wxString id;
    JobStatus before = JobStatus::Manual;
};

std::mutex& RunsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<RunningRun>& Runs()
{
    static std::vector<RunningRun> runs;
    return runs;
}

void EnterRun(const std::shared_ptr<const RunTitle>& title, const wxString& runId, JobStatus status)
{
    std::lock_guard<std::mutex> guard(RunsLock());
    const wxString now = title->Get();
    JobStatus before = status;
    for (const RunningRun& running : Runs())
        if (running.title->Get() == now) {
            before = running.before;
            break;
        }
    Runs().push_back({title, runId, before});
}

// The status to publish when the run ends.
JobStatus LeaveRun(const wxString& runId, JobStatus own)
{
    std::lock_guard<std::mutex> guard(RunsLock());
    const auto it =
        std::find_if(Runs().begin(), Runs().end(), [&](const RunningRun& running) { return running.id == runId; });
    if (it == Runs().end())
        return own;
    const RunningRun left = *it;
    Runs().erase(it);
    const wxString now = left.title->Get();
    for (const RunningRun& running : Runs())
        if (running.title->Get() == now)
            return JobStatus::Running;
    return left.before;
}

}  // namespace

void OperationStopWatch::Start()
{
    m_Start = Clock::Get().Now();
    m_Paused = wxDateTime();
}

void OperationStopWatch::Pause()
{
    if (m_Start.IsValid() && !m_Paused.IsValid())
        m_Paused = Clock::Get().Now();
}

void OperationStopWatch::Resume()
{
    if (!m_Paused.IsValid())
        return;
    m_Start += Clock::Get().Now() - m_Paused;
    m_Paused = wxDateTime();
}

long OperationStopWatch::Time() const
{
    if (!m_Start.IsValid())
        return 0;
    const wxDateTime end = m_Paused.IsValid() ? m_Paused : Clock::Get().Now();
    const wxLongLong elapsed = (end - m_Start).GetMilliseconds();
    return elapsed > 0 ? static_cast<long>(elapsed.GetValue()) : 0;
}

void OperationJobState::SetJob(const Job& job)
{
    m_Job = job;
    m_Status = job.Status;
}

struct OperationJobState::Run {
    Run(std::shared_ptr<const RunTitle> title, const wxString& id) : title(std::move(title)), id(id) {}
    ~Run()
    {
        if (!left)
            LeaveRun(id, JobStatus::Manual);
    }
    std::shared_ptr<const RunTitle> title;
    wxString id;
    bool left = false;
};

void OperationJobState::BeginRun(const wxString& runId, std::shared_ptr<const RunTitle> title)
{
    EnterRun(title, runId, m_Status);
    m_Run = std::make_shared<Run>(std::move(title), runId);
}

void OperationJobState::PublishStatus()
{
    JobStatus status = m_Status;
    std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
    if (m_Run) {
        m_Job.Title = m_Run->title->Get();
        if (!m_Run->left) {
            status = LeaveRun(m_Run->id, m_Status);
            m_Run->left = true;
        }
    }
    m_Run.reset();
    JobManager::Get().SetJobStatus(m_Job, status);
}

Operation::Operation(const wxString& name, const Job& job)
    : m_Job(job), m_Title(RunTitle::Make(job.Title)), m_Id(RandomLetters(kIdLength)), m_Name(name)
{
    StartWork();
    m_JobState.SetJob(m_Job);
    m_JobState.BeginRun(m_Id, m_Title);
    JobManager::Get().SetJobStatus(m_JobState.m_Job, JobStatus::Running);
    // The registration work above is not part of the run's time.
    m_StopWatch.Start();
}

void Operation::StartWork()
{
    m_StopWatch.Start();
    const wxDateTime now = Clock::Get().Now();
    m_StartTime = now.Format("%Y-%m-%d") + "-" + now.Format("%H:%M:%S");
}

wxString Operation::SaveLog()
{
    return wxString();
}

void Operation::EndOperation(OperationStatus)
{
}

void Operation::TakeOperation(Operation, std::int32_t)
{
}

void Operation::FinishRun(OperationStatus status)
{
    m_JobState.PublishStatus();
    m_Duration = static_cast<std::int32_t>(m_StopWatch.Time() / 1000);
    m_StatusText = GetCompletionText(status);
}

wxString Operation::MakeTaskLogPath(TaskLogNaming naming) const
{
    std::shared_lock<std::shared_mutex> hold(RunTitle::Lock());
    const wxString path = naming(JobTitle(), m_Name, m_StartTime);
    if (!path.empty())
        CreatePrivateFolder(GetFolderOfFile(path));
    return path;
}

bool Operation::FollowTaskLogPath(TaskLogNaming naming, wxString& path) const
{
    if (path.empty())
        return false;
    const wxString now = naming(JobTitle(), m_Name, m_StartTime);
    if (now == path)
        return false;
    path = now;
    if (!path.empty())
        CreatePrivateFolder(GetFolderOfFile(path));
    return true;
}

wxString Operation::GetCompletionText(OperationStatus status)
{
    switch (status) {
    case OperationStatus::Successful:
        return wxGetTranslation("Completed Successfully");
    case OperationStatus::Failed:
        return wxGetTranslation("Failed");
    case OperationStatus::Canceled:
        return wxGetTranslation("Canceled");
    }
    return wxString();
}

wxString Operation::ShownName(const wxString& stored)
{
    return ShownComposedText(stored, kNamePatterns, kActivityNames);
}

wxString Operation::TaskLogFileName(const wxString& jobTitle, const wxString& operationName,
                                    const wxString& startTime)
{
    // A name is composed of a pattern and an activity, each in English or translated.
    wxString english = operationName;
    for (const char* pattern : kNamePatterns)
        for (const char* activity : kActivityNames)
            for (const wxString& shownPattern : {wxString(pattern), wxGetTranslation(pattern)})
                for (const wxString& shownActivity : {wxString(activity), wxGetTranslation(activity)})
                    if (operationName == wxString::Format(shownPattern, shownActivity))
                        english = wxString::Format(pattern, activity);
    for (const char* test : kTestNames)
        if (IsStoredText(operationName, test))
            english = test;
    wxString stem = ReplaceSpacesAndColons(jobTitle + "_" + english + "_" + startTime);
    while (stem.Replace("__", "_") > 0) {
    }
    return stem + ".pdf";
}

wxString Operation::ShownCompletionText(const wxString& stored)
{
    return ShownStoredText(stored, kCompletionTexts);
}

std::optional<wxString> Operation::ShownSummaryText(const wxString& stored)
{
    const ShownPart asStored = [](const wxString& part) { return std::optional<wxString>(part); };
    const ShownPart name = [](const wxString& part) { return std::optional<wxString>(ShownName(part)); };
    const ShownPart completion = [](const wxString& part) -> std::optional<wxString> {
        for (const char* english : kCompletionTexts)
            if (IsStoredText(part, english))
                return wxGetTranslation(english);
        return std::nullopt;
    };
    const ShownPart parts[] = {asStored, name, completion, asStored};
    return ShownComposition(stored, kSummaryPattern, parts);
}

std::optional<NotificationType> Operation::GetNotificationType(OperationStatus status)
{
    switch (status) {
    case OperationStatus::Successful:
        return NotificationType::Success;
    case OperationStatus::Failed:
        return NotificationType::Error;
    case OperationStatus::Canceled:
        return NotificationType::Warning;
    }
    return std::nullopt;
}

Job Operation::CurrentJob() const
{
    Job current = m_Job;
    current.Title = JobTitle();
    return current;
}

RecentLogEntry Operation::GetRecentLogEntry(const wxString& logDocument, const wxString& backupFile) const
{
    return {JobTitle(), m_StartTime, m_Name, FormatDuration(m_Duration), m_StatusText, logDocument, backupFile};
}

wxDateTime Operation::GetStartDateTime() const
{
    wxDateTime time;
    if (!time.ParseFormat(m_StartTime, "%Y-%m-%d-%H:%M:%S"))
        return wxDateTime();
    return time;
}

wxString Operation::GetSummaryText() const
{
    // The name may hold an English activity inside a translated pattern; the message is shown as one language.
    return wxString::Format(wxGetTranslation(kSummaryPattern), JobTitle(), ShownName(m_Name), m_StatusText,
                            ShownDuration(m_Duration));
}

bool Operation::CreateRecentLogsFile(const wxString& path)
{
    return RecentLogs::CreateEmptyFile(path);
}
