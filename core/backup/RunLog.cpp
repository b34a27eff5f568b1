#include "core/backup/RunLog.h"

#include "core/common/DebugLog.h"
#include "core/jobs/Job.h"
#include "platform/Service.h"

template <>
RunLog& Service<RunLog>::Default()
{
    // Never destroyed: log threads may still read it while the program exits.
    static RunLog* instance = new RunLog();
    return *instance;
}

RunLog& RunLog::Get()
{
    return Service<RunLog>::Get();
}

void RunLog::FollowRenames() const
{
    const std::uint64_t renames = RunTitle::Renames();
    if (renames == m_SeenRenames)
        return;
    m_SeenRenames = renames;
    std::vector<std::pair<Key, std::shared_ptr<Run>>> moved;
    for (const auto& [key, run] : m_Runs)
        if (run)
            if (const wxString title = run->JobTitle(); title != key.second)
                moved.push_back({{key.first, title}, run});
    // The old key stays: the run's reporters may know it by the title it started with.
    for (auto& [key, run] : moved) {
        std::shared_ptr<Run>& slot = m_Runs[key];
        if (!slot || slot->Title().Now().Since < run->Title().Now().Since)
            slot = run;
    }
}

std::shared_ptr<Run> RunLog::Begin(RunKind kind, const wxString& jobTitle)
{
    // Its windows asked for as a maker asks: through the seam.
    auto run = WithWindows(std::make_shared<Run>(kind, jobTitle));
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[{static_cast<int>(kind), jobTitle}] = run;
    return run;
}

void RunLog::Adopt(const std::shared_ptr<Run>& run, const wxString& jobTitle)
{
    if (!run)
        return;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[{static_cast<int>(run->Kind()), jobTitle}] = run;
}

std::shared_ptr<Run> RunLog::Find(RunKind kind, const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    FollowRenames();
    std::shared_ptr<Run>& run = m_Runs[{static_cast<int>(kind), jobTitle}];
    if (!run)
        run = std::make_shared<Run>(kind, jobTitle);
    return run;
}

std::shared_ptr<Run> RunLog::Existing(RunKind kind, const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    FollowRenames();
    const auto it = m_Runs.find({static_cast<int>(kind), jobTitle});
    return it == m_Runs.end() ? nullptr : it->second;
}

void RunLog::AddLine(Run& run, const wxString& line, bool show)
{
    const bool followed = run.HasListeners();
    const wxString text = run.AddLine(line, show);
    // A run no window follows logs its lines for debugging only, and most runs keep no such log.
    if (!followed && IsDebugLogOn())
        LogDebugLine(wxString::Format("%s: %s", run.JobTitle(), text), __func__, __LINE__);
    Listener listener;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        listener = m_Listener;
    }
    if (listener)
        listener(run.Kind(), run.JobTitle(), text, show);
}

void RunLog::QueueText(Run& run, const wxString& summary, SummaryKind kind)
{
    run.AddSummaryText(summary, kind);
}

void RunLog::SetRange(Run& run, int range)
{
    run.SetRange(range);
}

void RunLog::SetProgress(Run& run, int value)
{
    run.SetValue(value);
}

void RunLog::AddLine(RunKind kind, const wxString& jobTitle, const wxString& line, bool show)
{
    AddLine(*Find(kind, jobTitle), line, show);
}

void RunLog::QueueText(RunKind kind, const wxString& jobTitle, const wxString& summary, SummaryKind summaryKind)
{
    QueueText(*Find(kind, jobTitle), summary, summaryKind);
}

void RunLog::SetRange(RunKind kind, const wxString& jobTitle, int range)
{
    SetRange(*Find(kind, jobTitle), range);
}

void RunLog::SetProgress(RunKind kind, const wxString& jobTitle, int value)
{
    SetProgress(*Find(kind, jobTitle), value);
}

void RunLog::SetEnd(RunKind kind, const wxString& jobTitle, RunEnd end)
{
    Find(kind, jobTitle)->End(RunResult{end, wxString()});
}

void RunLog::SetCanceled(RunKind kind, const wxString& jobTitle)
{
    Find(kind, jobTitle)->End(OperationStatus::Canceled);
}

void RunLog::SetFinished(RunKind kind, const wxString& jobTitle, const wxString& taskLogPath)
{
    Find(kind, jobTitle)->SetTaskLog(taskLogPath);
}

RunLog::Lists RunLog::ListsOf(const Run& run)
{
    Run::Record record = run.Copy();
    Lists lists;
    lists.Summary = std::move(record.Summary);
    lists.Lines = std::move(record.Lines);
    lists.TaskLog = std::move(record.TaskLog);
    if (record.Outcome)
        lists.End = record.Outcome->End;
    lists.LastShown = std::move(record.LastShown);
    lists.Range = record.Counts.Range;
    lists.Progress = record.Counts.Value;
    return lists;
}

RunLog::Lists RunLog::Copy(RunKind kind, const wxString& jobTitle) const
{
    const std::shared_ptr<Run> run = Existing(kind, jobTitle);
    return run ? ListsOf(*run) : Lists{};
}

wxString RunLog::LastShownLine(RunKind kind, const wxString& jobTitle) const
{
    const std::shared_ptr<Run> run = Existing(kind, jobTitle);
    return run ? run->LastShownLine() : wxString();
}

wxString RunLog::TaskLogPath(RunKind kind, const wxString& jobTitle) const
{
    const std::shared_ptr<Run> run = Existing(kind, jobTitle);
    return run ? run->TaskLogPath() : wxString();
}

void RunLog::SetListener(Listener listener)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Listener = std::move(listener);
}

void RunLog::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs.clear();
}
